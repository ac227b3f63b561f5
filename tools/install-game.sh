#!/bin/sh
# Installs the game built in BUILD under PREFIX (`make install`) and keeps, in the prefix itself,
# what the install put there: the files (CMake's install manifest) and the folders it had to make.
# tools/uninstall-game.sh undoes it from that record, so it needs no build folder.
# Usage: [CMAKE=cmake] tools/install-game.sh BUILD PREFIX [more cmake --install options]
set -eu
build=$1
prefix=$2
shift 2
record=$prefix/share/doc/tilvan

# The folders under the prefix, deep enough for every folder the install makes
# (share/icons/hicolor/<size>/apps is the deepest).
folders() { find "$prefix" -maxdepth 5 -type d 2>/dev/null | LC_ALL=C sort; }

mkdir -p "$prefix"
before=$(mktemp)
trap 'rm -f "$before"' EXIT
folders > "$before"
# An install over an earlier one keeps the folders that one made.
made=$(cat "$record/install_folders.txt" 2>/dev/null || true)
"${CMAKE:-cmake}" --install "$build" --prefix "$prefix" "$@"
mkdir -p "$record"
{ printf '%s\n' "$made"; folders | LC_ALL=C comm -13 "$before" -; } | grep -v '^$' | LC_ALL=C sort -u \
    > "$record/install_folders.txt"
cp "$build/install_manifest.txt" "$record/install_manifest.txt"
