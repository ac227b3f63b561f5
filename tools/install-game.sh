#!/bin/sh
# Installs the game built in BUILD under PREFIX (`make install`) and keeps, in the prefix itself,
# what the install put there: the files (CMake's install manifest) and the folders it had to make.
# tools/uninstall-game.sh undoes it from that record, so it needs no build folder.
# An install over an earlier one removes the files the earlier record lists that this version
# no longer installs; nothing else in the prefix is removed. That matters under ~/.local, where
# share/tilvan is also the folder the game keeps its saves in.
# Usage: [CMAKE=cmake] tools/install-game.sh BUILD PREFIX [more cmake --install options]
set -eu
build=$1
prefix=${2%/}
shift 2
record=$prefix/share/doc/tilvan

# The folders under the prefix, deep enough for every folder the install makes
# (share/icons/hicolor/<size>/apps is the deepest).
folders() { find "$prefix" -maxdepth 5 -type d 2>/dev/null | LC_ALL=C sort; }
# The lines of a list that name something under the prefix, sorted: the only ones acted upon.
under_prefix() {
    [ ! -f "$1" ] || PREFIX_SLASH="$prefix/" awk 'index($0, ENVIRON["PREFIX_SLASH"]) == 1' "$1" | LC_ALL=C sort -u
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A prefix the install makes is one of its folders too (a new account's ~/.local, /opt/tilvan).
[ -d "$prefix" ] || printf '%s\n' "$prefix" > "$scratch/new-prefix"
mkdir -p "$prefix"
folders > "$scratch/before"
under_prefix "$record/install_manifest.txt" > "$scratch/earlier"
# An install over an earlier one keeps the folders that one made.
cat "$record/install_folders.txt" 2>/dev/null > "$scratch/made" || true
# CMake writes the list of what it installed into the build folder. One left there by an install
# run through sudo (to /usr/local) belongs to root, and a later install as the player would stop
# half-way on it, before the record is kept: the list is remade by every install.
rm -f "$build/install_manifest.txt"
"${CMAKE:-cmake}" --install "$build" --prefix "$prefix" "$@"
under_prefix "$build/install_manifest.txt" > "$scratch/installed"

# What the earlier version installed and this one does not: gone, and then the folders the
# earlier install made that this leaves empty, deepest first.
LC_ALL=C comm -23 "$scratch/earlier" "$scratch/installed" | xargs -r -d '\n' rm -f
LC_ALL=C sort -r "$scratch/made" | while IFS= read -r folder; do
    [ -z "$folder" ] || rmdir "$folder" 2>/dev/null || true
done

mkdir -p "$record"
# Under set -e a failed step of this list would end it there and keep an empty record, so that an
# uninstall left every folder: the prefix that already existed has no new-prefix note to read.
{
    cat "$scratch/made"
    [ ! -f "$scratch/new-prefix" ] || cat "$scratch/new-prefix"
    folders | LC_ALL=C comm -13 "$scratch/before" -
} | LC_ALL=C sort -u | while IFS= read -r folder; do
    if [ -n "$folder" ] && [ -d "$folder" ]; then printf '%s\n' "$folder"; fi
done > "$scratch/folders"
cp "$scratch/folders" "$record/install_folders.txt"
cp "$build/install_manifest.txt" "$record/install_manifest.txt"
