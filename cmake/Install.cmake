# What `cmake --install` (and so `make install` and the Debian package) puts under the prefix:
#   bin/tilvan                                   the program (games/tilvan in the Debian package)
#   share/tilvan/                                its resources, found from the program's place
#   share/applications/<id>.desktop              the desktop entry, with Explore and Puzzles actions
#   share/icons/hicolor/<size>/apps/<id>.png     the icon at 16 to 512 pixels, and scalable/<id>.svg;
#                                                symbolic/apps/<id>-symbolic.svg, the one-colour form
#   share/metainfo/<id>.metainfo.xml             the AppStream data
#   share/man/man6/tilvan.6.gz                   the manual page, made from `tilvan --help`
#   share/doc/tilvan/                            copyright, the resources' LICENSES, the changelog
# <id> is TILVAN_APP_ID. The game finds share/tilvan from bin/tilvan (game/app/ResourceLocator),
# so both keep these places whatever GNUInstallDirs would say.
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
set(TILVAN_RESOURCES_INSTALL_DIR share/tilvan)
set(TILVAN_DOC_INSTALL_DIR share/doc/tilvan)

# Who the package says made it, and what the game's own licence is; the copyright file and the
# package's control data read these.
set(TILVAN_MAINTAINER "Kelvor <tilvan@kelvor.com>" CACHE STRING "Maintainer of the package")
# The address software centres write to about the AppStream data: the maintainer's.
string(REGEX REPLACE "^.*<(.*)>.*$" "\\1" TILVAN_CONTACT "${TILVAN_MAINTAINER}")
set(TILVAN_COPYRIGHT_HOLDER "Kelvor")
set(TILVAN_LICENCE_NOTE "No licence has been published with the game yet; until one is, its authors reserve all rights.")

