// Command 0x01, enter room (reply 0x02): asks the AV service for the room
// servers of a room and the signature the room request then carries; sent
// again with a new authority buffer after the room moved to another server.
//
// Request body: u16 relation type, u32 request time (monotonic ms), u16
// TLV count, TLVs {u16 tag, u16 length, value} in ascending tag order, the
// extra data, u32 0. Reply body: u8 signature length, signature, u8, u8,
// u16, u16, u8 server count, per server u32 address, u16 port, u8 TCP
// flag, u32.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "avkit/client/AppLogic/Multi/AVMultiAppCallbacks.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppCsCmdJobT.h"

namespace AVMulti::App::CsCmd0x01_0x02 {

inline constexpr uint16_t kCmd = 0x01;
inline constexpr uint16_t kReply = 0x02;

// TLV tags of the request.
enum : uint16_t {
  kTlvOne = 1,
  kTlvRelationId = 3,
  kTlvClientType = 4,
  kTlvFive = 5,
  kTlvSdkAppId = 11,
  kTlvAuthBits = 12,
  kTlvReEnter = 14,
  kTlvAuthBuffer = 15,
  kTlvNoAutoCreate = 21,
  kTlvSdkVersion = 22,
};

struct tagRequest : public tagCsCmdRequest {
  tagRequest() : tagCsCmdRequest(kCmd) {}
  uint16_t wRelationType = 0;
  uint32_t dwRequestTime = 0;
  // Each value holds the whole TLV: tag, length and value.
  std::map<uint16_t, tag_bi_buf> mapTlv;
  tag_bi_buf bufExtra;
  uint32_t dwTrailer = 0;
};

struct tagResponse : public tagCsCmdResponse {
  tagResponse() : tagCsCmdResponse(kReply) {}
  tag_bi_buf bufSignature;
  uint8_t cReply1 = 0;
  uint8_t cReply2 = 0;
  uint16_t wReply1 = 0;
  uint16_t wReply2 = 0;
  uint8_t cServerCount = 0;
  // The entries that were there to read (at most the count).
  std::vector<tagRoomServerEntry> vecServers;
  uint32_t dwTrailer = 0;
};

class CCmdCodec : public CBICmdCodecBase<tagRequest, tagResponse> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

class CCsCmdJob : public CCsCmdJobT<tagRequest, tagResponse, CCmdCodec, IEnterRoomCallback> {
 public:
  // Auth bits 0 go out as all ones; a non-empty buffer goes out in place of
  // the bits. False for a null callback, a buffer over 65535 bytes or a
  // send that fails.
  bool EnterRoom(uint64_t authBits, const tag_bi_buf& authBuffer, const tag_bi_buf& extraData,
                 bool autoCreate, IEnterRoomCallback* callback);
  // The same request again (same sequence number) with the new buffer and
  // the re-entry mark. False for a null callback, while in flight, for an
  // empty buffer or without an earlier EnterRoom.
  bool ReEnterRoom(const tag_bi_buf& authBuffer, IEnterRoomCallback* callback);

 protected:
  void OnReply(uint32_t result, tagResponse* reply) override;
  void OnFail(uint32_t result, tagResponse* reply) override;
};

}  // namespace AVMulti::App::CsCmd0x01_0x02
