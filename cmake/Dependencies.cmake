# Every outside library the project calls, found once as imported targets.
# The Debian packages that provide them are listed in tools/install-deps.sh.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)

function(tilvan_pkg name)
  pkg_check_modules(${name} REQUIRED IMPORTED_TARGET GLOBAL ${ARGN})
endfunction()

tilvan_pkg(MINIZIP minizip)
tilvan_pkg(PNG libpng)
tilvan_pkg(JPEG libjpeg)
tilvan_pkg(WEBP libwebp)
tilvan_pkg(FREETYPE freetype2)
tilvan_pkg(FONTCONFIG fontconfig)
tilvan_pkg(HARFBUZZ harfbuzz)
tilvan_pkg(FRIBIDI fribidi)
# libcurl is opened at run time, while a downloader lives (engine/platform/CurlLibrary); the
# build needs only its headers.
tilvan_pkg(CURL libcurl)
tilvan_pkg(SQLITE sqlite3)
tilvan_pkg(CRYPTO libcrypto)
tilvan_pkg(XXHASH libxxhash)
tilvan_pkg(PLIST libplist-2.0)
tilvan_pkg(SDL2 sdl2)
tilvan_pkg(EGL egl)
tilvan_pkg(GLES glesv2)
tilvan_pkg(SNDFILE sndfile)
# Ogg Vorbis is read through vorbisfile: libsndfile's Vorbis seek lands off its frame.
tilvan_pkg(VORBISFILE vorbisfile)
tilvan_pkg(SAMPLERATE samplerate)
tilvan_pkg(ICU icu-uc icu-i18n)
# ffmpeg is opened at run time, only while a film plays (engine/platform/ffmpeg/FFmpegLibrary);
# the build needs only its headers.
tilvan_pkg(AV libavformat libavcodec libswscale libavutil)
tilvan_pkg(EXPAT expat)

# The art tool that builds the game's pictures.
tilvan_pkg(CAIRO cairo)
tilvan_pkg(RSVG librsvg-2.0)
# The audio tool that renders the game's music through the General MIDI sound font.
tilvan_pkg(FLUIDSYNTH fluidsynth)
# The loudness meter (EBU R128) the sound banks are levelled by and checked with.
tilvan_pkg(EBUR128 libebur128)

find_package(nlohmann_json 3 REQUIRED)
find_path(UTHASH_INCLUDE_DIR uthash.h REQUIRED)

# tweeny, the game's tweens: header-only, without pkg-config or CMake files.
find_path(TWEENY_INCLUDE_DIR tweeny/tweeny.h REQUIRED)
add_library(tilvan_tweeny INTERFACE IMPORTED GLOBAL)
target_include_directories(tilvan_tweeny SYSTEM INTERFACE ${TWEENY_INCLUDE_DIR})

# recastnavigation comes without pkg-config or CMake files: the navigation mesh's Detour
# queries, crowd, tile cache and debug drawing.
find_path(RECAST_INCLUDE_DIR recastnavigation/DetourNavMesh.h REQUIRED)
add_library(tilvan_recast INTERFACE IMPORTED GLOBAL)
foreach(lib DebugUtils DetourCrowd DetourTileCache Detour)
  find_library(RECAST_${lib}_LIBRARY ${lib} REQUIRED)
  target_link_libraries(tilvan_recast INTERFACE ${RECAST_${lib}_LIBRARY})
endforeach()

# WebKitGTK is opened at run time, only when a web view is made, so that the game's start-up
# never loads it; the build needs only its headers.
pkg_check_modules(WEBKIT REQUIRED webkit2gtk-4.1)
