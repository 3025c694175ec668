# The helpers every desktop test script shares (the end-to-end, Wayland,
# accessibility, install, package and Windows print tests, and the
# benchmark), sourced: temporary folders and waits, a private X server, and
# the means to start Quarvel in it, drive it with xdotool, see it end, and
# find its printout. Every process started here is stopped on exit.

pids=()     # processes this script started, as its children
daemons=()  # processes it started that left it (dbus-launch's bus): adopt PID
temporaries=()
# A process's status line after its command's name (which may hold spaces):
# its state, then its parent's id, ..., its start time (the 20th).
process_status() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    echo "${stat##*) }"
}
# Whether a process id is still the process this script started: an id
# that has been let go (a child waited for, a daemon ended) soon belongs to
# another program's process on a busy machine (a compiler's, in another
# test), which must not be signalled.
still_child() { [ "$(process_status "$1" | cut -d' ' -f2)" = "$$" ]; }
adopt() { daemons+=("$1:$(process_status "$1" | cut -d' ' -f20)"); }
still_daemon() { [ "$(process_status "${1%%:*}" | cut -d' ' -f20)" = "${1#*:}" ]; }
cleanup() {
    for pid in "${pids[@]}"; do
        if still_child "$pid"; then kill "$pid" 2>/dev/null || true; fi
    done
    for daemon in "${daemons[@]}"; do
        if still_daemon "$daemon"; then kill "${daemon%%:*}" 2>/dev/null || true; fi
    done
    wait 2>/dev/null || true
    rm -rf "${temporaries[@]}"
}
trap cleanup EXIT

fail() {
    trap - ERR
    echo "FAIL: $*" >&2
    exit 1
}
# A command that fails where the test expects it to succeed ends the test
# (set -e); it is named, with its line, so that such an end is never silent.
# Only the test's own shell speaks: a command substitution's failure is
# named where its value is taken, and one that may fail (a search that
# finds nothing, in a loop's list) ends nothing.
#   failed_command STATUS COMMAND FILE LINE
failed_command() {
    [ "$BASH_SUBSHELL" -eq 0 ] || return 0
    echo "FAIL: \"$2\" failed with status $1 (${3##*/}, line $4)" >&2
}
set -E
trap 'failed_command "$?" "$BASH_COMMAND" "${BASH_SOURCE[0]}" "$LINENO"' ERR

# A fresh temporary folder, removed on exit. Each is made in one folder of
# the test's own, which the exit removes: a test takes a folder by command
# substitution, in a subshell that cannot tell the test's shell what it made.
# (Others may pass through it, to folders of the test's that let them.)
temporary_root=$(mktemp -d)
chmod 755 "$temporary_root"
temporaries+=("$temporary_root")
temporary_folder() { mktemp -d -p "$temporary_root"; }

# How many times longer than usual a wait may take: the Windows tests'
# session sets it where 32-bit code runs under emulation.
patience=${QUARVEL_TEST_PATIENCE:-1}
# shellcheck source=xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

# Polls a command for up to 10 seconds (times the patience).
wait_for() {
    for _ in $(seq $((100 * patience))); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    return 1
}

# cpu_ticks PID: the processor time a process has used so far, in ticks.
cpu_ticks() {
    local status fields
    status=$(process_status "$1") || return 1
    read -r -a fields <<<"$status"
    echo $((fields[11] + fields[12]))
}
# process_state PID: where a process that should have ended is, for a
# failure's message: its state, what its main thread waits in, its threads.
process_state() {
    [ -d "/proc/$1" ] || { echo "has ended"; return 0; }
    echo "is in state $(process_status "$1" | cut -d' ' -f1), waiting in $(cat "/proc/$1/wchan" 2>/dev/null || echo "?"), with $(ls "/proc/$1/task" 2>/dev/null | wc -l) threads"
}
# wait_while_working PID COMMAND...: polls COMMAND for as long as the process
# works at something, and gives up once it has used no processor time for
# 10 seconds (times the patience): a large paste takes the program as long
# as the machine makes it, which no fixed wait can know.
wait_while_working() {
    local pid=$1 ticks last idle=0
    shift
    last=$(cpu_ticks "$pid") || return 1
    while [ "$idle" -lt $((100 * patience)) ]; do
        if "$@"; then return 0; fi
        sleep 0.1
        ticks=$(cpu_ticks "$pid") || return 1
        if [ "$ticks" = "$last" ]; then idle=$((idle + 1)); else idle=0; fi
        last=$ticks
    done
    return 1
}

