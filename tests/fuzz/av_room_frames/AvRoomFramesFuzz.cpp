// Fuzz target: the AV kit's readers of room-channel bytes that the room
// server sends: command replies, pushes and stream frames through the
// command coder, protobuf packets through the protobuf coder, the
// reliable-UDP packet kinds of both versions, the binary room request's
// reply body, the protobuf body envelopes and the ability option's TLV
// body (carried by the QoS push). The first byte picks the
// reader, the rest is the frame.
//
// Every reader answers without reading past the frame (the sanitizers see
// any stray read of the exact heap copy); a decoded body is never longer
// than the frame it came from; an envelope that parses writes back bytes
// that parse again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "GroupVideoAccess.pb.h"
#include "avkit/platform_client/AVGSDK/Common/AVGEnvParam.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomInfo.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/CmdCoder.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x09_0x0A.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/GroupVideoBody.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/PBCmdCoder.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDTCodec.h"
#include "tests/fuzz/FuzzCheck.h"

namespace av_room_frames_fuzz {

// The body reader of the generic family: the whole body, kept raw.
struct RawSend : public tagCsCmdDataSend {
  RawSend() : tagCsCmdDataSend(0x25, 0x26) {}
};
struct RawReply : public tagCsCmdDataReply {
  RawReply() : tagCsCmdDataReply(0x26) {}
};
class RawCodec : public CBICmdCodecBase<RawSend, RawReply> {
 protected:
  void DecodeBody(tag_st_obj*) override {
    bicodec::ReadBytes(*m_pDecPack, m_pReply->bufData, m_pDecPack->GetLeftLen());
  }
};

void replies(const unsigned char* frame, uint32_t n, tagRoomInfo* room) {
  CCmdCoder* coder = new CCmdCoder();
  coder->SetRoomInfo(room);
  RawSend* send = new RawSend();
  RawCodec codec;
  uint16_t subCmd = 0;
  uint32_t seq = 0;
  FUZZ_CHECK(coder->PeekCmdHead(frame, n, &subCmd, &seq) == (n >= kCmdHeadPeekLength));
  using Decode = bool (CCmdCoder::*)(uint8_t, const unsigned char*, uint32_t, CBICmdCodec*,
                                     tagCsCmdDataSend*, tagCsCmdDataReply**);
  for (Decode decode : {static_cast<Decode>(&CCmdCoder::DecodeCsCmdReply),
                        static_cast<Decode>(&CCmdCoder::DecodeUdtCsCmdReply),
                        static_cast<Decode>(&CCmdCoder::DecodeUdtCsCmdReplyV2)}) {
    tagCsCmdDataReply* reply = nullptr;
    if ((coder->*decode)(0, frame, n, &codec, send, &reply)) {
      FUZZ_CHECK(reply != nullptr);
      FUZZ_CHECK(reply->bufData.GetSize() <= n);
      reply->Release();
    }
  }
  tagScPushPacketRecv* push = nullptr;
  if (coder->DecodeScPush(1, frame, n, &push)) {
    FUZZ_CHECK(push->bufBody.GetSize() <= n);
    FUZZ_CHECK(push->cChannelMark == 1);
    push->Release();
  }
  tagStreamPacket* stream = nullptr;
  if (coder->DecodeStream(frame, n, &stream)) {
    FUZZ_CHECK(stream->bufBody.GetSize() <= n);
    stream->Release();
  }
  send->Release();
  coder->Release();
}

void protobufPacket(const unsigned char* frame, uint32_t n, tagRoomInfo* room) {
  CPBCmdCoder* coder = new CPBCmdCoder(room);
  tagPBCmdPacket* packet = nullptr;
  if (coder->DecodePacket(0, frame, n, &packet)) {
    FUZZ_CHECK(packet->bufBody.GetSize() + packet->bufKey.GetSize() <= n);
    RawSend* send = new RawSend();
    RawCodec codec;
    tagCsCmdDataReply* reply = nullptr;
    const bool decoded = coder->DecodeReply(packet, &codec, send, &reply);
    FUZZ_CHECK(decoded == ((packet->dwFlags & kPBFlagHasResult) != 0));
    if (reply) reply->Release();
    send->Release();
    packet->Release();
  }
  coder->Release();
}

template <class Codec, class Record>
void udt(const unsigned char* frame, uint32_t n) {
  Codec codec;
  Record* record = nullptr;
  FUZZ_CHECK(codec.Decode(frame, n, &record, nullptr));
  FUZZ_CHECK(record->bufPayload.GetSize() <= n);
  record->Release();
}

void udtKinds(const unsigned char* frame, uint32_t n) {
  udt<UDTDataOutCodec, UDTCodecBaseDecode>(frame, n);
  udt<UDTDataInRequestC2SCodec, UDTCodecBaseDecode>(frame, n);
  udt<UDTDataOutEmptyCodec, UDTCodecBaseDecode>(frame, n);
  udt<UDTDataOutCodec_V2, UDTCodecBaseDecode_V2>(frame, n);
  udt<UDTDataInRequestC2SCodec_V2, UDTCodecBaseDecode_V2>(frame, n);
  udt<UDTDataOutEmptyCodec_V2, UDTCodecBaseDecode_V2>(frame, n);
  UDTDataOutCodec ack;
  UDTCodecBaseDecode* record = nullptr;
  ack.Decode(frame, n, &record, nullptr);
  FUZZ_CHECK(ack.bufSeqs.GetSize() <= 4u * n);
  record->Release();
  Cs0x09_0x0A::CCmdCodec roomReply;
  Cs0x09_0x0A::tagDataReply* reply = nullptr;
  FUZZ_CHECK(roomReply.Decode(frame, n, &reply, nullptr));
  reply->Release();
}

// An envelope that parses keeps only known fields: written again it parses
// to the same bytes.
template <class Envelope>
void envelope(const unsigned char* bytes, uint32_t n) {
  Envelope message;
  if (!corvane::im::groupvideo::access::ParseBody(bytes, n, message)) return;
  std::string first;
  if (!message.SerializeToString(&first)) return;
  Envelope again;
  FUZZ_CHECK(corvane::im::groupvideo::access::ParseBody(reinterpret_cast<const unsigned char*>(first.data()),
                                                        static_cast<uint32_t>(first.size()), again));
  std::string second;
  FUZZ_CHECK(again.SerializeToString(&second));
  FUZZ_CHECK(second == first);
}

}  // namespace av_room_frames_fuzz

