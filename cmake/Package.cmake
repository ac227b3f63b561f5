# The Debian package (`make package`, CPack's DEB generator): what cmake/Install.cmake installs,
# under /usr, the program stripped and in /usr/games as Debian keeps games. dpkg-shlibdeps works
# out the packages of the libraries the program links; what it cannot see is added here, each
# found from the files the game uses.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tilvan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TILVAN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tile-sliding puzzle game")
set(CPACK_PACKAGE_DESCRIPTION
  "Tilvan is a tile-sliding puzzle game. The board is four by four shaped
tiles: drag a whole row or column, it wraps around and snaps to the cells,
and runs of matching tiles clear and score. It has ranked classic runs,
tempo runs paced by music, an endless casual game, explore episodes and
puzzle packs, and plays with the mouse, the keyboard or a game controller.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The install rules see /usr as their prefix (the font links are made relative to it). Installing
# through DESTDIR, CPack takes its prefix from CPACK_INSTALL_PREFIX, which would otherwise be the
# build's own (/usr/local) and put the whole package there.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${CPACK_PACKAGING_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The Debian package that holds a file, or nothing.
function(tilvan_owning_package file out)
  execute_process(COMMAND dpkg-query -S "${file}" OUTPUT_VARIABLE owner RESULT_VARIABLE failed ERROR_QUIET)
  set(package "")
  if(NOT failed)
    string(REGEX MATCH "^[^:,]+" package "${owner}")
  endif()
  set(${out} "${package}" PARENT_SCOPE)
endfunction()

# Depends: the label faces' package (the resources link to its files) and the faces fontconfig
# finds for the texts of every language (Latin, Greek, Cyrillic, Arabic, Thai, Hebrew in Noto;
# Chinese, Japanese and Korean in Noto CJK): loaded by name or by path, never linked.
set(depends)
set(pairs ${TILVAN_FONT_LINKS})
list(POP_FRONT pairs name target)
tilvan_owning_package("${target}" label_faces)
if(NOT label_faces)
  message(FATAL_ERROR "no Debian package holds ${target}: run tools/install-deps.sh")
endif()
list(APPEND depends ${label_faces} fonts-noto-core fonts-noto-cjk)
list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

# Recommends: what the game opens only while it uses it (the intro films' decoder, the puzzle
# downloads' transfer library), and the Mesa drivers behind EGL; without them the films are
# skipped, downloads say they cannot start, and another GL ES 3 driver must be there.
set(opened_libraries libcurl.so.4)
foreach(module libavformat libavcodec libswscale libavutil)
  string(REGEX MATCH "^[0-9]+" major "${AV_${module}_VERSION}")
  list(APPEND opened_libraries ${module}.so.${major})
endforeach()
set(recommends)
foreach(library IN LISTS opened_libraries)
  tilvan_owning_package("*/${library}" package)
  if(NOT package)
    message(FATAL_ERROR "no Debian package holds ${library}: run tools/install-deps.sh")
  endif()
  list(APPEND recommends ${package})
endforeach()
list(APPEND recommends libgl1-mesa-dri)
list(JOIN recommends ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)

include(CPack)
