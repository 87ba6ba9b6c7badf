# tavolen_proto_library(<target> PROTOS a.proto b.proto ... [FULL]
#                       [IMPORT_DIRS dir ...] [DEPS target ...])
#
# Compiles .proto schemas with protoc at build time into a static library.
# Generated sources land in the build tree (never committed), mirroring the
# schema's path relative to the folder that declares the library, so that
# `#include "<name>.pb.h"` works for users of the target. Lite runtime by
# default; FULL links the full runtime for schemas that need descriptors.
function(tavolen_proto_library target)
  cmake_parse_arguments(ARG "FULL" "" "PROTOS;IMPORT_DIRS;DEPS" ${ARGN})
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/pb)
  file(MAKE_DIRECTORY ${out_dir})
  set(import_args -I${CMAKE_CURRENT_SOURCE_DIR})
  foreach(dir IN LISTS ARG_IMPORT_DIRS)
    list(APPEND import_args -I${dir})
  endforeach()
  set(srcs)
  set(hdrs)
  foreach(proto IN LISTS ARG_PROTOS)
    get_filename_component(abs ${proto} ABSOLUTE)
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${abs})
    string(REGEX REPLACE "\\.proto$" "" stem ${rel})
    set(cc ${out_dir}/${stem}.pb.cc)
    set(h ${out_dir}/${stem}.pb.h)
    add_custom_command(
      OUTPUT ${cc} ${h}
      COMMAND protobuf::protoc ${import_args} --cpp_out=${out_dir} ${abs}
      DEPENDS ${abs} protobuf::protoc
      COMMENT "protoc ${rel}"
      VERBATIM)
    list(APPEND srcs ${cc})
    list(APPEND hdrs ${h})
  endforeach()
  add_library(${target} STATIC ${srcs} ${hdrs})
  target_include_directories(${target} PUBLIC ${out_dir})
  # Generated code is not ours to keep warning-free. It is compiled at -O0,
  # like the tests: that takes about a third of the time of -O1, and parsing
  # the few small messages the system exchanges is not where time goes.
  target_compile_options(${target} PRIVATE -w -O0)
  if(ARG_FULL)
    # Full-runtime code keeps its reflection tables in file-scope statics of
    # one name in every file, so those files cannot share a unity batch.
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    target_link_libraries(${target} PUBLIC Tavolen::protobuf)
  else()
    target_link_libraries(${target} PUBLIC Tavolen::protobuf_lite)
  endif()
  if(ARG_DEPS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  endif()
endfunction()
