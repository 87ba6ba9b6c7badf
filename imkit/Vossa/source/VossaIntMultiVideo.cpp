// The bridge's streamer and recorder commands of a live room: a
// multi-video packet relayed as "pbvideoinfo", its reply read back into
// the caller's result.
#include "commands/VideoGroupOperation.h"
#include "imkit/Vossa/source/AVGroupInfoReqs.h"
#include "imkit/Vossa/source/OMCustomLogger.h"
#include "imkit/Vossa/source/VossaInt.h"

using namespace vossabridge;

namespace {

namespace gv = changed::im::groupvideo::commonoperate;

// The texts of one operation's log lines.
struct OperationWords {
  const char* relayFail;  // "... fail : code|%d errTips|%@"
  const char* relaySucc;
  const char* parseError;
  const char* subFail;  // "... failed code|%d errTips|%@"
  const char* succ;
};

constexpr OperationWords kStreamerStart{
    "response request voideo streamer start fail : code|%d errTips|%s",
    "response request video streamer start succ",
    "response request video streamer start : parse error",
    "request video streamer start failed code|%d errTips|%s", "request video streamer start succ"};
constexpr OperationWords kStreamerStop{
    "response request voideo streamer stop fail : code|%d errTips|%s",
    "response request video streamer stop succ",
    "response request video streamer stop : parse error",
    "request video streamer stop failed code|%d errTips|%s", "request video streamer stop succ"};
constexpr OperationWords kRecorderStart{
    "response request voideo recorder start fail : code|%d errTips|%s",
    "response request video recorder start succ",
    "response request video recorder start : parse error",
    "request video recorder start failed code|%d errTips|%s", "request video recorder start succ"};
constexpr OperationWords kRecorderStop{
    "response request voideo recorder stop fail : code|%d errTips|%s",
    "response request video recorder stop succ",
    "response request video recorder stop : parse error",
    "request video recorder stop failed code|%d errTips|%s", "request video recorder stop succ"};

// Sends the packet of one operation and reads its reply; `done` gets the
// sub-reply body once every check has passed.
int32_t sendOperation(const OMAVRoomInfo& room, uint32_t bodyCmd, uint16_t subCmd,
                      const AVGroupInfoReqs::ReqBody& body, const OperationWords& words,
                      OMFailBlock errBlock,
                      std::function<void(const AVGroupInfoReqs::RspBody&)> done) {
  AVGroupInfoReqs reqs;
  AVGroupInfoReqs::Head head;
  reqs.buildMultiVideoCommOprHead(head, room, bodyCmd);
  auto packet = reqs.buildMultiVideoReq(body, head, AVGroupInfoReqs::kSignature, subCmd, room);
  if (!packet) {
    if (errBlock) errBlock(kErrAllocate, kTextAllocate);
    return kErrAllocate;
  }
  VossaInt::sharedInstance().requestMultiVideoInfo(
      *packet,
      [bodyCmd, &words, errBlock, done](const OMCommandResp& resp) {
        VOSSA_LOGI("%s", words.relaySucc);
        AVGroupInfoReqs::RspBody rsp;
        uint32_t code = 0;
        std::string err;
        if (!AVGroupInfoReqs().parseMultiVideoRsp(resp.rspbody, rsp, code, err)) {
          VOSSA_LOGI("%s", words.parseError);
          if (errBlock) errBlock(kErrParse, kTextParse);
          return;
        }
        if (code != 0) {
          if (errBlock) errBlock(static_cast<int32_t>(code), err);
          return;
        }
        const imcore::CmdResult sub = vossa::SubReplyResult(rsp, bodyCmd);
        if (!sub.ok()) {
          VOSSA_LOGI(words.subFail, static_cast<int>(sub.code), sub.text.c_str());
          if (errBlock) errBlock(static_cast<int32_t>(sub.code), sub.text);
          return;
        }
        VOSSA_LOGI("%s", words.succ);
        done(rsp);
      },
      [&words, errBlock](const OMErrResp& e) {
        VOSSA_LOGI(words.relayFail, e.errCode, e.errTips.c_str());
        if (errBlock) errBlock(e.errCode, e.errTips);
      });
  return 0;
}

}  // namespace

int32_t VossaInt::requestMultiVideoStreamerStart(const OMAVRoomInfo& room,
                                                 const AVStreamInfo* stream,
                                                 AVStreamerSucc okBlock, OMFailBlock errBlock) {
  AVGroupInfoReqs::ReqBody body;
  AVGroupInfoReqs().buildMultiVideoStreamerReqBody(body, vossa::kOperStart, room, stream, nullptr);
  return sendOperation(room, vossa::kBodyCmdStreamer, AVGroupInfoReqs::kSubCmdStreamer, body,
                       kStreamerStart, std::move(errBlock),
                       [okBlock](const AVGroupInfoReqs::RspBody& rsp) {
                         if (!okBlock) return;
                         const auto result = vossa::StreamerStartResult(rsp.msg_sub_rsp_0x6());
                         if (!result) {
                           okBlock(std::nullopt);
                           return;
                         }
                         AVStreamerResp resp;
                         for (const vossa::LiveUrl& url : result->urls) {
                           resp.urls.push_back({url.type, url.playUrl, url.rateFlag});
                         }
                         resp.channelID = result->channelId;
                         resp.recordTaskId = result->recordTaskId;
                         okBlock(resp);
                       });
}

int32_t VossaInt::requestMultiVideoStreamerStop(const OMAVRoomInfo& room,
                                                const std::vector<uint64_t>& channelIDs,
                                                OMVoidSucc okBlock, OMFailBlock errBlock) {
  AVGroupInfoReqs::ReqBody body;
  AVGroupInfoReqs().buildMultiVideoStreamerReqBody(body, vossa::kOperStop, room, nullptr,
                                                   &channelIDs);
  return sendOperation(room, vossa::kBodyCmdStreamer, AVGroupInfoReqs::kSubCmdStreamer, body,
                       kStreamerStop, std::move(errBlock),
                       [okBlock](const AVGroupInfoReqs::RspBody&) {
                         if (okBlock) okBlock();
                       });
}

int32_t VossaInt::requestMultiVideoRecorderStart(const OMAVRoomInfo& room,
                                                 const AVRecordInfo* record, OMVoidSucc okBlock,
                                                 OMFailBlock errBlock) {
  AVGroupInfoReqs::ReqBody body;
  AVGroupInfoReqs().buildMultiRecorderReqBody(body, vossa::kOperStart, room, record);
  return sendOperation(room, vossa::kBodyCmdRecorder, AVGroupInfoReqs::kSubCmdRecorder, body,
                       kRecorderStart, std::move(errBlock),
                       [okBlock](const AVGroupInfoReqs::RspBody&) {
                         if (okBlock) okBlock();
                       });
}

int32_t VossaInt::requestMultiVideoRecorderStop(const OMAVRoomInfo& room,
                                                AVRecorderStopSucc okBlock, OMFailBlock errBlock) {
  AVGroupInfoReqs::ReqBody body;
  AVGroupInfoReqs().buildMultiRecorderReqBody(body, vossa::kOperStop, room, nullptr);
  return sendOperation(room, vossa::kBodyCmdRecorder, AVGroupInfoReqs::kSubCmdRecorder, body,
                       kRecorderStop, std::move(errBlock),
                       [okBlock](const AVGroupInfoReqs::RspBody& rsp) {
                         if (okBlock) okBlock(vossa::RecorderStopResult(rsp.msg_sub_rsp_0x5()));
                       });
}
