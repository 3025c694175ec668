#!/usr/bin/env bash
# Runs 32-bit programs on a machine whose kernel cannot, for the Windows
# tests only: a private user and mount namespace with a binfmt_misc of its
# own, in which i386 ELF files are handed to qemu-i386-static (Debian's
# qemu-user-static). Nothing outside it changes: no binfmt entry of the
# machine's, no setting of the machine's.
#   i386_emulation.sh start DIR   starts the namespace; writes DIR/in-emulation,
#                                 which runs a command in it
#   i386_emulation.sh stop DIR    ends it
# start exits 1 and says why where the kernel or the machine cannot do it.
set -euo pipefail
command=$1
dir=$(realpath -m "$2")
qemu=/usr/bin/qemu-i386-static
# The ELF header of an i386 executable or shared object, and which of its
# bits to compare: as qemu's own binfmt configuration gives them.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

stop() {
    if [ -f "$dir/emulation.pid" ]; then
        kill "$(cat "$dir/emulation.pid")" 2>/dev/null || true
        rm -f "$dir/emulation.pid" "$dir/in-emulation"
    fi
}

case "$command" in
    stop) stop; exit 0 ;;
    start) ;;
    *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac

[ -x "$qemu" ] || { echo "no $qemu (Debian package qemu-user-static)"; exit 1; }
command -v unshare >/dev/null && command -v nsenter >/dev/null || { echo "no unshare and nsenter (util-linux)"; exit 1; }
stop
mkdir -p "$dir"
rm -f "$dir/emulation.ready"
# The namespace lives as long as this process. The F flag opens the
# interpreter now, so that it is found from any mount namespace.
unshare --user --map-root-user --mount bash -c '
    set -e
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
    echo ":qemu-i386:M::$1:$2:$3:FP" >/proc/sys/fs/binfmt_misc/register
    touch "$4/emulation.ready"
    exec sleep infinity' emulation "$magic" "$mask" "$qemu" "$dir" \
    </dev/null >"$dir/emulation.log" 2>&1 &
holder=$!
echo "$holder" >"$dir/emulation.pid"
for _ in $(seq 100); do
    [ -f "$dir/emulation.ready" ] && break
    kill -0 "$holder" 2>/dev/null || break
    sleep 0.1
done
if [ ! -f "$dir/emulation.ready" ]; then
    said=$(tr '\n' ' ' <"$dir/emulation.log")
    stop
    echo "this kernel gives no private namespace a binfmt_misc of its own (${said:-no answer})"
    exit 1
fi
cat >"$dir/in-emulation" <<WRAPPER
#!/bin/sh
# Runs a command in the namespace where i386 code runs under emulation, in
# the folder it was called from (entering a mount namespace leaves it at /).
exec nsenter --target $holder --user --mount --preserve-credentials --wd="\$PWD" -- "\$@"
WRAPPER
chmod +x "$dir/in-emulation"
