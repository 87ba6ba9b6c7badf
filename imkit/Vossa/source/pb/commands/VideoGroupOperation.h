// VideoGroupOperation: heads, sub-requests and replies of the video-group
// operations with which a live class starts and stops stream pushing and
// recording (relayed as "openim.pbvideoinfo").
//
// The bridge puts the serialized head and body into its own request frame;
// this file fills them and reads the reply's head and body in the order of
// precedence: a part that does not parse, then the head's result, then the
// result of the sub-reply that the body command names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "changed_gv_comm_operate.pb.h"
#include "imkit/imcore/src/pbgen/CmdResult.h"

namespace vossa {

namespace gv = changed::im::groupvideo::commonoperate;

inline constexpr uint32_t kBodyCmdRecorder = 5;
inline constexpr uint32_t kBodyCmdStreamer = 6;
inline constexpr uint32_t kOperStart = 1;
inline constexpr uint32_t kOperStop = 2;
inline constexpr const char* kTextParsePackageFail = "parse response package fail";

// Rate flags of the bridge's callers: 1, 2 and 4 for rate types 0, 10, 20.
inline constexpr uint32_t kRateFlag0 = 0x1;
inline constexpr uint32_t kRateFlag10 = 0x2;
inline constexpr uint32_t kRateFlag20 = 0x4;

// The request head of all four operations: body command, the constants 7
// and 6 in fields 3 and 4, relation id, tiny id and SDK app id (the last
// two written also when 0).
gv::GVCommOprHead BuildVideoOprHead(uint32_t bodyCmd, uint32_t relationId, uint64_t tinyId,
                                    uint32_t sdkAppId);

struct StreamInfo {
  uint32_t encodeType = 0;
  uint32_t avSdkType = 0;
  std::string channelName;
  std::string channelDescribe;
  std::string playerPassword;
  uint32_t enableWatermark = 0;
  uint32_t watermarkId = 0;
  uint32_t rateFlags = 0;
};

struct RecordInfo {
  std::optional<std::string> fileName;
  std::vector<std::string> tags;
  uint32_t classId = 0;
  uint32_t isTransCode = 0;
  uint32_t isScreenShot = 0;
  uint32_t isWaterMark = 0;
  uint32_t avSdkType = 0;
};

// Rate types asked for by the flags, in the order 1, 2, 4.
std::vector<gv::RateType> RateTypesFromFlags(uint32_t rateFlags);
// The rate flag of a play URL; an absent rate type reads as 0, flag 1.
uint32_t RateFlagFromType(gv::RateType type);
// The rate flag of a play URL as read: 0 for a rate outside the enum.
uint32_t RateFlagOfUrl(const gv::LiveUrl& url);

gv::ReqBody BuildStreamerStartBody(const StreamInfo& info);
gv::ReqBody BuildStreamerStopBody(const std::vector<uint64_t>& channelIds);
gv::ReqBody BuildRecorderStartBody(const RecordInfo& info);
gv::ReqBody BuildRecorderStopBody();

// Parses the reply's head and body (their bytes out of the bridge's reply
// frame) and applies the precedence: 6001 "parse response package fail" for
// a part that does not parse, the head's result and text, then the named
// sub-reply's result and text. An absent sub-reply reads as success.
// The result and text of the sub-reply that the body command names;
// success for another command.
imcore::CmdResult SubReplyResult(const gv::RspBody& rsp, uint32_t bodyCmd);
imcore::CmdResult ReadVideoOprReply(std::string_view head, std::string_view body, uint32_t bodyCmd,
                                    gv::RspBody* rsp);

struct LiveUrl {
  uint32_t type = 0;
  std::string playUrl;
  uint32_t rateFlag = 0;
};

struct StreamerResult {
  std::vector<LiveUrl> urls;
  uint64_t channelId = 0;
  uint32_t recordTaskId = 0;
};

// What a successful start of stream pushing hands its caller: nothing when
// the reply carries no play URL.
std::optional<StreamerResult> StreamerStartResult(const gv::SubRsp_0x6& rsp);
// What a successful stop of recording hands its caller: nothing when the
// reply carries no string.
std::optional<std::vector<std::string>> RecorderStopResult(const gv::SubRsp_0x5& rsp);

}  // namespace vossa
