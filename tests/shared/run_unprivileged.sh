#!/usr/bin/env bash
# Runs a test program's cases as an unprivileged user: as root, the program
# is copied to a folder anyone may read and run under the "nobody" account.
# Usage: run_unprivileged.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
program=$1
shift
if [ "$(id -u)" -ne 0 ]; then exec "$program" "$@"; fi
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
chmod 755 "$copy"
cp "$program" "$copy/"
cd /tmp
setpriv --reuid=nobody --regid=nogroup --clear-groups env -u LSAN_OPTIONS HOME=/tmp "$copy/$(basename "$program")" "$@"