# The desktop entry's and the AppStream data's texts in every language the game speaks come from
# packaging/translations.txt, and the AppStream data's releases from the changelog, written into
# their templates here; a fault in either stops the configuration with the file and line.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(packaging_texts_tool ${PROJECT_SOURCE_DIR}/tools/packaging/packaging_texts.py)
set(packaging_texts ${PROJECT_SOURCE_DIR}/packaging/translations.txt)
set(packaging_changelog ${PROJECT_SOURCE_DIR}/packaging/changelog.in)
set(templates ${PROJECT_SOURCE_DIR}/packaging/tilvan.desktop.in ${PROJECT_SOURCE_DIR}/packaging/tilvan.metainfo.xml.in)
# The languages are the game's text files: adding or removing one configures again.
file(GLOB game_languages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources-src/loc/*.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging_texts_tool} ${packaging_texts}
             ${packaging_changelog} ${templates})
execute_process(
  COMMAND ${Python3_EXECUTABLE} ${packaging_texts_tool} --texts ${packaging_texts}
          --loc ${PROJECT_SOURCE_DIR}/resources-src/loc --changelog ${packaging_changelog}
          ${PROJECT_SOURCE_DIR}/packaging/tilvan.desktop.in ${packaging_out}/tilvan.desktop.in
          ${PROJECT_SOURCE_DIR}/packaging/tilvan.metainfo.xml.in ${packaging_out}/tilvan.metainfo.xml.in
  RESULT_VARIABLE packaging_texts_status
  ERROR_VARIABLE packaging_texts_problem)
if(NOT packaging_texts_status EQUAL 0)
  message(FATAL_ERROR "The desktop entry's translations: ${packaging_texts_problem}")
endif()
configure_file(${packaging_out}/tilvan.metainfo.xml.in ${packaging_out}/${TILVAN_APP_ID}.metainfo.xml @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${packaging_out}/copyright @ONLY)
configure_file(${packaging_changelog} ${packaging_out}/changelog @ONLY)

# The manual page: help2man reads the program's --help and --version, and the sections the help
# does not print from packaging/tilvan.h2m.
find_program(HELP2MAN_PROGRAM help2man)
find_program(GZIP_PROGRAM gzip REQUIRED)
if(NOT HELP2MAN_PROGRAM)
  message(FATAL_ERROR "help2man is missing: run tools/install-deps.sh")
endif()
# help2man makes sections of the few headings it knows (Options, Environment, Files); any other
# heading would sit inside the one before it. The program's help is read through this filter,
# which marks "Controls:" and "Exit status:" as sections of their own, CONTROLS and EXIT STATUS.
file(GENERATE OUTPUT ${packaging_out}/help-for-manual
     CONTENT "#!/bin/sh\n\"$<TARGET_FILE:tilvan>\" \"$@\" | sed 's/^\\(Controls\\|Exit status\\):$/*\\1*/'\n"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
add_custom_command(
  OUTPUT ${packaging_out}/tilvan.6.gz
  COMMAND ${HELP2MAN_PROGRAM} --no-info --section 6 --name "tile-sliding puzzle game"
          --include ${PROJECT_SOURCE_DIR}/packaging/tilvan.h2m
          --output ${packaging_out}/tilvan.6 ${packaging_out}/help-for-manual
  COMMAND ${GZIP_PROGRAM} -9nf ${packaging_out}/tilvan.6
  DEPENDS tilvan ${packaging_out}/help-for-manual ${PROJECT_SOURCE_DIR}/packaging/tilvan.h2m
  COMMENT "Writing the manual page from tilvan --help"
  VERBATIM)
add_custom_command(
  OUTPUT ${packaging_out}/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9nc ${packaging_out}/changelog > ${packaging_out}/changelog.gz
  DEPENDS ${packaging_out}/changelog
  VERBATIM)
add_custom_target(installed_docs ALL DEPENDS ${packaging_out}/tilvan.6.gz ${packaging_out}/changelog.gz)

# Debian keeps a packaged game's program in /usr/games (`make package` sets games); the game finds
# its resources from either folder.
set(TILVAN_PROGRAM_INSTALL_DIR bin CACHE STRING "Folder under the prefix for the program")
install(TARGETS tilvan RUNTIME DESTINATION ${TILVAN_PROGRAM_INSTALL_DIR})
# A stripped install (the package, `make install`) also drops the compilers' version notes,
# which strip keeps and Debian's own packaging removes.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TILVAN_PROGRAM_INSTALL_DIR}/tilvan\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
")

# The resources, but for the label faces (linked below) and LICENSES (which goes with the
# documentation).
set(font_excludes)
set(pairs ${TILVAN_FONT_LINKS})
while(pairs)
  list(POP_FRONT pairs name target)
  list(APPEND font_excludes PATTERN ${name} EXCLUDE)
endwhile()
install(DIRECTORY ${TILVAN_RESOURCES_DIR}/ DESTINATION ${TILVAN_RESOURCES_INSTALL_DIR}
        ${font_excludes} PATTERN LICENSES EXCLUDE)

# The label faces as links to Debian's files (fonts-roboto-unhinted). Under /usr (the Debian
# package, which installs with DESTDIR, so the prefix is the one the links live in) they are
# relative, ../fonts/..., as Debian wants; under any other prefix they are absolute, so that a
# prefix reached through a link, or moved, still finds them.
install(CODE "
  set(links \"${TILVAN_FONT_LINKS}\")
  set(folder \"\${CMAKE_INSTALL_PREFIX}/${TILVAN_RESOURCES_INSTALL_DIR}\")
  while(links)
    list(POP_FRONT links name target)
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      file(RELATIVE_PATH target \"\${folder}\" \"\${target}\")
    endif()
    set(link \"\$ENV{DESTDIR}\${folder}/\${name}\")
    message(STATUS \"Linking: \${link} -> \${target}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"\${target}\" \"\${link}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${link}\")
  endwhile()
")

# The desktop entry starts the game by name under /usr, whose games folder is on every PATH; under
# any other prefix (~/.local/bin is often not on it) by its full installed path, since the
# desktop leaves out an entry whose program it cannot find.
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(TILVAN_EXEC tilvan)
  else()
    set(TILVAN_EXEC \"\${CMAKE_INSTALL_PREFIX}/${TILVAN_PROGRAM_INSTALL_DIR}/tilvan\")
    # A path with a space or a sign the entry reserves is quoted, its \\ \" ` $ escaped, and
    # each backslash doubled again as every value of the entry is read.
    if(TILVAN_EXEC MATCHES \"[^A-Za-z0-9/._+-]\")
      string(REGEX REPLACE \"([\\\\\\\"`$])\" \"\\\\\\\\\\\\1\" TILVAN_EXEC \"\${TILVAN_EXEC}\")
      string(REPLACE \"\\\\\" \"\\\\\\\\\" TILVAN_EXEC \"\${TILVAN_EXEC}\")
      set(TILVAN_EXEC \"\\\"\${TILVAN_EXEC}\\\"\")
    endif()
  endif()
  set(TILVAN_APP_ID ${TILVAN_APP_ID})
  configure_file(\"${packaging_out}/tilvan.desktop.in\"
                 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/${TILVAN_APP_ID}.desktop\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES
       \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/${TILVAN_APP_ID}.desktop\")
")
install(DIRECTORY ${TILVAN_ICONS_DIR} DESTINATION share/icons)
install(FILES ${packaging_out}/${TILVAN_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${packaging_out}/tilvan.6.gz DESTINATION share/man/man6)
install(FILES ${packaging_out}/copyright ${packaging_out}/changelog.gz ${TILVAN_RESOURCES_DIR}/LICENSES
        DESTINATION ${TILVAN_DOC_INSTALL_DIR})
