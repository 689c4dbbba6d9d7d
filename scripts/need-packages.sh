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

# How long apt_get waits for another apt or dpkg to let go of apt's lock, and how often it looks.
apt_lock_wait=300
apt_lock_poll=5

# apt_get SCRIPT ARG...: apt-get ARG..., quietly; while another apt or dpkg holds apt's lock (an
# update running at boot, another install), it waits for a bounded time, then says who holds
# the lock. Gives apt-get's status.
apt_get() {
    local script="$1" waited=0 status out holder
    shift
    while :; do
        status=0
        out="$(LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get -qq "$@" 2>&1 >/dev/null)" || status=$?
        [ "$status" -eq 0 ] && return 0
        [[ "$out" == *"Could not get lock"* ]] || break
        holder="$(sed -n 's/.*It is held by process \([0-9]*\) (\(.*\)).*/\2, process \1/p;
                          s/.*It is held by process \([0-9]*\)$/process \1/p' <<<"$out" | head -n1)"
        holder="${holder:-another program}"
        [ "$waited" -lt "$apt_lock_wait" ] || break
        [ "$waited" -eq 0 ] &&
            echo "$script: apt's lock is held by $holder; waiting up to $apt_lock_wait s for it" >&2
        sleep "$apt_lock_poll"
        waited=$((waited + apt_lock_poll))
    done
    printf '%s\n' "$out" >&2
    if [[ "$out" == *"Could not get lock"* ]]; then
        echo "$script: apt's lock is still held by $holder after $waited s; run $script again" \
            "once it has finished" >&2
    fi
    return "$status"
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
        if ! { apt_get "$script" update && apt_get "$script" install -y "${missing[@]}"; }; then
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
            echo "Install them as root, then run $script again; with root's password:"
            echo "    su -c 'apt-get install ${missing[*]}'"
            echo "or, where sudo lets you, with your own:"
            echo "    sudo apt-get install ${missing[*]}"
        else
            echo "Install them (or your system's packages of the same names), then run $script again."
        fi
    } >&2
    exit 1
}

# need_cmake SCRIPT VERSION: the presets in CMakePresets.json need at least this CMake; an older
# one stops the script with the ways to a newer one.
need_cmake() {
    local have
    have="$(cmake --version | sed -n '1s/^cmake version \([0-9.]*\).*/\1/p')"
    if [ "$(printf '%s\n%s\n' "$2" "$have" | sort -V | head -n1)" != "$2" ]; then
        {
            echo "$1: needs CMake $2 or newer, but $(command -v cmake) is" \
                "${have:-of an unknown version}. Any of these brings a newer one:"
            echo "    Debian 12 (bookworm) and later: apt-get install cmake"
            echo "    Debian 11 (bullseye): add bullseye-backports to apt's sources, then"
            echo "        apt-get install -t bullseye-backports cmake"
            echo "    elsewhere, for yourself: python3 -m pip install --user cmake (or pipx install cmake),"
            echo "        then put ~/.local/bin first in PATH"
            echo "then run $1 again."
        } >&2
        exit 1
    fi
}
