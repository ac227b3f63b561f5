# Run by ctest (see TestSuites.cmake): adds one test per suite of ${program}.

if(NOT EXISTS "${program}")
  add_test("${program_name}:NOT_BUILT" "${program}")
  return()
endif()

set(list_file "${program}.suites")
if(NOT EXISTS "${list_file}" OR "${program}" IS_NEWER_THAN "${list_file}")
  execute_process(COMMAND "${program}" --gtest_list_tests
                  WORKING_DIRECTORY "${working_dir}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors
                  RESULT_VARIABLE listing_result TIMEOUT 60)
  if(NOT listing_result EQUAL 0)
    # Left to fail as a test of its own, so the run reports it with the program's output.
    file(REMOVE "${list_file}")
    add_test("${program_name}:LIST" "${program}" --gtest_list_tests)
    set_tests_properties("${program_name}:LIST" PROPERTIES WORKING_DIRECTORY "${working_dir}")
    return()
  endif()
  # Suite lines start at the margin and end with a dot; a typed or value-parameterised suite
  # carries a comment after it. Cases are indented.
  string(REGEX REPLACE "  +#[^\n]*" "" listing "${listing}")
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  set(suites)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "[ \t\r]+$" "" line "${line}")
    if(line MATCHES "^[A-Za-z_][A-Za-z0-9_/]*\\.$" AND NOT line MATCHES "(^|/)DISABLED_")
      string(REGEX REPLACE "\\.$" "" suite "${line}")
      list(APPEND suites "${suite}")
    endif()
  endforeach()
  list(JOIN suites "\n" suites_text)
  file(WRITE "${list_file}" "${suites_text}\n")
endif()

file(STRINGS "${list_file}" suites)
foreach(suite IN LISTS suites)
  if(NOT suite)
    continue()
  endif()
  set(name "${program_name}:${suite}")
  add_test("${name}" "${program}" "--gtest_filter=${suite}.*")
  # A suite whose every case skipped itself (no display, no font) shows as skipped. ctest lets
  # the match overrule the exit status, so it must not match a suite whose every case failed:
  # Google Test lists the skipped cases right after the count of those that passed.
  set_tests_properties("${name}" PROPERTIES
    WORKING_DIRECTORY "${working_dir}"
    TIMEOUT ${suite_timeout}
    SKIP_REGULAR_EXPRESSION "\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] ")
endforeach()
