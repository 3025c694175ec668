#!/usr/bin/env bash
# The Debian package, built the Debian way from a clean copy of what git
# holds: dpkg-buildpackage makes quarvel_VERSION-1_amd64.deb, lintian finds no
# error and no warning not explained, its dependencies come from the shared
# libraries; in a root of its own (install_package.sh) apt-get installs it,
# its desktop entry starts the installed program under a real X server and a
# pick shows a routine, and removed it leaves the packages as they were.
# Built a second time, in another folder and at another time, its contents
# are the same.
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
    (cd "$1/quarvel" && DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc -b >"$1/build.log" 2>&1) ||
        { tail -n 30 "$1/build.log"; grep -E ' error|fatal error' "$1/build.log" | head -n 5; fail "dpkg-buildpackage failed"; }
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

# Installed, started and removed in a root of the test's own: the machine's
# root under an overlay that keeps the changes in memory (in_private_root.sh),
# so that the machine's packages are never touched and a run beside this one
# never meets it.
machine_packages() { dpkg-query -W -f '${Package} ${Version} ${db:Status-Status}\n' | sort; }
machine_before=$(machine_packages)
"${as_root[@]}" bash "$source_dir/tests/package/in_private_root.sh" "$source_dir" \
    bash "$source_dir/tests/package/install_package.sh" "$source_dir" "$deb" ||
    fail "installed in a root of its own, the package did not pass"
[ "$(machine_packages)" = "$machine_before" ] && [ ! -e /usr/bin/quarvel ] ||
    fail "the machine's own packages changed while the package was installed in a root of its own"
echo "ok: the machine's own packages were never touched"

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
echo "6 passed, 0 failed"
