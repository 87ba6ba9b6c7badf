# Run as a script after a test executable is linked:
#   cmake -D TEST_EXECUTABLE=... -D TEST_WORKING_DIR=... -D CTEST_FILE=...
#         -D TEST_LABEL=... -D TEST_TIMEOUT=... [-D TEST_COST=...]
#         [-D TEST_PROCESSORS=...] [-D TEST_LOCK=...] [-D TEST_FAIL_REGEX=...]
#         -D CHUNK_TESTS=... -P TavolenTestChunks.cmake
#
# Lists the executable's GoogleTest cases and writes CTEST_FILE, which
# registers them with CTest in chunks: whole test suites, in the order the
# executable lists them, joined until a chunk holds at least CHUNK_TESTS
# cases (a larger suite is a chunk of its own). Each chunk runs in one
# process with a --gtest_filter naming its suites.
#
# Why chunks and not one CTest test per case: most cases take milliseconds,
# while starting a test process (loading the libraries, the static
# initialisers, the fixtures' process-wide set-up) takes about a tenth of a
# CPU second. With thousands of cases that start-up was most of the test
# run's CPU time. Suites stay whole so a fixture's suite set-up runs once.
cmake_minimum_required(VERSION 3.20)

foreach(var TEST_EXECUTABLE TEST_WORKING_DIR CTEST_FILE TEST_LABEL TEST_TIMEOUT CHUNK_TESTS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "TavolenTestChunks: ${var} is not set")
  endif()
endforeach()

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listing_result)
if(NOT listing_result EQUAL 0)
  message(FATAL_ERROR "TavolenTestChunks: ${TEST_EXECUTABLE} --gtest_list_tests failed (${listing_result}):\n${listing}\n${listing_errors}")
endif()

# Parameter comments ("  # GetParam() = ...") may hold any character,
# list separators included: drop them before splitting into lines.
string(REGEX REPLACE "[ ]+#[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "[" "" listing "${listing}")
string(REPLACE "]" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "^DISABLED_")
      set(suite "")
    else()
      list(APPEND suites "${suite}")
      set(count_${suite} 0)
    endif()
  elseif(line MATCHES "^  ([^ ]+)$" AND NOT suite STREQUAL "")
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
      math(EXPR count_${suite} "${count_${suite}} + 1")
    endif()
  endif()
endforeach()

set(script "")
set(chunk_suites "")
set(chunk_count 0)

function(tavolen_emit_chunk)
  list(LENGTH chunk_suites n)
  if(n EQUAL 0)
    return()
  endif()
  list(GET chunk_suites 0 first)
  if(n EQUAL 1)
    set(name "${first}")
  else()
    list(GET chunk_suites -1 last)
    set(name "${first}..${last}")
  endif()
  set(filter "")
  foreach(s IN LISTS chunk_suites)
    if(filter STREQUAL "")
      set(filter "${s}.*")
    else()
      string(APPEND filter ":${s}.*")
    endif()
  endforeach()
  # Each case keeps the time it had alone; a chunk gets the first case's
  # budget and a quarter of it for every further case.
  math(EXPR timeout "${TEST_TIMEOUT} + (${chunk_count} - 1) * ${TEST_TIMEOUT} / 4")
  set(props "WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==] LABELS ${TEST_LABEL} TIMEOUT ${timeout}")
  if(TEST_COST GREATER 0)
    string(APPEND props " COST ${TEST_COST}")
  endif()
  if(TEST_PROCESSORS GREATER 1)
    string(APPEND props " PROCESSORS ${TEST_PROCESSORS}")
  endif()
  if(NOT "${TEST_LOCK}" STREQUAL "")
    string(APPEND props " RESOURCE_LOCK ${TEST_LOCK}")
  endif()
  if(NOT "${TEST_FAIL_REGEX}" STREQUAL "")
    string(APPEND props " FAIL_REGULAR_EXPRESSION [==[${TEST_FAIL_REGEX}]==]")
  endif()
  string(APPEND script
    "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES ${props})\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

foreach(s IN LISTS suites)
  if(count_${s} EQUAL 0)
    continue()
  endif()
  list(APPEND chunk_suites "${s}")
  math(EXPR chunk_count "${chunk_count} + ${count_${s}}")
  if(chunk_count GREATER_EQUAL CHUNK_TESTS)
    tavolen_emit_chunk()
    set(chunk_suites "")
    set(chunk_count 0)
  endif()
endforeach()
tavolen_emit_chunk()

file(WRITE "${CTEST_FILE}" "${script}")
