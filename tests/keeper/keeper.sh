#!/usr/bin/env bash
# The clipboard keeper on its own, as the program and other programs meet it,
# under a private X server: it serves the text as UTF-8 and, for clients that
# ask for STRING, as Latin-1; a program that has stopped listening for its
# "kept" changes nothing; transfers in pieces to clients that go are
# forgotten, so its memory stays flat; a paste under way when another program
# takes the clipboard runs to its end, however slowly it is taken, while one
# that takes nothing for 30 s is given up; it refuses an owner it cannot parse and
# a text over its limit, taking nothing.
# Usage: keeper.sh KEEPER KEEPER_CLIENT
set -euo pipefail
keeper=$(realpath "$1")
client=$(realpath "$2")
source "$(dirname "$0")/../shared/desktop_test.sh"
start_x
cleanup_keepers() { programs_on_display "$keeper" | xargs -r kill 2>/dev/null || true; }
trap 'cleanup_keepers; cleanup' EXIT
work=$(temporary_folder)
no_keeper() { [ -z "$(programs_on_display "$keeper")" ]; }
passed=0

# hand TEXT_FILE: another program owns the clipboard (xclip), and the keeper
# is handed its window and the text, its "kept" going to a pipe nobody reads.
hand() {
    another_program_copies 'held by xclip'
    local owner
    owner=$("$client" owner)
    [ "$owner" != 0 ] || fail "xclip does not own the clipboard"
    # The reader is gone before "kept" is written; the keeper goes on serving.
    { "$keeper" --x11 "$owner" <"$1" | true; } &
    holder() { [ "$(xclip -o -selection clipboard 2>/dev/null)" != "held by xclip" ]; }
    wait_for holder || fail "the keeper did not take the clipboard over"
    keeper_pid=$(programs_on_display "$keeper" | head -n1)
    [ -n "$keeper_pid" ] || fail "the keeper is not running"
}

# --- served as UTF-8 and as Latin-1, its "kept" unheard -----------------------------
printf 'ld a,1 ; caf\xc3\xa9 \xe2\x82\xac \xc3\xbf\r\n' >"$work/text"
hand "$work/text"
printf 'ld a,1 ; caf\xe9 ? \xff\r\n' >"$work/latin1"
# Each target in its encoding, answered in its own type (keeper/protocol.h).
for served in "UTF8_STRING text" "text/plain;charset=utf-8 text" "text/plain text" "TEXT latin1" "STRING latin1"; do
    read -r target encoding <<<"$served"
    xclip -o -selection clipboard -t "$target" | cmp -s - "$work/$encoding" ||
        fail "$target is not the text as $encoding: $(xclip -o -selection clipboard -t "$target" | od -c | head -2)"
    [ "$("$client" type "$target")" = "$target" ] || fail "$target is answered as $("$client" type "$target")"
done
echo "ok: the keeper serves the text as UTF-8, and as Latin-1 (\"?\" for what it lacks) to who asks for STRING or TEXT"
echo "ok: a program that stopped listening for \"kept\" does not end the keeper"
passed=$((passed + 2))

# --- transfers in pieces to clients that go: its memory stays flat ---------------------
python3 -c "open('$work/big', 'w').write(('\tld hl,(ix+12) ; \u00e9 row\n' * 60000)[:2000000])"
printf 'taken' | xclip -i -selection clipboard
wait_for no_keeper || fail "the keeper did not end when another program took the clipboard"
hand "$work/big"
rss() { awk '/^VmRSS/ {print $2}' "/proc/$keeper_pid/status"; }
"$client" abandon 5 || fail "the clipboard did not answer"
before=$(rss)
"$client" abandon 100 || fail "the clipboard did not answer"
after=$(rss)
[ "$after" -lt $((before + 8192)) ] || fail "the keeper grew from $before KiB to $after KiB over 100 abandoned transfers"
xclip -o -selection clipboard | cmp -s - "$work/big" || fail "after them the 2 MB text is no longer served whole"
echo "ok: 100 transfers whose clients went leave the keeper at $after KiB (was $before KiB), still serving"
passed=$((passed + 1))
printf 'taken' | xclip -i -selection clipboard
wait_for no_keeper || fail "the keeper did not end"

# --- a paste in progress when another program's copy comes runs to its end -----------
hand "$work/big"
"$client" slow 300 >"$work/pasted" 2>"$work/slow.err" &
slow=$!
started() { grep -q started "$work/slow.err"; }
wait_for started || fail "a slow paste of the 2 MB text did not start"
printf 'taken' | xclip -i -selection clipboard
taken_at=$(wc -c <"$work/pasted")
code=0
wait "$slow" || code=$?
[ "$code" -eq 0 ] || fail "a paste under way was cut off when another program took the clipboard (exit code $code," \
    "$(wc -c <"$work/pasted") of $(wc -c <"$work/big") bytes)"