# Whether a window of this title shows, or none does.
named_visible() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
not_named_visible() { ! named_visible "$1"; }

# Quarvel's visible windows: the main window and any message box share the title.
window_count() { xdotool search --onlyvisible --name '^Quarvel$' 2>/dev/null | wc -l; }
has_windows() { [ "$(window_count)" -eq "$1" ]; }
# The visible window of that title whose role (WM_WINDOW_ROLE) is ROLE:
# "Form1" and "Form2", the main window and About; "progress", a print's progress
# dialog; "message", a message box. A print that takes a while shows its
# progress dialog before its error box, under the same title.
#   window_of_role ROLE   prints its id; fails where none shows
window_of_role() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Quarvel$' 2>/dev/null); do
        if xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | grep -qxF "WM_WINDOW_ROLE(STRING) = \"$1\""; then
            echo "$id"
            return 0
        fi
    done
    return 1
}
shows_role() { window_of_role "$1" >/dev/null; }
# The titles of the windows on the screen, each with its role where it has
# one, for a failure's message.
shown_windows() {
    local id role titles=()
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        role=$(xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | sed -n 's/^WM_WINDOW_ROLE(STRING) = "\(.*\)"$/ (\1)/p')
        titles+=("\"$(xdotool getwindowname "$id" 2>/dev/null)\"$role")
    done
    echo "${titles[*]:-none}"
}

# start_x [WIDTHxHEIGHT]: a private X server, 800x600 unless given
# (tests/shared/xvfb.sh).
start_x() {
    local displayfile
    displayfile=$(mktemp)
    temporaries+=("$displayfile")
    start_xvfb "${1:-800x600}" "$displayfile" || fail "Xvfb did not start"
    pids+=("$xvfb_pid")
    export DISPLAY=":$(head -n1 "$displayfile")"
}