namespace av_room_frames_fuzz {

// A decoded option holds no buffer longer than its body and writes back.
void abilityBody(const unsigned char* frame, uint32_t n) {
  AVGRoomLogic::CmdCodec::CAVGAbilityCodec codec;
  tagAVGAbilityOption* option = nullptr;
  FUZZ_CHECK(codec.Decode(frame, n, &option, nullptr));
  FUZZ_CHECK(option != nullptr);
  for (const tag_bi_buf* buf : {&option->bufCodec[0], &option->bufCodec[7], &option->bufQosParam,
                                &option->bufTag13, &option->bufUDTParam, &option->bufSubVideoQos,
                                &option->bufTag20, &option->bufUDTQosParam}) {
    FUZZ_CHECK(buf->GetSize() <= n);
  }
  CBIBuffer out;
  FUZZ_CHECK(codec.Encode(option, out));
  option->Release();
}

}  // namespace av_room_frames_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace f = av_room_frames_fuzz;
  if (size == 0 || size > 65536) return 0;
  static const bool envSet =
      AVGAPI_SetSDKEnv(0x0102030405060708ull, 14, 1, tag_bi_stru16(u"/data")) == 1;
  (void)envSet;
  // An exact heap copy: a read past it is a fault the sanitizer sees.
  const uint32_t n = static_cast<uint32_t>(size - 1);
  unsigned char* frame = static_cast<unsigned char*>(malloc(n ? n : 1));
  if (n) memcpy(frame, data + 1, n);
  tagRoomInfo* room = new tagRoomInfo();
  room->dwRoomID = 0x11223344;
  switch (data[0] % 6) {
    case 0: f::replies(frame, n, room); break;
    case 1: f::protobufPacket(frame, n, room); break;
    case 2: f::udtKinds(frame, n); break;
    case 3: f::envelope<corvane::im::groupvideo::access::GroupVideoBodyReq>(frame, n); break;
    case 4: f::envelope<corvane::im::groupvideo::access::GroupVideoBodyRes>(frame, n); break;
    default: f::abilityBody(frame, n); break;
  }
  room->Release();
  free(frame);
  return 0;
}
