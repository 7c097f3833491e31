#!/bin/bash
# The desktop entry and the AppStream metainfo pass their validators, and
# name the same application, icon and launcher. The recordings' file type:
# a desktop whose data holds our MIME package and entries takes a .skrec
# file, and a file that begins with the recordings' mark, for
# application/x-skeleton-recording, opens it with our hidden entry, and
# launching that entry on a file runs skeleton --play FILE.
# Usage: desktop_test.sh PACKAGING_DIR       Exit code 77: a validator is missing.
set -u
dir=$1
id=org.skeletongame.skeleton
for tool in desktop-file-validate appstreamcli update-mime-database update-desktop-database gio; do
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

desktop-file-validate "$dir/$id.play.desktop" || { echo "FAILED: desktop-file-validate of the player"; status=1; }
grep -qx "Exec=skeleton --play %f" "$dir/$id.play.desktop" || { echo "FAILED: recordings do not open with skeleton --play"; status=1; }
grep -qx "NoDisplay=true" "$dir/$id.play.desktop" || { echo "FAILED: the player's entry shows in the menu"; status=1; }
grep -q "<mediatype>application/x-skeleton-recording</mediatype>" "$dir/$id.metainfo.xml" ||
    { echo "FAILED: the metainfo does not provide the recordings' type"; status=1; }

# A desktop of our files only.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/data/mime/packages" "$tmp/data/applications" "$tmp/bin" "$tmp/files"
cp "$dir/$id.mime.xml" "$tmp/data/mime/packages/$id.xml"
cp "$dir/$id.desktop" "$dir/$id.play.desktop" "$tmp/data/applications/"
export XDG_DATA_HOME=$tmp/data XDG_DATA_DIRS=$tmp/data XDG_CONFIG_HOME=$tmp/config XDG_CONFIG_DIRS=$tmp/config
update-mime-database "$tmp/data/mime" || { echo "FAILED: update-mime-database"; status=1; }
update-desktop-database "$tmp/data/applications" || { echo "FAILED: update-desktop-database"; status=1; }
printf '# skeleton recording: a replay script, one line per run of equal turns\n10 up\n' >"$tmp/files/run.skrec"
cp "$tmp/files/run.skrec" "$tmp/files/run-without-ending"
printf '10 up\n' >"$tmp/files/plain.skrec"
for file in run.skrec run-without-ending plain.skrec; do
    type=$(gio info -a standard::content-type "$tmp/files/$file" | sed -n 's/^ *standard::content-type: //p')
    [ "$type" = application/x-skeleton-recording ] || { echo "FAILED: $file is $type"; status=1; }
done
# The launcher a stand-in that writes down its words (an entry whose
# program is not on the PATH opens nothing).
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s"\n' "$tmp/words" >"$tmp/bin/skeleton"
chmod +x "$tmp/bin/skeleton"
export PATH=$tmp/bin:$PATH
gio mime application/x-skeleton-recording | grep -q "^Default application .*: $id.play.desktop$" ||
    { echo "FAILED: recordings do not open with $id.play.desktop: $(gio mime application/x-skeleton-recording)"; status=1; }
gio launch "$tmp/data/applications/$id.play.desktop" "$tmp/files/run.skrec" 2>&1
for _ in $(seq 50); do [ -s "$tmp/words" ] && break; sleep 0.1; done
[ "$(cat "$tmp/words" 2>/dev/null | tr '\n' ' ')" = "--play $tmp/files/run.skrec " ] ||
    { echo "FAILED: opening a recording ran skeleton $(cat "$tmp/words" 2>/dev/null | tr '\n' ' ')"; status=1; }
exit $status
