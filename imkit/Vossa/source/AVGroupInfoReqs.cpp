#include "imkit/Vossa/source/AVGroupInfoReqs.h"

#include <limits>

#include "commands/VideoGroupOperation.h"
#include "imkit/Vossa/source/PacketBytes.h"
#include "imkit/Vossa/source/VossaInt.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "platform/Crypto.h"

namespace {

using vossabytes::putBE;
using vossabytes::Reader;

}  // namespace

void AVGroupInfoReqs::buildMultiVideoStreamerReqBody(ReqBody& body, uint32_t oper,
                                                     const OMAVRoomInfo&,
                                                     const AVStreamInfo* stream,
                                                     const std::vector<uint64_t>* channels) {
  if (stream) {
    vossa::StreamInfo info;
    info.encodeType = static_cast<uint32_t>(stream->encodeType);
    info.avSdkType = static_cast<uint32_t>(stream->avSdkType);
    if (stream->channelInfo) {
      info.channelName = stream->channelInfo->channelName;
      info.channelDescribe = stream->channelInfo->channelDescribe;
      info.playerPassword = stream->channelInfo->playerPassword;
    }
    info.enableWatermark = stream->enableWatermark ? 1 : 0;
    info.watermarkId = stream->watermarkId;
    info.rateFlags = static_cast<uint32_t>(stream->rateFlags);
    body = vossa::BuildStreamerStartBody(info);
    if (channels) {
      for (uint64_t id : *channels) body.mutable_msg_sub_req_0x6()->add_rpt_uint64_channel_id(id);
    }
  } else {
    // Without a stream only the operation, the watermark pair (0, 0) and
    // the channels travel.
    body = vossa::BuildStreamerStopBody(channels ? *channels : std::vector<uint64_t>{});
  }
  body.mutable_msg_sub_req_0x6()->set_uint32_oper(oper);
}

void AVGroupInfoReqs::buildMultiRecorderReqBody(ReqBody& body, uint32_t oper, const OMAVRoomInfo&,
                                                const AVRecordInfo* record) {
  if (record) {
    vossa::RecordInfo info;
    info.fileName = record->fileName;
    info.tags = record->tags;
    info.classId = record->classId;
    info.avSdkType = static_cast<uint32_t>(record->avSdkType);
    info.isTransCode = record->isTransCode ? 1 : 0;
    info.isScreenShot = record->isScreenShot ? 1 : 0;
    info.isWaterMark = record->isWaterMark ? 1 : 0;
    body = vossa::BuildRecorderStartBody(info);
  } else {
    body = vossa::BuildRecorderStopBody();
  }
  body.mutable_msg_sub_req_0x5()->set_uint32_oper(oper);
}

void AVGroupInfoReqs::buildMultiVideoCommOprHead(Head& head, const OMAVRoomInfo& room,
                                                 uint32_t bodyCmd) {
  head = vossa::BuildVideoOprHead(bodyCmd, room.relationId, getTinyId(), getSdkAppId());
}

std::optional<std::string> AVGroupInfoReqs::buildMultiVideoReq(const ReqBody& body,
                                                               const Head& head,
                                                               const std::string& signature,
                                                               uint16_t subCmd,
                                                               const OMAVRoomInfo& room) {
  const auto headBytes = imcore::serializeExactly(head);
  const auto bodyBytes = imcore::serializeExactly(body);
  if (signature.size() > 0xff || !headBytes || !bodyBytes) return std::nullopt;
  uint32_t draw = 0;
  plat::Crypto::randomBytes(&draw, sizeof draw);
  std::string packet;
  packet.reserve(35 + signature.size() + headBytes->size() + bodyBytes->size());
  putBE(packet, 0, 2);
  putBE(packet, 0, 2);
  putBE(packet, static_cast<uint16_t>(draw + 1u), 2);
  putBE(packet, 0, 4);
  putBE(packet, subCmd, 2);
  putBE(packet, getTinyId(), 8);
  putBE(packet, signature.size(), 1);
  packet += signature;
  putBE(packet, room.roomId, 4);
  packet.push_back('(');
  putBE(packet, headBytes->size(), 4);
  putBE(packet, bodyBytes->size(), 4);
  packet += *headBytes;
  packet += *bodyBytes;
  packet.push_back(')');
  return packet;
}

bool AVGroupInfoReqs::parseMultiVideoRsp(const std::string& reply, RspBody& body, uint32_t& code,
                                         std::string& err) {
  Reader r{reply};
  Head head;
  r.skip(16);
  const size_t skipped = r.number(2);
  r.skip(skipped);
  r.skip(1);
  const size_t headLength = r.number(4);
  const size_t bodyLength = r.number(4);
  r.message(headLength, head);
  r.message(bodyLength, body);
  r.skip(1);
  code = head.uint32_result();
  err = head.str_err_msg();
  return r.ok;
}

uint64_t AVGroupInfoReqs::getTinyId() const { return VossaInt::sharedInstance().getTinyId(); }

uint32_t AVGroupInfoReqs::getSdkAppId() const { return VossaInt::sharedInstance().getSdkAppId(); }
