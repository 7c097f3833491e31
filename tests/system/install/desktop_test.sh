#!/bin/bash
# The desktop entry and the AppStream metainfo pass their validators, and
# name the same application, icon and launcher.
# Usage: desktop_test.sh PACKAGING_DIR       Exit code 77: a validator is missing.
set -u
dir=$1
id=org.skeletongame.skeleton
for tool in desktop-file-validate appstreamcli; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
status=0
desktop-file-validate "$dir/$id.desktop" || { echo "FAILED: desktop-file-validate"; status=1; }
# With the network checks: an address in the metainfo must be one that answers.
appstreamcli validate --pedantic "$dir/$id.metainfo.xml" || { echo "FAILED: appstreamcli validate"; status=1; }
grep -qx "Name=Skeleton" "$dir/$id.desktop" || { echo "FAILED: the menu does not name the game Skeleton"; status=1; }
grep -q "<name>Skeleton</name>" "$dir/$id.metainfo.xml" || { echo "FAILED: the metainfo does not name the game Skeleton"; status=1; }
grep -qx "Icon=$id" "$dir/$id.desktop" || { echo "FAILED: the desktop entry's icon is not $id"; status=1; }
grep -qx "Exec=skeleton" "$dir/$id.desktop" || { echo "FAILED: the desktop entry does not start the launcher"; status=1; }
grep -qx "Categories=Game;ActionGame;" "$dir/$id.desktop" || { echo "FAILED: categories"; status=1; }
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$dir/$id.metainfo.xml" ||
    { echo "FAILED: the metainfo does not launch $id.desktop"; status=1; }
exit $status
