// The records of the internal bridge: what its callers pass in (identifier
// lists, rooms, streams, recordings, invitations) and what its callbacks
// hand back (results and failures). Plain values; each owns its fields.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A failure of a bridge request. The bridge fills seq (always 0), errCode
// and errTips; cmd and uin stay empty.
struct OMErrResp {
  std::string cmd;
  int32_t seq = 0;
  std::string uin;
  int32_t errCode = 0;
  std::string errTips;
};

inline OMErrResp omErrResp(int32_t code, std::string text) {
  OMErrResp e;
  e.errCode = code;
  e.errTips = std::move(text);
  return e;
}

struct OMCommandResp {
  std::string rspbody;
};

struct IMUserId {
  std::string uidtype;
  uint32_t userappid = 0;
  std::string userid;
  uint64_t tinyid = 0;
  uint64_t uin = 0;
};

struct OMUserIdResp {
  std::vector<IMUserId> userList;
};

using OMCommandSucc = std::function<void(const OMCommandResp&)>;
using OMUserIdSucc = std::function<void(const OMUserIdResp&)>;
using OMErrBlock = std::function<void(const OMErrResp&)>;
using OMDataSucc = std::function<void(const std::string& data)>;
using OMFailBlock = std::function<void(int32_t code, const std::string& err)>;
using OMVoidSucc = std::function<void()>;

// The lists the identifier conversions take: as the AV kit hands them
// over, elements of any kind; only `IMUserId` elements (identifier to tiny
// id) or integer elements (tiny id to identifier) are used.
using OMAnyList = std::vector<std::any>;

// --- multi-video streamer and recorder ----------------------------------

struct OMAVRoomInfo {
  uint32_t relationId = 0;  // the application's own room number
  uint32_t roomId = 0;      // the AV room
};

struct LVBChannelInfo {
  std::string channelName;
  std::string channelDescribe;
  std::string playerPassword;
};

// Rate flags: 1, 2 and 4 ask for the wire rates 0, 10 and 20.
struct AVStreamInfo {
  int64_t encodeType = 0;
  int64_t avSdkType = 0;
  std::optional<LVBChannelInfo> channelInfo;
  bool enableRecord = false;  // not sent
  bool enableWatermark = false;
  uint32_t watermarkId = 0;
  int64_t rateFlags = 0;
};

struct AVRecordInfo {
  std::optional<std::string> fileName;
  std::vector<std::string> tags;
  uint32_t classId = 0;
  int64_t avSdkType = 0;
  bool isTransCode = false;
  bool isScreenShot = false;
  bool isWaterMark = false;
};

struct AVLiveUrl {
  int64_t type = 0;
  std::string playUrl;
  int64_t rateType = 0;  // 1, 2 or 4 after the wire rate; 0 for another rate
};

struct AVStreamerResp {
  std::vector<AVLiveUrl> urls;
  uint64_t channelID = 0;
  uint32_t recordTaskId = 0;
};

// Nothing when the reply lists no play address.
using AVStreamerSucc = std::function<void(const std::optional<AVStreamerResp>&)>;
// Nothing when the reply lists no string.
using AVRecorderStopSucc = std::function<void(const std::optional<std::vector<std::string>>&)>;

// --- video invitations --------------------------------------------------

class AVInviteUserAbleItem {
 public:
  virtual ~AVInviteUserAbleItem() = default;
  std::string userAppId;
  std::string userOpenId;
  std::string userAcounttype;
};

class AVMultiInviteUser : public AVInviteUserAbleItem {};

class AVMultiInvitationReqAble {
 public:
  virtual ~AVMultiInvitationReqAble() = default;
  int32_t bussType = 0;
  int32_t authType = 0;
  uint32_t authId = 0;
  int32_t requestType = 0;
  uint32_t sdkAppId = 0;  // filled on receipt; the bridge sends its own
  int64_t roomId = 0;
  std::shared_ptr<AVInviteUserAbleItem> sender;  // filled on receipt; never sent
  // The invitees; the bridge sends each one's userOpenId.
  std::vector<std::shared_ptr<AVMultiInviteUser>> receivers;
  std::optional<std::string> reverseData;
};

class AVMultiInvitationReq : public AVMultiInvitationReqAble {};
