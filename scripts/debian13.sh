#!/usr/bin/env bash
# Runs a command of the checkout inside a Debian 13 ("trixie") root, from a
# Debian 12 machine: how the tests reach the current release's Qt, compilers,
# compositors and Wine. As root.
#   bash scripts/debian13.sh COMMAND...     e.g. bash scripts/debian13.sh bash scripts/test.sh here
#
# The root is made once with mmdebstrap and kept between runs, in
# $QUARVEL_DEBIAN13_ROOT, by default ~/.cache/quarvel/debian13 (about 7 GiB
# once the tests' packages are in it); remove that folder to start afresh.
# The packages the checkout's scripts/deps.sh names are installed in it where
# missing. The checkout is copied to
# build/debian13/src, a clone of the checkout with its uncommitted changes,
# which becomes /quarvel in the root; its builds are kept there.
#
# The command runs in namespaces of its own: its mounts (the root on itself,
# /proc, /sys, /dev, /dev/pts, and its own /dev/shm, /run and /tmp) exist for
# it alone and are unmounted as it ends, however it ends; its network is a
# loopback of its own, so no server of the machine is reached and none of
# its displays or print servers can meet the machine's; and whatever process
# of it is still running when the command ends is named and ended.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || { echo "usage: $0 COMMAND..." >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "debian13.sh: making and entering the Debian 13 root needs root" >&2; exit 1; }

root=${QUARVEL_DEBIAN13_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/quarvel/debian13}
work=$PWD/build/debian13
mirror=http://deb.debian.org

# The part run inside the namespaces: mount, run, report, unmount.
if [ "${1:-}" = --inside ]; then
    shift
    mode=$1
    shift
    mounted=()
    # A /tmp of this run's own, beside any other run's of the same checkout.
    tmp=$(mktemp -d "$work/tmp.XXXXXX")
    chmod 1777 "$tmp"
    unmount() {
        local i
        for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
        rm -rf "$tmp"
    }
    trap unmount EXIT
    bind() { mkdir -p "$2" && mount --bind "$1" "$2" && mounted+=("$2"); }
    fresh() { mkdir -p "$2" && mount -t "$1" "$1" "$2" && mounted+=("$2"); }
    bind "$root" "$root"
    bind "$work/src" "$root/quarvel"
    fresh proc "$root/proc"
    bind /sys "$root/sys"
    bind /dev "$root/dev"
    bind /dev/pts "$root/dev/pts"
    fresh tmpfs "$root/dev/shm"
    fresh tmpfs "$root/run"
    bind "$tmp" "$root/tmp"
    if [ "$mode" = network ]; then
        cp /etc/resolv.conf "$root/etc/resolv.conf"
    else
        ip link set lo up
    fi
    code=0
    chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
        USER=root LOGNAME=root LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" \
        QUARVEL_TEST_PATIENCE="${QUARVEL_TEST_PATIENCE:-}" /bin/sh -c 'cd /quarvel && exec "$@"' sh "$@" || code=$?
    # This shell is the first process of its own process namespace: any
    # process of the command still left is ended with it. One that is ending
    # by itself (a D-Bus session a program started for its X display, say,
    # ends once it sees that display gone) is given a few seconds first.
    # (A process that has ended but whose end this shell has not yet taken,
    # a zombie, is not running.)
    still_running() {
        left=()
        local each pid state
        for each in "$root"/proc/[0-9]*; do
            pid=${each##*/}
            [ "$pid" != 1 ] || continue
            state=$(sed 's/.*) //' "$each/stat" 2>/dev/null | cut -d' ' -f1) || continue
            [ -n "$state" ] && [ "$state" != Z ] || continue
            left+=("$pid $(tr '\0' ' ' <"$each/cmdline" 2>/dev/null)")
        done
        [ ${#left[@]} -gt 0 ]
    }
    for _ in $(seq 20); do still_running || break; sleep 0.5; done
    # Named, so that the test that left them can be found; they end with this
    # shell, and nothing of the run outlives it.
    if [ "$mode" = isolated ] && [ ${#left[@]} -gt 0 ]; then
        echo "debian13.sh: processes left running after '$*' ended, now ended with it:" >&2
        printf '  %s\n' "${left[@]}" >&2
    fi
    exit "$code"
fi

# Outside: make the root, once, and bring its packages up to what the
# checkout needs; one run at a time does this, other runs wait for it.
mkdir -p "$(dirname "$root")" "$work"
exec 9>"$root.lock"
flock 9
if [ ! -x "$root/usr/bin/apt-get" ]; then
    command -v mmdebstrap >/dev/null || bash scripts/deps.sh test
    echo "=== making the Debian 13 root in $root"
    rm -rf "$root.new"
    mmdebstrap --variant=apt --include=ca-certificates trixie "$root.new" \
        "deb $mirror/debian trixie main" "deb $mirror/debian trixie-updates main" \
        "deb $mirror/debian-security trixie-security main"
    rm -rf "$root"
    mv "$root.new" "$root"
fi

# The checkout as it is now, committed or not: a clone of it, brought to its
# commit, with its uncommitted changes and new files on top; the clone's
# builds are kept.
if [ ! -d "$work/src/.git" ]; then
    rm -rf "$work/src"
    git clone -q --no-checkout "$PWD" "$work/src"
fi
git -C "$work/src" fetch -q "$PWD" HEAD
git -C "$work/src" checkout -q --force --detach FETCH_HEAD
git -C "$work/src" clean -q -f -d -x -e /build/
git diff --binary HEAD | git -C "$work/src" apply --allow-empty
git ls-files -z --others --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$work/src"

unshare --mount --propagation private --pid --fork bash "$0" --inside network bash scripts/deps.sh test
flock -u 9
exec unshare --mount --propagation private --net --pid --fork bash "$0" --inside isolated "$@"
