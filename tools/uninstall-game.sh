#!/bin/sh
# Removes what tools/install-game.sh installed under PREFIX (`make uninstall`): the files its
# record lists, the game's own folders (share/tilvan, share/doc/tilvan), and the folders the
# install made that are empty now, never bin/, games/ or share/ themselves. An install made
# without the record is undone from the build folder's manifest, BUILD, when that is still there.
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
        echo "(an install made before the record was kept: remove $prefix/bin/tilvan, $prefix/share/tilvan,"
        echo " $prefix/share/doc/tilvan and the files named tilvan* and com.kelvor.tilvan* under $prefix/share)"
        exit 1
    fi
    if grep -qv "^$prefix/" "$manifest"; then
        echo "the last install went elsewhere than $prefix; see $manifest"
        exit 1
    fi
fi
made=$(cat "$record/install_folders.txt" 2>/dev/null || true)
xargs -d '\n' rm -f < "$manifest"
rm -rf "$prefix/share/tilvan" "$record"
# Deepest first, so a folder emptied by removing its own empty folders goes too.
printf '%s\n' "$made" | LC_ALL=C sort -r | while IFS= read -r folder; do
    case "$folder" in
        "" | "$prefix" | "$prefix/bin" | "$prefix/games" | "$prefix/share") ;;
        *) rmdir "$folder" 2>/dev/null || true ;;
    esac
done
