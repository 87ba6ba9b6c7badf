# The interface layer's schemas of the service commands (conversion, relay,
# general, sharp and push copies, video-group operations, client status,
# push sound, quality report) and their hand-written helpers. Included at
# the end of this folder's CMakeLists.txt, after the interface copies of the
# heads and message bodies they import (vossa_pb).

tavolen_proto_library(vossa_pb_commands_schemas
  PROTOS
    changed_userid_to_tinyid.proto
    changed_tinyid_to_userid.proto
    changed_im_open_relay.proto
    changed_im_msg_general.proto
    changed_im_msg_sharp.proto
    changed_im_push_msg_push.proto
    changed_gv_comm_operate.proto
    svccmd_im_status_stat_background.proto
    svccmd_im_status_stat_foreground.proto
    svccmd_im_status_stat_settoken.proto
    svccmd_im_status_stat_getpushsound.proto
    svccmd_im_status_stat_setpushsound.proto
    im_quality_report.proto
  DEPS vossa_pb)

# Hand-written helpers (namespace vossa): token rearrangement, video-group
# heads, sub-requests and replies, the quality report.
file(GLOB VOSSA_PB_COMMAND_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/commands/*.cpp)
add_library(vossa_pb_commands STATIC ${VOSSA_PB_COMMAND_SOURCES})
target_include_directories(vossa_pb_commands PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vossa_pb_commands PUBLIC vossa_pb_commands_schemas imcore_pbgen_commands)
