// The packet that wraps every application command the AV kit sends to the
// AV service through the IM channel, its reply, the codec of both, and the
// bases of the commands' own records.
//
// Request: u16 0, u16 462, u16 seq, u32 0, u16 cmd, u64 tiny id, u8 app
// data length, app data, u32 room id, the command body. Reply: five head
// words (u16, u16, u16, u32, u16), u32 result, u16 message length, the
// message (UTF-8), the reply body. Big-endian. The reader is lenient: a
// field that does not read logs the broken-codec lines and stays 0 or
// empty. App data over 255 bytes fails the encoding (its length travels in
// one byte).
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/tag_st_obj.h"
#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/client/Config/AVMultiAppInfo.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

namespace AVMulti::App {

inline constexpr uint16_t kCsCmdHeadWord2 = 0x01CE;
// The IM kit's time-out ("operation timeout: please check your network"):
// the one error after which a command is sent again.
inline constexpr int32_t kCsCmdTimeoutCode = 6012;
// Attempts of one command in all.
inline constexpr uint32_t kCsCmdTries = 3;
// The result of a command whose reply did not decode.
inline constexpr uint32_t kCsCmdUndecodedResult = 1;

struct tagCsCmdPacketRequest : public tag_pt_obj {
  uint16_t wHead1 = 0;
  uint16_t wHead2 = kCsCmdHeadWord2;
  uint16_t seq = 0;
  uint32_t dwHead3 = 0;
  uint16_t cmd = 0;
  uint64_t tinyId = 0;
  tag_bi_buf appData;
  uint32_t roomId = 0;
  tag_bi_buf body;
};

struct tagCsCmdPacketResponse : public tag_pt_obj {
  uint16_t wHead1 = 0;
  uint16_t wHead2 = 0;
  uint16_t wHead3 = 0;
  uint32_t dwHead4 = 0;
  uint16_t wHead5 = 0;
  uint32_t result = 0;
  tag_bi_stru16 message;
  tag_bi_buf body;
};

class CCsCmdPacketCodec
    : public CBICmdCodecBase<tagCsCmdPacketRequest, tagCsCmdPacketResponse> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

// The base of a command's request record: its sequence number (0 until
// first sent), its command number and the room application record it was
// bound with.
struct tagCsCmdRequest : public tag_pt_obj {
  explicit tagCsCmdRequest(uint16_t command) : cmd(command) {}
  uint16_t seq = 0;
  uint16_t cmd;
  tag_bi_buf bufReserved;
  CScopePtr<CAVMultiAppInfo> appInfo;
};

// The base of a command's reply record: the packet's result and message.
struct tagCsCmdResponse : public tag_pt_obj {
  explicit tagCsCmdResponse(uint16_t command) : cmd(command) {}
  uint16_t cmd;
  uint32_t result = 0;
  tag_bi_stru16 message;
  tag_bi_buf bufReserved;
};

}  // namespace AVMulti::App
