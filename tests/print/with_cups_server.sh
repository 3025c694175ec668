#!/usr/bin/env bash
# Runs a test with a print server of its own (cups_server.sh), named to it by
# CUPS_SERVER, and stops the server after it; its printouts land in the
# server's folder, printed/, beside the socket. Exits with the test's code.
#   with_cups_server.sh COMMAND [ARGS...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# A socket's path may not be long: the server's folder is a short one.
folder=$(mktemp -d /tmp/quarvel-cups.XXXXXX)
chmod 755 "$folder"  # a desktop test's program may run as another user
server=$folder/server
test_pid=""
finish() {
    [ -z "$test_pid" ] || kill "$test_pid" 2>/dev/null || true
    bash "$here/cups_server.sh" stop "$server"
    rm -rf "$folder"
}
trap finish EXIT
trap 'exit 143' TERM INT

if ! bash "$here/cups_server.sh" start "$server"; then
    tail -n 20 "$server"/log/* >&2 2>/dev/null || true
    echo "FAIL: the test's print server did not start" >&2
    exit 1
fi
export CUPS_SERVER=$server/cups.sock
"$@" &
test_pid=$!
wait "$test_pid"
code=$?
test_pid=""
exit "$code"
