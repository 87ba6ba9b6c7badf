// VossaInt: the IM kit's internal bridge, through which the AV kit and the
// live rooms reach the IM service without entering the IM core: identifier
// and tiny-id conversions, relayed "openim." commands, raw and sharp
// requests, the multi-video streamer and recorder commands, video
// invitations and pushed video messages, quality reports with their local
// store, and the crash-report tags of the AV kit.
//
// Every request is one message behind a 4-byte big-endian length that
// counts itself, sent through ZELInnerRequest for the shared manager's
// user; every callback runs on the main thread. Operations are called on
// the main thread (the resends of stored reports start on
// "ZELInnerThread"). Process-wide; lives as long as the process.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "imkit/Vossa/source/VossaIntRecords.h"
#include "imkit/imcore/src/pbgen/CmdResult.h"

// The crash-report configuration key of the AV kit's version.
inline constexpr const char* kAvSdkVersionKey = "AV_SDK_VER";

namespace vossabridge {
inline constexpr const char* kCmdUserIdToTinyId = "openim.pbuseridtotinyid";
inline constexpr const char* kCmdTinyIdToUserId = "openim.pbtinyidtouserid";
inline constexpr const char* kRelayPrefix = "openim.";
inline constexpr const char* kRelayVideoApp = "pbvideoapp";
inline constexpr const char* kRelayVideoInfo = "pbvideoinfo";
inline constexpr const char* kCmdSharp = "im_open_msg.sharp";
inline constexpr const char* kCmdVideoInvitation = "openim.videoinvitaion";
inline constexpr const char* kCmdQualityReport = "AVQualityReportSvc.C2S";
inline constexpr const char* kCmdMultiVideoConfig = "RuzurERAre.rarizar";

inline constexpr int32_t kErrParse = static_cast<int32_t>(imcore::kCmdReplyParseFailed);
inline constexpr const char* kTextParse = "parse response package fail";
inline constexpr int32_t kErrRawEmpty = 7000;
inline constexpr const char* kTextRawEmpty = "Unkown Failed";
inline constexpr const char* kTextNoData = "data is nil";
inline constexpr int32_t kErrAllocate = 1;
inline constexpr const char* kTextAllocate = "allocate req buffer failed";

inline constexpr uint32_t kSharpMsgType = 561;
// The message type of the video pushes the bridge receives.
inline constexpr uint32_t kSharpPushMsgType = 734;
inline constexpr int32_t kInvitationTimeout = 5;
inline constexpr int kResendBatch = 10;
// The speed test's sub-commands in the long-connection head: the plan
// request and the result report; and the probes' command.
inline constexpr int16_t kSpeedSubCmdPlan = 208;
inline constexpr int16_t kSpeedSubCmdReport = 210;
inline constexpr int16_t kSpeedProbeCmd = 469;

// What the log lines print for a listener: where it is kept, 0 when unset.
template <class Listener>
unsigned listenerId(const Listener& listener) {
  return listener ? static_cast<unsigned>(reinterpret_cast<uintptr_t>(&listener)) : 0u;
}
}  // namespace vossabridge

class ZELAVTestSpeedResp_PKG;

class VossaInt {
 public:
  static VossaInt& sharedInstance();

  // The shared manager's signed-in user, 0 when none.
  uint64_t getTinyId() const;
  uint32_t getSdkAppId() const;
  void setReqTimeout(int32_t seconds) { reqtimeout_ = seconds; }

  // Sending operations answer 0 when handed to the transport and -1 when
  // the message could not be serialised (no callback then).
  int32_t userIdToTinyId(const OMAnyList& users, OMUserIdSucc okBlock, OMErrBlock errBlock);
  int32_t tinyIdToUserId(const OMAnyList& tinyIds, OMUserIdSucc okBlock, OMErrBlock errBlock);
  int32_t requestOpenImRelay(const std::string& name, const std::string& req,
                             OMCommandSucc okBlock, OMErrBlock errBlock);
  int32_t requestMultiVideoApp(const std::string& req, OMCommandSucc okBlock, OMErrBlock errBlock);
  int32_t requestMultiVideoInfo(const std::string& req, OMCommandSucc okBlock,
                                OMErrBlock errBlock);
  // The body behind its length under any command; always 0. Success gets
  // the reply less its first 4 bytes.
  int32_t request(const std::string& cmd, const std::string& body, OMDataSucc succ,
                  OMFailBlock fail);
  // The okBlock runs once, at hand-over, with an empty body; the reply goes
  // to the reply listener and a transport failure to the errBlock.
  int32_t requestSharpSvr(uint64_t tinyId, const std::string& req, OMCommandSucc okBlock,
                          OMErrBlock errBlock);
  int32_t responseSharpSvr(uint64_t tinyId, const std::string& req, OMCommandSucc okBlock,
                           OMErrBlock errBlock);
  int32_t setSharpSvrPushListener(OMCommandSucc succ, OMErrBlock err);
  int32_t setSharpSvrRspListener(OMCommandSucc succ, OMErrBlock err);

