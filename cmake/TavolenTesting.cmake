# tavolen_test(<target> LABEL <label> SOURCES ... LIBS ...)
#
# One GoogleTest executable per library, registered with CTest test by test
# (gtest_discover_tests) under the subsystem-area label, so that `ctest -L`
# selects an area and a parallel run spreads the cases over the cores.
include(GoogleTest)
function(tavolen_test target)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
  # Test code is compiled for build speed, not run speed: test sources are
  # the bulk of the tree's compile time, and -O0 halves it.
  target_compile_options(${target} PRIVATE -O0)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  gtest_discover_tests(${target}
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT}
    DISCOVERY_TIMEOUT 60)
endfunction()
