#!/usr/bin/env bash
# Started where no display can be reached, the program says so in one line,
# naming what it tried, and ends with exit status 1, as its manual page says
# (the toolkit alone would abort, status 134). Its command line is answered
# before any display is tried: --help and --version on standard output with
# status 0, anything else refused in one line with status 2.
# Usage: no_display.sh QUARVEL
set -euo pipefail
quarvel=$(realpath "$1")
source "$(dirname "$0")/../shared/desktop_test.sh"
work=$(temporary_folder)
# A Wayland client says so itself when it has no runtime folder: it has one.
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(temporary_folder)}
# Names that nothing answers on: an X display and a Wayland socket of no one's.
x_display=":$((RANDOM % 1000 + 5000))"
while [ -e "/tmp/.X11-unix/X${x_display#:}" ]; do x_display=":$((RANDOM % 1000 + 5000))"; done
socket="quarvel-nobody-$$"
passed=0
while IFS='|' read -r name variables says; do
    code=0
    # shellcheck disable=SC2086  # the variables are words
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $variables timeout 30 "$quarvel") \
        >"$work/out" 2>"$work/err" || code=$?
    [ "$code" -eq 1 ] || fail "$name: the exit status is $code, not 1: $(head -3 "$work/err")"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$name: not one line: $(cat "$work/err")"
    [ "$(cat "$work/err")" = "quarvel: cannot start: no display could be reached ($says)" ] ||
        fail "$name: it says: $(cat "$work/err")"
    echo "ok: $name: exit status 1, and \"$(cat "$work/err")\""
    passed=$((passed + 1))
done <<CASES
no display named||neither WAYLAND_DISPLAY nor DISPLAY is set
an X display nobody serves|DISPLAY=$x_display|tried DISPLAY=$x_display
a Wayland socket nobody serves|QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=$socket|tried QT_QPA_PLATFORM=wayland, WAYLAND_DISPLAY=$socket
CASES

# ARGUMENTS ; VARIABLES ; STATUS ; a line standard output holds ; standard error
version=$(sed -n 's/^project(Quarvel VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
while IFS=';' read -r arguments variables status says complains; do
    name="quarvel $arguments${variables:+ with $variables}"
    code=0
    # shellcheck disable=SC2086  # the arguments and variables are words
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $variables timeout 30 "$quarvel" $arguments) \
        >"$work/out" 2>"$work/err" || code=$?
    [ "$code" -eq "$status" ] || fail "$name: the exit status is $code, not $status: $(head -3 "$work/err")"
    if [ -n "$says" ]; then
        grep -qxF -- "$says" "$work/out" || fail "$name: standard output lacks \"$says\": $(cat "$work/out")"
    else
        [ ! -s "$work/out" ] || fail "$name: it wrote to standard output: $(cat "$work/out")"
    fi
    if [ -n "$complains" ]; then
        [ "$(cat "$work/err")" = "$complains" ] || fail "$name: standard error says: $(cat "$work/err")"
    else
        [ ! -s "$work/err" ] || fail "$name: it wrote to standard error: $(cat "$work/err")"
    fi
    echo "ok: $name: exit status $code${says:+, \"$says\"}${complains:+, \"$complains\"}"
    passed=$((passed + 1))
done <<CASES
--version;;0;quarvel $version;
--version;DISPLAY=$x_display;0;quarvel $version;
--help;;0;Usage: quarvel [--help | --version];
--help;DISPLAY=$x_display;0;Usage: quarvel [--help | --version];
--help;;0;  rand.txt detect.txt fpix.txt Ditmo.txt Fast.txt;
--help;;0;Printing goes to the default printer, or to the one LPDEST names, else to;
--help;;0;The manual: man quarvel;
-h;DISPLAY=$x_display;2;;quarvel: cannot take "-h": it takes --help or --version, alone, or nothing
--help --version;;2;;quarvel: cannot take "--version": it takes --help or --version, alone, or nothing
--version extra;;2;;quarvel: cannot take "extra": it takes --help or --version, alone, or nothing
rand.txt;DISPLAY=$x_display;2;;quarvel: cannot take "rand.txt": it takes --help or --version, alone, or nothing
CASES
echo "$passed passed, 0 failed"