  // Streamer and recorder of a live room ("openim.pbvideoinfo"): 0 when
  // handed to the relay, 1 when the packet could not be made.
  int32_t requestMultiVideoStreamerStart(const OMAVRoomInfo& room, const AVStreamInfo* stream,
                                         AVStreamerSucc okBlock, OMFailBlock errBlock);
  int32_t requestMultiVideoStreamerStop(const OMAVRoomInfo& room,
                                        const std::vector<uint64_t>& channelIDs,
                                        OMVoidSucc okBlock, OMFailBlock errBlock);
  int32_t requestMultiVideoRecorderStart(const OMAVRoomInfo& room, const AVRecordInfo* record,
                                         OMVoidSucc okBlock, OMFailBlock errBlock);
  int32_t requestMultiVideoRecorderStop(const OMAVRoomInfo& room, AVRecorderStopSucc okBlock,
                                        OMFailBlock errBlock);

  // Video invitations: 0 sent (or no request given), 1 nobody signed in or
  // the user lacks an account type or identifier, -1 not serialisable.
  int32_t requestVideoInvitation(const AVMultiInvitationReqAble* req, OMCommandSucc okBlock,
                                 OMErrBlock errBlock);
  int32_t requestVideoInvitation(int32_t bussType, int32_t authType, uint32_t authid,
                                 int32_t requestType, const std::vector<std::string>& receivers,
                                 int64_t roomid, const std::optional<std::string>& bytesBuffer,
                                 OMCommandSucc okBlock, OMErrBlock errBlock);
  // A pushed sharp message's content, for the push listener; any thread.
  void doIMPush(const std::string& data);

  // Quality reports: 0 handed over or refused for missing data, -1 not
  // serialisable. A report the transport could not deliver is stored and
  // sent again after the next answered report.
  int32_t requestQualityReport(const std::string& data, uint32_t type, OMVoidSucc succ,
                               OMFailBlock fail);
  void storeReport(const std::string& data);
  void uploadLocalReports();

  // The network speed test's plan request and result report, relayed as
  // "pbvideoinfo"; the report first runs the statistics of every machine
  // of the plan (none: a report without items), so no other thread may
  // change the plan's probe records meanwhile. 0 handed over, -1 not built.
  int32_t requestMeasureSpeedWith(int16_t bussType, int16_t authType, OMCommandSucc succ,
                                  OMErrBlock fail);
  int32_t reportMeasureSpeedResult(const std::shared_ptr<ZELAVTestSpeedResp_PKG>& plan,
                                   int16_t bussType, int16_t authType, OMCommandSucc succ,
                                   OMErrBlock fail);

  // Crash-report tags.
  void setFennixComponentIdentifier(const std::string& identifier, const std::string& version);
  void setAvSDKVersion(const std::string& version);
  void logFennix(int level, const std::string& tag, const std::string& text);

  // Forgets listeners, the time-out and the resends on their way.
  void resetForTesting();

 private:
  VossaInt() = default;
  void onSharpReply(const std::string& cmd, const std::string& data);

  int32_t reqtimeout_ = 0;
  // The push listener is read on the transport's delivery thread.
  std::mutex pushMutex_;
  OMCommandSucc pushSucc_;
  OMErrBlock pushErr_;
  OMCommandSucc rspSucc_;
  OMErrBlock rspErr_;
  // Stored reports whose resend has not been answered or failed yet.
  std::mutex resendMutex_;
  std::set<int64_t> resending_;
};
