#!/bin/sh
# Plays the frame-time journey (tools/frame_times_journey.txt) once, headless, as the returning
# player of tools/frame_times_journey.json, and writes its frame-time log.
#
#   tools/frame_times_journey.sh BUILD_DIR LOG [more game options]
#
# BUILD_DIR holds the game and the soak's checker (`cmake --build BUILD_DIR --target tilvan
# tilvan_soak_check`), which writes the player's files with their slots signed. The data folder
# and the cloud store are made afresh in a temporary folder and removed at the end. Set
# MESA_SHADER_CACHE_DISABLE=true to play it as a first start after an install or a driver update.
set -eu
if [ $# -lt 2 ]; then
    echo "usage: $0 BUILD_DIR LOG [more game options]" >&2
    exit 2
fi
build=$1
log=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$build/tools/soak/tilvan_soak_check" seed "$scratch/data" "$here/frame_times_journey.json"
"$build/game/tilvan" --headless --size 390x844 --scale 1 --seed 7 --data-dir "$scratch/data" \
    --cloud-store "$scratch/cloud.sqlite" --script "$here/frame_times_journey.txt" \
    --frame-times "$log" "$@"
