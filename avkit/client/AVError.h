// The result codes of the AV kit's context and public layers: the value a
// call returns at once (refused, or accepted with 0) and the value a
// completion reports later. 1 is the general failure, 1001 to 1008 are
// call-level refusals, 11xx concern the context, 12xx the room, 13xx
// devices, 14xx public endpoint objects and 10001 to 10010 outcomes of the
// room servers (see CAVResultConverter for the two server tables).
//
// The one definition of these numbers: the public headers of the kit take
// them from here.
#pragma once

inline constexpr int AV_OK = 0;
inline constexpr int AV_ERR_FAILED = 1;

inline constexpr int AV_ERR_REPEATED_OPERATION = 1001;
inline constexpr int AV_ERR_EXCLUSIVE_OPERATION = 1002;
inline constexpr int AV_ERR_HAS_IN_THE_STATE = 1003;
inline constexpr int AV_ERR_INVALID_ARGUMENT = 1004;
inline constexpr int AV_ERR_TIMEOUT = 1005;
inline constexpr int AV_ERR_NOT_IMPLEMENTED = 1006;
inline constexpr int AV_ERR_NOT_IN_MAIN_THREAD = 1007;
inline constexpr int AV_ERR_RESOURCE_IS_OCCUPIED = 1008;

inline constexpr int AV_ERR_CONTEXT_NOT_EXIST = 1101;

inline constexpr int AV_ERR_ROOM_NOT_EXIST = 1201;
inline constexpr int AV_ERR_ROOM_NOT_EXITED = 1202;

inline constexpr int AV_ERR_DEVICE_NOT_EXIST = 1301;

// A public endpoint object without its native endpoint, and a view request
// for a member that has neither camera nor screen video.
inline constexpr int AV_ERR_ENDPOINT_NOT_EXIST = 1401;
inline constexpr int AV_ERR_ENDPOINT_HAS_NO_VIDEO = 1402;

// Outcomes of the room servers. Only 10001 and 10003 have meanings beyond
// the two server tables that produce them.
inline constexpr int AV_ERR_SERVER_FAILED = 10001;
inline constexpr int AV_ERR_SERVER_10002 = 10002;
inline constexpr int AV_ERR_SERVER_NO_PERMISSION = 10003;
inline constexpr int AV_ERR_SERVER_10004 = 10004;
inline constexpr int AV_ERR_SERVER_10005 = 10005;
inline constexpr int AV_ERR_SERVER_10007 = 10007;
inline constexpr int AV_ERR_SERVER_10008 = 10008;
inline constexpr int AV_ERR_SERVER_10009 = 10009;
inline constexpr int AV_ERR_SERVER_10010 = 10010;
