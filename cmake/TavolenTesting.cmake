# tavolen_test(<target> LABEL <label> [TIMEOUT <s>] [RESOURCE_LOCK <name>] SOURCES ... LIBS ...)
#
# One GoogleTest executable per library, registered with CTest test by test
# (gtest_discover_tests) under the subsystem-area label, so that `ctest -L`
# selects an area and a parallel run spreads the cases over the cores.
# RESOURCE_LOCK makes its tests take turns with every other test of that
# lock (tests that bind the local server set's fixed ports).
include(GoogleTest)
function(tavolen_test target)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT;RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
  # Test code is compiled for build speed, not run speed: test sources are
  # the bulk of the tree's compile time, and -O0 halves it.
  target_compile_options(${target} PRIVATE -O0)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(lock)
  if(ARG_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${target}
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} ${lock}
    DISCOVERY_TIMEOUT 60)
endfunction()

# What a sanitizer prints when it reports (memory error, leak, undefined
# behaviour). A test judged by its output (PASS_REGULAR_EXPRESSION, which
# makes CTest ignore the exit status) fails on it too.
set(TAVOLEN_SANITIZER_REPORT "ERROR: [A-Za-z]+Sanitizer|SUMMARY: [A-Za-z]+Sanitizer|runtime error: ")
