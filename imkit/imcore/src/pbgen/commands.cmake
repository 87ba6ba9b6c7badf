# Service commands, group commands, relation commands, oidb bodies, roaming
# and recent contacts of the IM protocol, and their hand-written helpers.
# Included at the end of this folder's CMakeLists.txt, after the heads and
# message bodies they import (imcore_pbgen). Three schema libraries so that
# they compile side by side.

tavolen_proto_library(imcore_pbgen_cmd_msg
  PROTOS
    svccmd_im_msg_msg_send.proto
    svccmd_im_msg_msg_sync.proto
    svccmd_im_msg_msg_remove.proto
    svccmd_im_msg_msg_report.proto
    svccmd_im_msg_general.proto
    svccmd_group_open_svc_group_msg_send.proto
    svccmd_group_open_svc_group_msg_get.proto
    svccmd_group_open_svc_group_msg_report.proto
    svccmd_group_open_long_polling_svc_get_msg.proto
    svccmd_im_push_msg_push.proto
    svccmd_im_open_userid_to_tinyid.proto
    svccmd_im_open_tinyid_to_userid.proto
    ssolist_win.proto
    im_oidb.proto
    c2c_ramble_if.proto
    CirrelRecentcontactGet.proto
    CirrelRecentcontactDelete.proto
  DEPS imcore_pbgen)

tavolen_proto_library(imcore_pbgen_cmd_group
  PROTOS
    group_open_app_defined_data.proto
    svccmd_group_open_svc_create_group.proto
    svccmd_group_open_svc_destroy_group.proto
    svccmd_group_open_svc_change_group_owner.proto
    svccmd_group_open_svc_quit_group.proto
    svccmd_group_open_svc_modify_group_base_info.proto
    svccmd_group_open_svc_modify_group_member_info.proto
    svccmd_group_open_svc_apply_join_group.proto
    svccmd_group_open_svc_invite_join_group_member.proto
    svccmd_group_open_svc_handle_apply_join_group_request.proto
    svccmd_group_open_svc_handle_invite_join_group_request.proto
    svccmd_group_open_svc_delete_group_member.proto
    svccmd_group_open_svc_get_group_info.proto
    svccmd_group_open_svc_get_group_list.proto
    svccmd_group_open_svc_get_group_public_info.proto
    svccmd_group_open_svc_get_pendency.proto
    svccmd_group_open_svc_report_pendency.proto
  DEPS imcore_pbgen)

file(GLOB IMCORE_PBGEN_RELATION_PROTOS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
  CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/CirrelProfile*.proto
  ${CMAKE_CURRENT_SOURCE_DIR}/CirrelSns*.proto)
tavolen_proto_library(imcore_pbgen_cmd_relation
  PROTOS ${IMCORE_PBGEN_RELATION_PROTOS})

# Hand-written helpers (namespace imcore): roaming packet, server-list
# package, group selection records, app-defined data, reply readers.
file(GLOB IMCORE_PBGEN_COMMAND_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/commands/*.cpp)
add_library(imcore_pbgen_commands STATIC ${IMCORE_PBGEN_COMMAND_SOURCES})
target_include_directories(imcore_pbgen_commands PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(imcore_pbgen_commands
  PUBLIC imcore_pbgen_cmd_msg imcore_pbgen_cmd_group imcore_pbgen_cmd_relation platform
  PRIVATE Tavolen::uv)
