# Sourced by ./run and ./run-tests: makes sure what a script needs is there. Run as root it
# installs the missing Debian packages with apt-get; otherwise it names them, says how to install
# them, and stops the script.

# The needs of need_packages that are not met, as Debian package names.
missing_packages() {
    local need package tool installed=""
    if command -v dpkg-query >/dev/null 2>&1; then
        # dpkg-query fails when any of them is not installed; what it printed still counts.
        installed=" $(dpkg-query -W -f='${db:Status-Status}:${Package} ' "${@%%:*}" 2>/dev/null || true) "
    fi
    for need in "$@"; do
        package="${need%%:*}"
        tool="${need#*:}"
        if [ "$tool" != "$need" ]; then
            command -v "$tool" >/dev/null 2>&1 || echo "$package"
        elif [ -n "$installed" ] && [[ "$installed" != *" installed:$package "* ]]; then
            echo "$package"
        fi
    done
}

# need_packages SCRIPT NEED...: each NEED is a Debian package, or PACKAGE:COMMAND for a package
# that brings a command. Such a need is met when the command is on the PATH, however it got
# there; a package without a command, when dpkg has it installed.
need_packages() {
    local script="$1" missing
    shift
    mapfile -t missing < <(missing_packages "$@")
    [ "${#missing[@]}" -eq 0 ] && return 0

    if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
        echo "$script: installing ${missing[*]}" >&2
        if ! { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
            "${missing[@]}" >/dev/null; }; then
            echo "$script: apt-get could not install ${missing[*]}" >&2
            exit 1
        fi
        mapfile -t missing < <(missing_packages "$@")
        [ "${#missing[@]}" -eq 0 ] && return 0
        echo "$script: ${missing[*]} installed, but still not found on the PATH ($PATH)" >&2
        exit 1
    fi
    {
        echo "$script: this needs Debian packages that are missing here: ${missing[*]}"
        if command -v apt-get >/dev/null 2>&1; then
            echo "Install them as root, then run $script again:"
            echo "    apt-get install ${missing[*]}"
            echo "for example with:  su -c 'apt-get install ${missing[*]}'"
        else
            echo "Install them (or your system's packages of the same names), then run $script again."
        fi
    } >&2
    exit 1
}

# need_cmake SCRIPT VERSION: the presets in CMakePresets.json need at least this CMake.
need_cmake() {
    local have
    have="$(cmake --version | sed -n '1s/^cmake version \([0-9.]*\).*/\1/p')"
    if [ "$(printf '%s\n%s\n' "$2" "$have" | sort -V | head -n1)" != "$2" ]; then
        echo "$1: needs CMake $2 or newer, but this one is ${have:-of an unknown version}" >&2
        exit 1
    fi
}
