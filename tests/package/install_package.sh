#!/usr/bin/env bash
# The Debian package installed as a user installs it: apt-get installs it,
# its desktop entry starts the installed program under a real X server and a
# pick shows a routine; then it is removed, and the packages are as they
# were. Run by check_package.sh in a root of its own (in_private_root.sh),
# as root there.
# Usage: install_package.sh SOURCE_FOLDER DEB
set -euo pipefail
source_dir=$1
deb=$2
source "$source_dir/tests/shared/desktop_test.sh"

before=$(dpkg-query -W -f '${Package} ${Version} ${db:Status-Status}\n' | sort)
env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null || fail "apt-get cannot install the package"
removed=no
remove() { [ "$removed" = yes ] || env DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq quarvel >/dev/null; removed=yes; }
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
[ "$before" = "$after" ] || fail "the packages differ after removal: $(diff <(echo "$before") <(echo "$after"))"
[ ! -e /usr/bin/quarvel ] || fail "/usr/bin/quarvel is left behind"
echo "ok: removed, the packages are as they were"
