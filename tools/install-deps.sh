#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need.
# Quick when all of them are there already: apt is only called for what is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache mold pkg-config git clang libclang-rt-14-dev
  # tests
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth python3
  # a window manager for the tests of fullscreen and maximised windows under Xvfb
  openbox
  # engine libraries
  zlib1g-dev libminizip-dev libpng-dev libjpeg-dev libwebp-dev
  libfreetype-dev libfontconfig-dev libharfbuzz-dev libfribidi-dev libicu-dev
  libcurl4-openssl-dev libsqlite3-dev libssl-dev libxxhash-dev
  nlohmann-json3-dev uthash-dev libplist-dev libexpat1-dev librecast-dev libwebkit2gtk-4.1-dev
  libsdl2-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libsndfile1-dev libvorbis-dev libsamplerate0-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  # game libraries
  libtweeny-dev
  # fonts the labels fall back to and the system-font text uses
  fonts-dejavu-core fonts-roboto-unhinted fonts-noto-core fonts-noto-cjk
  # tools that build the resources: films, pictures, icons
  ffmpeg libcairo2-dev librsvg2-dev fonts-material-design-icons-iconfont
  # the music and instruments of the sound banks: a synthesiser and the General MIDI sound font
  libfluidsynth-dev fluid-soundfont-gm
  # the loudness meter the sound banks are levelled with (EBU R128)
  libebur128-dev
  # installing: the manual page from --help, the desktop's checks of the entry and metadata, the
  # package's dependencies, which CPack reads off the program with `file`, and Debian's checks of it
  help2man desktop-file-utils appstream file lintian
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
