# The test every_program_starts: each executable the build makes by default (the game, the tools,
# the test and replay programs) is started with --help and must end normally. A program the
# loader refuses, or one whose start-up crashes, fails it whatever the program is for; the list
# comes from the build's own targets, so a new program is in it without an edit.

# The executable targets of a folder and every folder below it.
function(tilvan_executables_below folder out)
  set(found)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
    if(type STREQUAL "EXECUTABLE" AND NOT excluded)
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    tilvan_executables_below(${subfolder} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

tilvan_executables_below(${PROJECT_SOURCE_DIR} tilvan_programs)
set(program_lines)
foreach(program IN LISTS tilvan_programs)
  string(APPEND program_lines "$<TARGET_FILE:${program}>\n")
endforeach()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/programs.txt CONTENT "${program_lines}")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME every_program_starts
         COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tests/tools/programs_start_test.py
                 ${CMAKE_BINARY_DIR}/programs.txt)
# Some sixty programs, each loading its libraries (and, in the sanitizer build, the sanitizers'
# runtime): the limit only stops a program that hangs.
set_tests_properties(every_program_starts PROPERTIES TIMEOUT 1200)
