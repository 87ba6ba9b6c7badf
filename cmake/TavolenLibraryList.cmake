# tavolen_write_library_list(<file>)
#
# Writes every library target the build defines, one "target<TAB>folder" line
# each (the folder of its CMakeLists.txt, relative to the source tree), at
# generation time. tests/docs checks the map of the libraries against it, so
# the list comes from the build itself and never from a hand-kept copy. Call
# it once, after every folder has been added.
function(tavolen_collect_libraries dir out)
  set(lines "")
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT|INTERFACE)_LIBRARY$")
      get_target_property(source_dir ${target} SOURCE_DIR)
      file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${source_dir}")
      string(APPEND lines "${target}\t${folder}\n")
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    tavolen_collect_libraries("${subdir}" sub_lines)
    string(APPEND lines "${sub_lines}")
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

function(tavolen_write_library_list file)
  tavolen_collect_libraries("${CMAKE_SOURCE_DIR}" lines)
  file(GENERATE OUTPUT "${file}" CONTENT "${lines}")
endfunction()
