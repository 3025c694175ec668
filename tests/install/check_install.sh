#!/usr/bin/env bash
# Installs a build into a staging folder and checks the tree: the program and
# its printing module, the ten routine files, the icon at every size (16 and 32 the very pictures
# of the program's icon), a desktop entry and AppStream metadata that their
# validators accept; then starts the desktop entry's command in its folder
# under a real X server and checks that a pick shows an installed routine and
# that printing it reaches the test print server.
# Usage: check_install.sh BUILD_FOLDER SOURCE_FOLDER MODULE_FOLDER LIBEXEC_FOLDER VERSION "ROUTINE_FILE ..."
# MODULE_FOLDER: where the printing module goes, relative to the prefix;
# LIBEXEC_FOLDER: where the clipboard's keeper goes; VERSION and the routine
# files' names as the build has them (cmake/facts.cmake).
# CUPS_SERVER must name the test print server (tests/print/cups_server.sh).
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$2")
module_dir=$3
libexec_dir=$4
version=$5
read -r -a routine_files <<<"$6"
source "$source_dir/tests/shared/desktop_test.sh"

stage=$(temporary_folder)
cmake --install "$build" --prefix "$stage" >/dev/null
app=example.drv.Quarvel

expected=(
    bin/quarvel
    "$module_dir/libquarvel-cups.so"
    "$libexec_dir/quarvel-clipboard-keeper"
    share/man/man1/quarvel.1
    share/applications/$app.desktop
    share/metainfo/$app.metainfo.xml
)
[ ${#routine_files[@]} -eq 10 ] || fail "not ten routine files: ${routine_files[*]}"
for name in "${routine_files[@]}"; do
    expected+=("share/quarvel/routines/$name")
    cmp -s "$source_dir/samples/$name" "$stage/share/quarvel/routines/$name" ||
        fail "the installed $name differs from the shipped one"
done
for size in 16 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$app.png")
done
actual=$(cd "$stage" && find . -type f | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$actual" = "$wanted" ] || fail "the installed tree differs:$(diff <(echo "$wanted") <(echo "$actual"))"
[ -x "$stage/bin/quarvel" ] || fail "bin/quarvel is not executable"
echo "ok: the installed tree holds what it should"

for size in 16 32 48 64 128 256; do
    got=$(identify -format '%wx%h' "$stage/share/icons/hicolor/${size}x${size}/apps/$app.png")
    [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done
for frame in "0 32" "1 16"; do
    set -- $frame
    differing=$(compare -metric AE "$source_dir/resources/quarvel.ico[$1]" \
        "$stage/share/icons/hicolor/${2}x${2}/apps/$app.png" null: 2>&1 || true)
    [ "$differing" = 0 ] || fail "the ${2}x${2} theme icon is not the program's icon ($differing pixels differ)"
done
echo "ok: the icons have their sizes, and 16 and 32 are the program's own"

# (Wide enough for the staging folder's long name, which a path of the page
# holds and no line of 80 columns could: installed under /usr or /usr/local,
# the same page fits in 80.)
warnings=$(MANWIDTH=$((80 + ${#stage})) man --warnings -l "$stage/share/man/man1/quarvel.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"
# (Its lines joined: groff's releases break them in different places.)
man -l "$stage/share/man/man1/quarvel.1" 2>/dev/null | tr -s ' \n' '  ' | grep "takes no options" >/dev/null ||
    fail "the manual page does not render"
echo "ok: the manual page renders without a warning"

# The page names the paths of the prefix it was installed under, and its
# example, followed as written, starts in the installed routines.
page=$(MANWIDTH=1000 man -l "$stage/share/man/man1/quarvel.1" 2>/dev/null | col -b)
for path in "$stage/bin/quarvel" "$stage/share/quarvel/routines/" "$stage/$module_dir/libquarvel-cups.so" \
    "$stage/$libexec_dir/quarvel-clipboard-keeper" "$stage/share/applications/$app.desktop"; do
    grep -qF -- "$path" <<<"$page" || fail "the manual page does not name $path"
done
grep -q "/usr/" <<<"$page" && fail "installed under $stage, the manual page still names /usr: $(grep "/usr/" <<<"$page")"
example=$(sed -n 's/^[[:space:]]*\(cd .*\) && quarvel$/\1/p' <<<"$page" | head -n1)
[ "$example" = "cd $stage/share/quarvel/routines" ] || fail "the manual page's example is \"$example\""
(eval "$example" && [ -f rand.txt ]) || fail "the manual page's example, \"$example\", does not reach the routines"
"$stage/bin/quarvel" --help | grep -qxF "The installed ones are in $stage/share/quarvel/routines:" ||
    fail "the installed program's --help does not name the installed routines: $("$stage/bin/quarvel" --help)"
echo "ok: the manual page and --help name the installed paths, and the page's example starts in the installed routines"

desktop-file-validate "$stage/share/applications/$app.desktop" || fail "desktop-file-validate rejects the entry"
appstreamcli validate --no-net "$stage/share/metainfo/$app.metainfo.xml" ||
    fail "appstreamcli rejects the metadata"
# The release's date, as Debian's changelog gives it, read by Debian's own tool.
released=$(date -u -d "$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Date)" +%F)
grep -qF "<release version=\"$version\" date=\"$released\"/>" "$stage/share/metainfo/$app.metainfo.xml" ||
    fail "no release $version of $released in the metadata: $(grep '<release ' "$stage/share/metainfo/$app.metainfo.xml")"
grep -q "^\.TH QUARVEL 1 $released " "$stage/share/man/man1/quarvel.1" ||
    fail "the manual page is not dated $released: $(grep '^\.TH' "$stage/share/man/man1/quarvel.1")"
grep -qF "\"Quarvel $version\"" "$stage/share/man/man1/quarvel.1" || fail "the manual page is not of version $version"
echo "ok: both validators accept the desktop entry and the metadata"

entry() { sed -n "s/^$1=//p" "$stage/share/applications/$app.desktop"; }
command=$(entry Exec)
folder=$(entry Path)
[ "$folder" = "$stage/share/quarvel/routines" ] || fail "the entry starts in $folder"
start_x
start_quarvel "$folder" "$command"
xdotool key Tab Home
text_box_shows "$folder/Large.txt" || fail "the installed program does not show the installed Large.txt"
since=$(temporary_folder)/since
touch "$since"
sleep 1
xdotool key alt+p
printed=$(printout_holding "$(head -n1 "$folder/Large.txt")" "$since") ||
    fail "printing from the installed program made no PDF (is its printing module found?)"
rm -f "$printed"
xdotool key alt+q
expect_exit_0
echo "ok: the desktop entry's command, started in its folder, shows the routines and prints them"
echo "6 passed, 0 failed"
