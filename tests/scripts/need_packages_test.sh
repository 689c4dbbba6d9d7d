#!/usr/bin/env bash
# The needs check that ./run and ./run-tests source, under their own `set -euo pipefail`: which
# needs it names as missing, on a machine where some packages are installed and some are not,
# and how it waits for apt's lock.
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

# apt-get while another apt holds its lock, as a stand-in on the PATH plays it: locked for the
# first LOCKED calls, then succeeding, or failing for another reason when LOCKED is "broken".
work="$(mktemp -d "${TMPDIR:-/tmp}/morvant-needs-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cat >"$work/apt-get" <<'EOF_APT'
#!/bin/sh
calls=$(($(cat "$APT_CALLS" 2>/dev/null || echo 0) + 1))
echo "$calls" >"$APT_CALLS"
if [ "$LOCKED" = broken ]; then
    echo "E: Unable to locate package no-such-package" >&2
    exit 100
fi
if [ "$calls" -le "$LOCKED" ]; then
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
    echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
    exit 100
fi
EOF_APT
chmod +x "$work/apt-get"
apt_lock_wait=2
apt_lock_poll=1

# expect_apt WHAT LOCKED STATUS CALLS SAID: apt_get's status, how often it ran apt-get, and
# what it said on standard error.
expect_apt() {
    local what="$1" status=0
    rm -f "$work/calls"
    PATH="$work:$PATH" APT_CALLS="$work/calls" LOCKED="$2" apt_get test update 2>"$work/said" ||
        status=$?
    [ "$status" -eq "$3" ] || { echo "FAIL $what: status $status, expected $3" >&2; failures=$((failures + 1)); }
    [ "$(cat "$work/calls")" -eq "$4" ] ||
        { echo "FAIL $what: apt-get ran $(cat "$work/calls") times, expected $4" >&2; failures=$((failures + 1)); }
    grep -q "$5" "$work/said" ||
        { echo "FAIL $what: did not say '$5': $(cat "$work/said")" >&2; failures=$((failures + 1)); }
}
expect_apt "a lock let go of while waiting" 2 0 3 "held by apt-get, process 4242; waiting"
expect_apt "a lock held past the wait" 99 100 3 "still held by apt-get, process 4242 after 2 s"
expect_apt "a failure that is no lock" broken 100 1 "Unable to locate package"

[ "$failures" -eq 0 ] && echo "needs check: every case named what is missing, and apt's lock is waited for"
exit "$failures"
