#!/usr/bin/env bash
# The Debian package, built the Debian way from a clean copy of what git
# holds: dpkg-buildpackage makes quarvel_VERSION-1_amd64.deb, lintian finds no
# error and no warning not explained, apt-get installs it (its dependencies
# come from the shared libraries), its desktop entry starts the installed
# program under a real X server and a pick shows a routine; then it is
# removed, and the machine's packages are as they were. Built a second time,
# in another folder and at another time, its contents are the same.
# The package's version is debian/changelog's, as Debian requires: it must
# be the build's own.
# Usage: check_package.sh SOURCE_FOLDER VERSION
# VERSION: as the build has it (cmake/facts.cmake).
set -euo pipefail
source_dir=$(realpath "$1")
version=$2
source "$source_dir/tests/shared/desktop_test.sh"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
work=$(temporary_folder)
cd "$source_dir"
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
changelog_version=$(dpkg-parsechangelog -l debian/changelog -S Version)
[ "${changelog_version%-*}" = "$version" ] ||
    fail "debian/changelog says version $changelog_version, the build ${version}: write the new version there too"
deb_name=quarvel_${changelog_version}_amd64.deb
echo "ok: debian/changelog's version, $changelog_version, is the build's"

# build FOLDER: a clean copy of the tracked files, built there.
build() {
    mkdir -p "$1/quarvel"
    (cd "$source_dir" && git ls-files -z | xargs -0 cp --parents -t "$1/quarvel")
    (cd "$1/quarvel" && dpkg-buildpackage -us -uc -b >"$1/build.log" 2>&1) ||
        { tail -n 30 "$1/build.log"; fail "dpkg-buildpackage failed"; }
    [ -f "$1/$deb_name" ] || fail "no $deb_name in $(ls "$1")"
}
build "$work/first"
deb=$work/first/$deb_name
echo "ok: dpkg-buildpackage -us -uc -b makes $deb_name"

found=$(lintian --no-tag-display-limit "$deb" 2>&1 | grep -E '^[EW]: ' || true)
[ -z "$found" ] || fail "lintian: $found"
echo "ok: lintian reports no error and no warning"
depends=$(dpkg-deb -f "$deb" Depends)
[[ "$depends" == *libqt6widgets6* && "$depends" == *libcups2* ]] || fail "Depends lacks what the libraries need: $depends"
echo "ok: its dependencies come from its shared libraries: $depends"

before=$(dpkg-query -W -f '${Package} ${Version} ${db:Status-Status}\n' | sort)
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null ||
    fail "apt-get cannot install the package"
removed=no
remove() { [ "$removed" = yes ] || "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq quarvel >/dev/null; removed=yes; }
trap 'remove; cleanup' EXIT
echo "ok: apt-get installs it"

entry=/usr/share/applications/example.drv.Quarvel.desktop
command=$(sed -n 's/^Exec=//p' "$entry")
folder=$(sed -n 's/^Path=//p' "$entry")
[ "$command" = /usr/bin/quarvel ] && [ "$folder" = /usr/share/quarvel/routines ] ||
    fail "the desktop entry starts $command in $folder"
start_x
start_quarvel "$folder" "$command"
xdotool key Tab Home
text_box_shows "$folder/Large.txt" || fail "the installed program does not show the installed Large.txt"
xdotool key alt+q
expect_exit_0
echo "ok: its desktop entry starts the installed program, which shows a routine"

remove
after=$(dpkg-query -W -f '${Package} ${Version} ${db:Status-Status}\n' | sort)
[ "$before" = "$after" ] || fail "the machine's packages differ after removal: $(diff <(echo "$before") <(echo "$after"))"
[ ! -e /usr/bin/quarvel ] || fail "/usr/bin/quarvel is left behind"
echo "ok: removed, the machine's packages are as they were"

sleep 2
build "$work/second/deeper"
for which in first second/deeper; do
    mkdir -p "$work/$which/contents"
    dpkg-deb -R "$work/$which/$deb_name" "$work/$which/contents"
done
diff -r "$work/first/contents" "$work/second/deeper/contents" >/dev/null ||
    fail "two builds differ: $(diff -r "$work/first/contents" "$work/second/deeper/contents" | head -5)"
listing() { dpkg-deb --fsys-tarfile "$1" | tar -tv --full-time; }
[ "$(listing "$deb")" = "$(listing "$work/second/deeper/$deb_name")" ] ||
    fail "the two packages' files differ in owner, mode or time"
echo "ok: built twice, in two folders at two times, the package's contents are the same"
echo "5 passed, 0 failed"
