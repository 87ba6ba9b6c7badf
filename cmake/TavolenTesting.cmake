# tavolen_test(<target> LABEL <label> [TIMEOUT <s>] [COST <s>] [PROCESSORS <n>]
#              [LOCK <name>] SOURCES ... LIBS ...)
#
# One GoogleTest executable per library, registered with CTest in chunks of
# whole test suites (TavolenTestChunks.cmake, run after each link) under the
# subsystem-area label, so that `ctest -L` selects an area and a parallel run
# spreads the chunks over the cores. A chunk is named after its suites
# ("SuiteA..SuiteD"); one case runs alone through the executable itself
# (`<exe> --gtest_filter=Suite.Case`).
#
# COST, the seconds a chunk of the executable takes about, makes a parallel
# run start its chunks first even on a fresh build that has no timings yet,
# so that the longest runs do not end up alone at the end; PROCESSORS, the
# cores a chunk keeps busy (software rendering, several programs), keeps
# that many of the run's job slots for it; LOCK names a resource no two of
# whose chunks run at the same time (programs that start several hosts or
# draw video in software would starve each other on a small machine).
set(TAVOLEN_TEST_CHUNK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TavolenTestChunks.cmake)
# What a sanitizer prints when it reports (memory error, leak, undefined
# behaviour, data race). A test judged by its output (PASS_REGULAR_EXPRESSION,
# which makes CTest ignore the exit status) fails on it too, and so does every
# chunk: a program that a test starts reports on the test's output, and a
# test that ends it with a signal never sees its exit status.
set(TAVOLEN_SANITIZER_REPORT "ERROR: [A-Za-z]+Sanitizer|WARNING: ThreadSanitizer|SUMMARY: [A-Za-z]+Sanitizer|runtime error: ")
# The fewest cases a chunk holds (a larger suite is a chunk of its own).
set(TAVOLEN_TEST_CHUNK_CASES 16 CACHE STRING "Fewest GoogleTest cases in one CTest chunk")
option(TAVOLEN_TEST_PCH "Precompile the headers that test sources share, once for all test executables" ${TAVOLEN_UNITY})
if(TAVOLEN_TEST_PCH)
  # The one precompiled header of the test executables. It is made by an
  # executable because a precompiled header must be compiled as position
  # independent executable code, as its users are.
  add_executable(tavolen_test_pch ${CMAKE_CURRENT_LIST_DIR}/TavolenTestPch.cpp)
  target_link_libraries(tavolen_test_pch PRIVATE GTest::gmock GTest::gtest GTest::gtest_main)
  target_compile_options(tavolen_test_pch PRIVATE -O0)
  target_precompile_headers(tavolen_test_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/TavolenTestPch.h)
endif()
function(tavolen_test target)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT;COST;PROCESSORS;LOCK" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
  # Test code is compiled for build speed, not run speed: test sources are
  # the bulk of the tree's compile time, and -O0 halves it.
  target_compile_options(${target} PRIVATE -O0)
  if(TAVOLEN_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${TAVOLEN_TEST_UNITY_BATCH})
  endif()
  if(TAVOLEN_TEST_PCH)
    target_precompile_headers(${target} REUSE_FROM tavolen_test_pch)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  if(NOT ARG_PROCESSORS)
    set(ARG_PROCESSORS 1)
  endif()
  set(chunks_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_chunks.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS "${chunks_file}"
    COMMAND "${CMAKE_COMMAND}"
      -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>"
      -D "TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
      -D "CTEST_FILE=${chunks_file}"
      -D "TEST_LABEL=${ARG_LABEL}"
      -D "TEST_TIMEOUT=${ARG_TIMEOUT}"
      -D "TEST_COST=${ARG_COST}"
      -D "TEST_PROCESSORS=${ARG_PROCESSORS}"
      -D "TEST_LOCK=${ARG_LOCK}"
      -D "TEST_FAIL_REGEX=${TAVOLEN_SANITIZER_REPORT}"
      -D "CHUNK_TESTS=${TAVOLEN_TEST_CHUNK_CASES}"
      -P "${TAVOLEN_TEST_CHUNK_SCRIPT}"
    VERBATIM)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  file(WRITE "${include_file}"
    "if(EXISTS [==[${chunks_file}]==])\n"
    "  include([==[${chunks_file}]==])\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
  # What another run of the same program must keep too (tests/dates).
  set_target_properties(${target} PROPERTIES
    TAVOLEN_TEST_LABEL "${ARG_LABEL}" TAVOLEN_TEST_PROCESSORS ${ARG_PROCESSORS} TAVOLEN_TEST_LOCK "${ARG_LOCK}")
endfunction()

