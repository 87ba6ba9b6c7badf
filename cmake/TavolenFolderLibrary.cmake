# tavolen_folder_library(<target> LIBS ...)
#
# The static library of one folder of the layout: every .cpp of the folder,
# the source tree as include root, linked to LIBS. A folder without sources
# yet makes no library.
function(tavolen_folder_library target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
endfunction()