# x_test QUARVEL SAMPLES_FOLDER [OUTPUT_FOLDER]: a test of the real program
# under a private X server (start_x), from its usual arguments. Sets
# $quarvel, the program by its full path; $work, a folder of the test's own
# holding a copy of the sample routines, where the program is started; and
# $out, the folder (made) for what the test leaves to be looked at.
x_test() {
    quarvel=$(realpath "$1")
    work=$(temporary_folder)
    cp "$2"/*.txt "$work"/
    out=${3:-}
    [ -z "$out" ] || mkdir -p "$out"
    start_x
}

# wine_test WINE_DIR [QUARVEL_EXE SAMPLES_FOLDER OUTPUT_FOLDER]: a test in
# the Wine session of WINE_DIR (tests/win32/wine_session.sh), with that
# session's environment ($WINE, its X server's DISPLAY, its patience);
# skipped (exit 77), saying why, where the session could not start. Given the
# program, it sets $quarvel, $work and $out as x_test does.
wine_test() {
    if [ -f "$1/skip" ]; then
        echo "skipped: $(cat "$1/skip")"
        exit 77
    fi
    # shellcheck disable=SC1091
    source "$1/env"
    patience=${QUARVEL_TEST_PATIENCE:-1}
    [ $# -gt 1 ] || return 0
    quarvel=$2
    work=$(temporary_folder)
    cp "$3"/*.txt "$work"/
    out=$4
    mkdir -p "$out"
}

# programs_on_display PROGRAM: the ids of the processes running PROGRAM (by
# its path) on this X server only: another run's, on another display, are
# none of this test's business.
programs_on_display() {
    local exe=$1 pid
    for pid in $(pgrep -x "$(basename "$exe" | cut -c1-15)" 2>/dev/null); do
        [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$(realpath "$exe")" ] || continue
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" && echo "$pid"
    done
    return 0
}

# start_quarvel FOLDER PROGRAM [ARGUMENTS...]: starts the program (or a command
# that execs it) in the folder and focuses
# its main window; sets qpid and wid.
start_quarvel() {
    (cd "$1" && exec "${@:2}") &
    qpid=$!
    pids+=("$qpid")
    wait_for has_windows 1 || fail "the main window did not appear"
    wid=$(window_of_role Form1) || fail "the window shown is not the main window (its role is not Form1)"
    xdotool windowfocus --sync "$wid"
    sleep 0.3
}

# click_in WINDOW DX DY: a click DX, DY pixels into the window from its top
# left corner (a window no window manager manages takes the keyboard so).
click_in() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}

# The X clipboard's text (xclip -o ARGS... reads it), given up after a few
# seconds: a reader waits for the owner's answer, with no limit of its own.
# Under Wine the answer to a request sometimes comes only once another X
# event reaches Wine's clipboard window; a caller that polls asks again.
clipboard_text() { timeout $((3 * patience)) xclip -o -selection clipboard "$@" 2>/dev/null; }

# another_program_copies TEXT: another program (xclip) puts TEXT on the
# clipboard, and holds it before this returns. xclip leaves the copy to a
# child that asks for the clipboard only once it runs, after xclip itself
# has ended; on a busy machine that can come after a copy the program makes
# next, and take the clipboard back from it.
# another_program_copies_file FILE: the same, with the file's bytes.
clipboard_holds() { [ "$(clipboard_text)" = "$1" ]; }
clipboard_holds_file() { clipboard_text | cmp -s - "$1"; }
# xclip ends at an X error, and a reader whose window goes mid-answer gives
# it one (Wine's clipboard bridge, asking as the copy comes, on two cores):
# the copy is then made again, up to three times.
another_program_copies() {
    local try
    for try in 1 2 3; do
        printf '%s\n' "$1" | xclip -selection clipboard
        wait_for clipboard_holds "$1" && return 0
    done
    fail "another program's copy of \"$1\" never reached the clipboard (3 tries)"
}
another_program_copies_file() {
    xclip -selection clipboard <"$1"
    wait_for clipboard_holds_file "$1" || fail "another program's copy of $1 never reached the clipboard"
}

# Copies out what the text box shows (with its own Ctrl+A, Ctrl+C) and
# compares it with a file; the focus must be in the list. Another program's
# copy comes first: a clipboard that held the file already (a keeper's, from
# an earlier copy of the same routine) would pass before the Ctrl+C came.
text_box_shows() {
    local file=$1
    another_program_copies "(not yet copied from the text box)"
    xdotool key shift+Tab ctrl+a ctrl+c
    shows() { xclip -o -selection clipboard 2>/dev/null | cmp -s - "$file"; }
    wait_for shows
}

# The program started as $qpid ends, within 10 seconds (times the patience),
# with exit status 0.
expect_exit_0() {
    local code=0
    timeout $((10 * patience)) tail --pid="$qpid" -f /dev/null ||
        fail "the program did not end (windows shown: $(shown_windows); the program $(process_state "$qpid"))"
    wait "$qpid" || code=$?
    [ "$code" -eq 0 ] || fail "the program ended with exit code $code"
}

# The folder where the test's print server (tests/print/cups_server.sh)
# writes each job's PDF, beside its socket.
printouts() { echo "$(dirname "$CUPS_SERVER")/printed"; }

# The test's print server stopped for the moment, as one that does not
# answer, and let go on: only while it is still that server.
pause_print_server() { bash "$(dirname "${BASH_SOURCE[0]}")/../print/cups_server.sh" pause "$(dirname "$CUPS_SERVER")"; }
resume_print_server() {
    bash "$(dirname "${BASH_SOURCE[0]}")/../print/cups_server.sh" resume "$(dirname "$CUPS_SERVER")" 2>/dev/null || true
}

# printout_holding LINE SINCE_FILE: the PDF that the test print server made
# after SINCE_FILE and that holds LINE; waits a minute (times the patience).
printout_holding() {
    local line=$1 since=$2 pdfs pdf
    pdfs=$(printouts)
    for _ in $(seq $((600 * patience))); do
        while IFS= read -r pdf; do
            if pdftotext -layout "$pdf" - 2>/dev/null | grep -F -- "$line" >/dev/null; then
                echo "$pdf"
                return 0
            fi
        done < <(find "$pdfs" -name '*.pdf' -newer "$since" 2>/dev/null)
        sleep 0.1
    done
    return 1
}
