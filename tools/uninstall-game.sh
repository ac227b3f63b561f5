#!/bin/sh
# Removes what tools/install-game.sh installed under PREFIX (`make uninstall`): exactly the files
# its record lists, the record itself, and then the folders the install made that are left
# empty (the prefix too, when the install made it). No folder is removed with what it holds: under
# ~/.local, share/tilvan is also where the game keeps the player's saves, and they stay.
# An install made without the record is undone from the build folder's manifest, BUILD, when
# that is still there.
# Usage: tools/uninstall-game.sh PREFIX [BUILD]
set -eu
prefix=${1%/}
build=${2:-}
record=$prefix/share/doc/tilvan
manifest=$record/install_manifest.txt
if [ ! -f "$manifest" ]; then
    manifest=$build/install_manifest.txt
    if [ -z "$build" ] || [ ! -f "$manifest" ]; then
        echo "no install to undo under $prefix: $record/install_manifest.txt is missing"
        echo "(an install made before the record was kept: remove $prefix/bin/tilvan, the game's resources in"
        echo " $prefix/share/tilvan (your saves may be there too: keep the *.json and *.sqlite files),"
        echo " $prefix/share/doc/tilvan and the files named tilvan* and com.kelvor.tilvan* under $prefix/share)"
        exit 1
    fi
fi
if PREFIX_SLASH="$prefix/" awk '$0 != "" && index($0, ENVIRON["PREFIX_SLASH"]) != 1 { found = 1 } END { exit !found }' "$manifest"; then
    echo "the install recorded in $manifest went elsewhere than $prefix; nothing was removed"
    exit 1
fi
made=$(cat "$record/install_folders.txt" 2>/dev/null || true)
xargs -r -d '\n' rm -f < "$manifest"
rm -f "$record/install_manifest.txt" "$record/install_folders.txt"
# Deepest first, so a folder emptied by removing its own empty folders goes too.
printf '%s\n' "$made" | LC_ALL=C sort -r | while IFS= read -r folder; do
    [ -z "$folder" ] || rmdir "$folder" 2>/dev/null || true
done
