# Registers a GoogleTest program with ctest as one test per suite rather than one per case.
#
# Every test process under the sanitizers pays about a second of CPU before and after its first
# assertion (loading some thirty libraries with their dependencies, the sanitizer runtime's
# start, the leak checker's scan at exit); with one process per case that start-up cost was
# most of the test run. A suite is the smallest group whose cases share a fixture, so it keeps
# failures precise: the ctest name is <program>:<Suite>, and a single case is still one
# --gtest_filter away.
#
# The suites are listed when ctest starts, from the built program, and kept next to it until it
# is linked again, so a new suite or case needs no edit and no configure.
#
# A suite's time limit only stops a hung one. The longest suites play a whole game headless
# (about 1.5 min on a quiet machine); at three jobs to a core they took over 5 min, so the limit
# leaves room for a machine that slow and then some.

set(TILVAN_LIST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ListTestSuites.cmake)

function(tilvan_add_suite_tests target)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(program \"$<TARGET_FILE:${target}>\")
set(program_name \"${target}\")
set(working_dir \"${CMAKE_CURRENT_BINARY_DIR}\")
set(suite_timeout 900)
include(\"${TILVAN_LIST_SUITES_SCRIPT}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
