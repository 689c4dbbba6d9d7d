#!/usr/bin/env bash
# The needs check that ./run and ./run-tests source, under their own `set -euo pipefail`: which
# needs it names as missing, on a machine where some packages are installed and some are not.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/need-packages.sh"

failures=0
expect_missing() {
    local what="$1" expected="$2" names got
    shift 2
    # Read the way need_packages reads it: from a process substitution, which keeps set -e.
    mapfile -t names < <(missing_packages "$@")
    got="${names[*]}"
    [ -n "$got" ] && got+=" "
    if [ "$got" != "$expected" ]; then
        echo "FAIL $what: named '$got', expected '$expected'" >&2
        failures=$((failures + 1))
    fi
}

# libc6 and bash are installed wherever this runs; the others are no packages at all.
expect_missing "all met" "" libc6 bash:bash
expect_missing "a package among installed ones" "no-such-package-a " libc6 no-such-package-a bash:bash
expect_missing "the first of the needs" "no-such-package-b " no-such-package-b libc6
expect_missing "a command not on the PATH" "some-tool " some-tool:no-such-command-x libc6
expect_missing "several" "no-such-package-a some-tool " no-such-package-a some-tool:no-such-command-x

[ "$failures" -eq 0 ] && echo "needs check: every case named what is missing"
exit "$failures"
