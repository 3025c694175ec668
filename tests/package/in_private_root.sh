#!/usr/bin/env bash
# Runs a command as root in a root of its own: the machine's root seen
# through an overlay whose changes stay in memory, in a mount namespace of
# this command's alone. Whatever it installs or removes there (with apt-get,
# say) is gone when it ends; the machine's own files, and any other run's,
# are never touched. /proc, /sys, /dev and /tmp are the machine's, as are the
# folders named (the sources, say), so that the command reaches them.
#   in_private_root.sh "FOLDER ..." COMMAND [ARGS...]   (as root)
set -euo pipefail
[ "$(id -u)" -eq 0 ] || { echo "in_private_root.sh must run as root" >&2; exit 2; }
folders=$1
shift
exec unshare --mount --propagation private -- bash -s "$folders" "$@" <<'INSIDE'
set -euo pipefail
folders=$1
shift
# /mnt is covered here alone, in this namespace: the overlay's layers and
# its root live in memory there.
mount -t tmpfs -o mode=755 private-root /mnt
mkdir /mnt/changes /mnt/work /mnt/root
mount -t overlay private-root -o lowerdir=/,upperdir=/mnt/changes,workdir=/mnt/work /mnt/root
for folder in /proc /sys /dev /tmp $folders; do
    mkdir -p "/mnt/root$folder"
    mount --rbind "$folder" "/mnt/root$folder"
done
exec chroot /mnt/root "$@"
INSIDE