cmp -s "$work/pasted" "$work/big" || fail "the paste under way did not get the whole text"
[ "$taken_at" -lt "$(wc -c <"$work/big")" ] || fail "the paste had ended before the clipboard was taken"
wait_for no_keeper || fail "the keeper did not end once its last paste had ended"
[ "$(xclip -o -selection clipboard)" = taken ] || fail "the other program's copy is not on the clipboard"
echo "ok: a paste under way when another program takes the clipboard gets the whole text (it had $taken_at bytes" \
    "then), and the keeper ends after it"
passed=$((passed + 1))

# --- slow, stalled and gone requestors across another program's copy ------------------
# Requestors that went mid-transfer are forgotten: another program's copy
# right after them ends the keeper at once, not when they would count as
# stalled.
hand "$work/big"
"$client" abandon 3 || fail "the clipboard did not answer"
printf 'taken' | xclip -i -selection clipboard
wait_for no_keeper || fail "requestors that went mid-transfer kept the keeper from ending"
echo "ok: requestors gone mid-transfer are forgotten: another program's copy ends the keeper at once"
# A slow but steady requestor (a piece each 4.5 s, 36 s in all, longer than
# the 30 s the keeper waits on a requestor) gets the whole text; one that
# stops after its first piece, 9 s in, is given up 30 s later, once the
# slow one has ended, and the keeper ends then.
hand "$work/big"
"$client" slow 4500 >"$work/steady" 2>"$work/steady.err" &
steady=$!
"$client" stall 9000 >/dev/null 2>"$work/stall.err" &
stalled=$!
pids+=("$stalled")
wait_for grep -q started "$work/steady.err" || fail "the steady paste did not start"
printf 'taken' | xclip -i -selection clipboard
stalls() { grep -q stalled "$work/stall.err"; }
for _ in $(seq 150); do stalls && break; sleep 0.1; done
stalls || fail "the stalled paste did not start"
stalled_at=$(date +%s)
code=0
timeout 60 tail --pid="$steady" -f /dev/null || fail "the steady paste did not end"
wait "$steady" || code=$?
[ "$code" -eq 0 ] && cmp -s "$work/steady" "$work/big" ||
    fail "a slow but steady paste was cut (exit code $code, $(wc -c <"$work/steady") of $(wc -c <"$work/big") bytes)"
gone_in_time() { no_keeper || [ $(($(date +%s) - stalled_at)) -gt 40 ]; }
until gone_in_time; do sleep 0.2; done
no_keeper || fail "the keeper was still there 40 s after a requestor stalled"
[ $(($(date +%s) - stalled_at)) -ge 29 ] || fail "the stalled requestor was given up before 30 s"
kill "$stalled" 2>/dev/null || true
echo "ok: a slow but steady paste of 36 s gets the whole text; a stalled one is given up after 30 s, and the keeper ends"
passed=$((passed + 2))

# --- what it refuses --------------------------------------------------------------------
another_program_copies 'held by xclip'
for owner in "" zz 0 12q 123456789012; do
    code=0
    timeout 5 "$keeper" --x11 "$owner" <"$work/text" >/dev/null 2>&1 || code=$?
    [ "$code" -eq 2 ] || fail "the owner \"$owner\" was not refused (exit code $code)"
done
# Modes it does not know, and arguments missing or too many: an owner
# window alone, as the keeper once took it, among them.
window=$("$client" owner)
refused=("$window" "--x12 $window" "--x11" "--x11 $window $window" "--wayland" "--wayland zz" "--wayland-probe now"
    "--help")
for arguments in "${refused[@]}"; do
    code=0
    # shellcheck disable=SC2086  # the words of each case are the arguments
    timeout 5 "$keeper" $arguments <"$work/text" >/dev/null 2>&1 || code=$?
    [ "$code" -eq 2 ] || fail "the arguments \"$arguments\" were not refused (exit code $code)"
done
[ "$(xclip -o -selection clipboard)" = "held by xclip" ] || fail "a refused keeper took the clipboard"
echo "ok: an owner that is no window id, a mode it does not know and arguments missing or too many are refused, and the clipboard left alone"
head -c 5000000 /dev/zero | tr '\0' 'x' >"$work/huge"
code=0
timeout 10 "$keeper" --x11 "$("$client" owner)" <"$work/huge" >/dev/null 2>&1 || code=$?
[ "$code" -eq 1 ] || fail "5 MB of text was not refused (exit code $code)"
[ "$(xclip -o -selection clipboard)" = "held by xclip" ] || fail "a keeper given too much took the clipboard"
echo "ok: a text over the keeper's limit is refused, and the clipboard left alone"
passed=$((passed + 2))
echo "$passed passed, 0 failed"
