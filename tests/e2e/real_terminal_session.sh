#!/bin/bash
# The shell inside a real terminal window: runs the editor once per case, as a user's shell
# would, and writes down the terminal's state before and after each run.
#
# real_terminal_session.sh CONTROL EDITOR
#   CONTROL/ready          this shell's process id, once it runs
#   CONTROL/shell-signals  the signals ignored and blocked in what it starts
#   CONTROL/case-N/request "TERM META [SHAPE [HOW]]": the type to run the editor under (- for
#                          the terminal's own), the user's own metaSendsEscape setting to leave
#                          in the terminal first (h on, l off), the user's own cursor shape (a
#                          DECSCUSR number; - or none leaves it), and how to run the editor:
#                          "trace" under strace, its waits and reads written to
#                          CONTROL/case-N/trace; "ahead" a second after `started`, as
#                          `sleep 1; morvant data.bin` does, for keys typed ahead
#   CONTROL/case-N/data.bin the file the editor opens
#   CONTROL/case-N/status  the editor's exit status, written last, when everything else is
#   CONTROL/quit           ends this shell
set -u
control=$1
editor=$2

# The terminal's answer to the request $1, read up to its last character $2. The answer
# coming back shows that the terminal has also acted on everything written before.
ask() {
    local saved answer=
    saved=$(stty -g)
    stty raw -echo
    printf '%b' "$1" >/dev/tty
    IFS= read -r -s -t 5 -d "$2" answer
    stty "$saved"
    printf '%s\n' "${answer#$'\e'}"
}

# The metaSendsEscape mode (DECRQM: 1 set, 2 reset) and the cursor's shape (DECRQSS).
terminal_state() {
    ask '\e[?1036$p' y >"meta-$1"
    ask '\eP$q q\e\\' '\' >"cursor-$1"
    stty -g >"stty-$1"
}

grep -E '^(SigIgn|SigBlk):' /proc/self/status >"$control/shell-signals"
echo $$ >"$control/ready"
n=1
while :; do
    dir=$control/case-$n
    until [ -e "$dir/request" ]; do
        [ -e "$control/quit" ] && exit 0
        sleep 0.02
    done
    cd "$dir" || exit 1
    read -r term meta shape how <request
    [ "$term" = - ] && term=$TERM
    [ "$shape" = - ] && shape=
    printf '\e[?1036%s' "$meta"
    [ -n "$shape" ] && printf '\e[%s q' "$shape"
    terminal_state before
    : >started
    [ "$how" = ahead ] && sleep 1
    if [ "$how" = trace ]; then
        TERM=$term strace -o trace -ttt -e trace=read,poll,ppoll,exit_group "$editor" data.bin
    else
        TERM=$term "$editor" data.bin
    fi
    echo $? >status.new
    terminal_state after
    mv status.new status
    n=$((n + 1))
done
