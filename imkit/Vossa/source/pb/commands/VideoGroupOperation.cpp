/*
 * Builds the head and body of the stream and recording operations and interprets what comes back.
 * A caller pairs one head with one body, and the head's body command has to match the sub-request:
 * 6 for the stream bodies, 5 for the recorder bodies, which nothing here checks. The reply goes
 * through ReadVideoOprReply first, and once that reports success the result functions extract the
 * payload from the matching sub-reply. No state is kept between calls.
 */
#include "commands/VideoGroupOperation.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

namespace vossa {

gv::GVCommOprHead BuildVideoOprHead(uint32_t bodyCmd, uint32_t relationId, uint64_t tinyId,
                                    uint32_t sdkAppId) {
  gv::GVCommOprHead head;
  head.set_uint32_body_cmd(bodyCmd);
  head.set_uint32_tag3(7);
  head.set_uint32_tag4(6);
  head.set_uint32_relation_id(relationId);
  head.set_uint64_tiny_id(tinyId);
  head.set_uint32_sdk_app_id(sdkAppId);
  return head;
}

std::vector<gv::RateType> RateTypesFromFlags(uint32_t rateFlags) {
  std::vector<gv::RateType> out;
  // Each bit is tested on its own and unknown bits are ignored: flags 5 give Rate0 and Rate20, and
  // flags 0 give an empty list.
  if (rateFlags & kRateFlag0) out.push_back(gv::RateType_Rate0);
  if (rateFlags & kRateFlag10) out.push_back(gv::RateType_Rate10);
  if (rateFlags & kRateFlag20) out.push_back(gv::RateType_Rate20);
  return out;
}

uint32_t RateFlagFromType(gv::RateType type) {
  switch (type) {
    case gv::RateType_Rate10: return kRateFlag10;
    case gv::RateType_Rate20: return kRateFlag20;
    case gv::RateType_Rate0: break;
  }
  // Rate0 and a value that matches no case both end here, so this function never returns 0.
  return kRateFlag0;
}

uint32_t RateFlagOfUrl(const gv::LiveUrl& url) {
  // The has-check is false both when the rate was not sent and when its value is not in the enum.
  // Only the unknown fields tell the two apart.
  if (!url.has_rate_type()) {
    // A rate outside the enum is kept among the unknown fields.
    namespace wire = google::protobuf::internal;
    // The lite runtime keeps unknown fields as raw serialized bytes, so they have to be walked tag
    // by tag.
    const std::string& unknown = url.unknown_fields();
    google::protobuf::io::CodedInputStream in(reinterpret_cast<const uint8_t*>(unknown.data()),
                                              static_cast<int>(unknown.size()));
    // ReadTag returns 0 at the end of the input, which ends the loop.
    while (const uint32_t tag = in.ReadTag()) {
      if (wire::WireFormatLite::GetTagFieldNumber(tag) == 3) return 0;
      // The value has to be skipped to reach the next tag. If it is malformed, the walk stops and
      // the rate is treated as absent.
      if (!wire::WireFormatLite::SkipField(&in, tag)) break;
    }
  }
  return RateFlagFromType(url.rate_type());
}

gv::ReqBody BuildStreamerStartBody(const StreamInfo& info) {
  gv::ReqBody body;
  auto* sub = body.mutable_msg_sub_req_0x6();
  sub->set_uint32_oper(kOperStart);
  sub->set_uint32_encode_type(info.encodeType);
  sub->set_uint32_av_sdk_type(info.avSdkType);
  // Empty strings are left out of the request, while the numeric fields are written even when they
  // are 0.
  if (!info.channelName.empty()) sub->set_str_channel_name(info.channelName);
  if (!info.channelDescribe.empty()) sub->set_str_channel_describe(info.channelDescribe);
  if (!info.playerPassword.empty()) sub->set_str_player_password(info.playerPassword);
  sub->set_uint32_enable_watermark(info.enableWatermark);
  sub->set_uint32_watermark_id(info.watermarkId);
  // Flags 6 add Rate10 and then Rate20; flags 0 add no rate type.
  for (gv::RateType t : RateTypesFromFlags(info.rateFlags)) sub->add_rpt_enum_rate_type(t);
  return body;
}

gv::ReqBody BuildStreamerStopBody(const std::vector<uint64_t>& channelIds) {
  gv::ReqBody body;
  auto* sub = body.mutable_msg_sub_req_0x6();
  sub->set_uint32_oper(kOperStop);
  // Ids keep the caller's order and duplicates; an empty list sends a stop that names no channel.
  for (uint64_t id : channelIds) sub->add_rpt_uint64_channel_id(id);
  sub->set_uint32_enable_watermark(0);
  sub->set_uint32_watermark_id(0);
  return body;
}

gv::ReqBody BuildRecorderStartBody(const RecordInfo& info) {
  gv::ReqBody body;
  auto* sub = body.mutable_msg_sub_req_0x5();
  sub->set_uint32_oper(kOperStart);
  // Unlike the stream's strings, a file name that is set but empty is still sent.
  if (info.fileName) sub->set_str_file_name(*info.fileName);
  for (const auto& tag : info.tags) sub->add_rpt_str_tags(tag);
  sub->set_uint32_class_id(info.classId);
  sub->set_uint32_is_trans_code(info.isTransCode);
  sub->set_uint32_is_screen_shot(info.isScreenShot);
  sub->set_uint32_is_water_mark(info.isWaterMark);
  sub->set_uint32_av_sdk_type(info.avSdkType);
  return body;
}

gv::ReqBody BuildRecorderStopBody() {
  gv::ReqBody body;
  body.mutable_msg_sub_req_0x5()->set_uint32_oper(kOperStop);
  return body;
}

imcore::CmdResult ReadVideoOprReply(std::string_view head, std::string_view body, uint32_t bodyCmd,
                                    gv::RspBody* rsp) {
  gv::GVCommOprHead h;
  // Both parts are parsed before any result is looked at, so an unreadable body yields the parse
  // failure even when the head carries an error. If the head fails, the body is not parsed and rsp
  // stays untouched.
  if (!h.ParseFromArray(head.data(), static_cast<int>(head.size())) ||
      !rsp->ParseFromArray(body.data(), static_cast<int>(body.size()))) {
    return {imcore::kCmdReplyParseFailed, kTextParsePackageFail};
  }
  // By this point rsp is already filled, so its content alone does not mean success; the returned
  // result has to be checked.
  if (h.uint32_result() != 0) return {h.uint32_result(), h.str_err_msg()};
  return SubReplyResult(*rsp, bodyCmd);
}

imcore::CmdResult SubReplyResult(const gv::RspBody& rsp, uint32_t bodyCmd) {
  if (bodyCmd == kBodyCmdStreamer) {
    // For an absent sub-reply the accessor returns the default instance, whose result is taken as
    // 0.
    const auto& sub = rsp.msg_sub_rsp_0x6();
    if (sub.uint32_result() != 0) return {sub.uint32_result(), sub.str_err_msg()};
  } else if (bodyCmd == kBodyCmdRecorder) {
    const auto& sub = rsp.msg_sub_rsp_0x5();
    if (sub.uint32_result() != 0) return {sub.uint32_result(), sub.str_err_msg()};
  }
  return {};
}

std::optional<StreamerResult> StreamerStartResult(const gv::SubRsp_0x6& rsp) {
  // Without a play URL the channel id and the record task id are not handed out either.
  if (rsp.rpt_msg_live_url_size() == 0) return std::nullopt;
  StreamerResult result;
  for (const auto& url : rsp.rpt_msg_live_url()) {
    result.urls.push_back({url.uint32_type(), url.str_play_url(), RateFlagOfUrl(url)});
  }
  result.channelId = rsp.uint64_channel_id();
  result.recordTaskId = rsp.uint32_record_task_id();
  return result;
}

std::optional<std::vector<std::string>> RecorderStopResult(const gv::SubRsp_0x5& rsp) {
  if (rsp.rpt_str_record_result_size() == 0) return std::nullopt;
  return std::vector<std::string>(rsp.rpt_str_record_result().begin(), rsp.rpt_str_record_result().end());
}

}  // namespace vossa
