// The frames of the room channel and their codecs. Frames of kind 0x02: the
// room-command request and reply (tagCsCmdPacketSend / tagCsCmdPacketReply,
// CAVGCsCmdPacketCodec), the push and its reply (tagScPushPacketRecv /
// tagScPushPacketReply, CAVGScPushPacketCodec) and the stream frame
// (tagStreamPacket, CAVGStreamPacketCodec); frames of kind 0x28: the
// protobuf packet (tagPBCmdPacket, CPBCmdPacketCodec). Also the command
// processor's record of one pending request (tagCsCmdPacketInfo).
//
// All numbers are big-endian. Readers are lenient (a frame is read as far
// as it goes; markers and length fields are not checked); every read is
// bounded by the frame's bytes.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/tag_st_obj.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRefAssign.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

class IAVGCsCmdCallback;

inline constexpr uint8_t kCmdFrameStart = 0x02;
inline constexpr uint8_t kCmdFrameEnd = 0x03;
inline constexpr uint8_t kPBFrameStart = 0x28;
inline constexpr uint8_t kPBFrameEnd = 0x29;
// Bytes of a request frame around its ticket and body.
inline constexpr uint32_t kCsCmdFrameOverhead = 27;
// Bytes of a push reply or stream frame around its body.
inline constexpr uint32_t kScPushReplyOverhead = 30;
inline constexpr uint32_t kStreamFrameOverhead = 30;
// Bytes of a protobuf packet around its head and body.
inline constexpr uint32_t kPBFrameOverhead = 10;
// The longest room ticket a request head can announce.
inline constexpr uint32_t kMaxRoomKeyLength = 255;
// The shortest frame whose sequence and sub-command may be peeked.
inline constexpr uint32_t kCmdHeadPeekLength = 22;
inline constexpr uint16_t kStreamSubCmdClient = 0x17;
inline constexpr uint16_t kStreamSubCmdServer = 0x18;
// Head type of a protobuf packet with an access head.
inline constexpr uint32_t kPBHeadTypeAccess = 1;
// tagPBCmdPacket::dwFlags: the result code is present.
inline constexpr uint32_t kPBFlagHasResult = 1;

struct tagCsCmdPacketSend : public tag_pt_obj {
  uint8_t cStart = kCmdFrameStart;
  uint16_t wLength = 0;
  uint32_t dwSeq = 0;
  uint16_t wSubCmd = 0;
  uint64_t u64Uin = 0;
  uint32_t dwRoomID = 0;
  uint32_t dwRoomWord = 0;
  tag_bi_buf bufKey;
  tag_bi_buf bufBody;
  uint8_t cEnd = kCmdFrameEnd;
};

struct tagCsCmdPacketReply : public tag_pt_obj {
  uint8_t cStart = 0;
  uint16_t wLength = 0;
  uint32_t dwSeq = 0;
  uint16_t wSubCmd = 0;
  uint64_t u64Uin = 0;
  // 1 until read: a frame cut before its result is no success.
  uint32_t nResult = 1;
  tag_bi_stru16 strRetMsg;
  tag_bi_buf bufBody;
  uint8_t cEnd = 0;
};

struct tagScPushPacketRecv : public tag_pt_obj {
  uint8_t cStart = kCmdFrameStart;
  uint16_t wLength = 0;
  uint32_t dwSeq = 0;
  uint16_t wSubCmd = 0;
  uint64_t u64Uin = 0;
  uint32_t dwRoomID = 0;
  tag_bi_buf bufBody;
  uint8_t cEnd = kCmdFrameEnd;
  uint8_t cChannelMark = kChannelMarkChannel;
};

struct tagScPushPacketReply : public tag_pt_obj {
  uint8_t cStart = kCmdFrameStart;
  uint16_t wLength = 0;
  uint32_t dwSeq = 0;
  uint16_t wSubCmd = 0;
  uint64_t u64Uin = 0;
  uint32_t dwRoomID = 0;
  uint32_t dwRoomWord = 0;
  uint32_t nResult = 0;
  tag_bi_buf bufBody;
  uint8_t cEnd = kCmdFrameEnd;
};

struct tagStreamPacket : public tag_pt_obj {
  uint8_t cStart = kCmdFrameStart;
  uint16_t wLength = 0;
  uint32_t dwSeq = 0;
  uint16_t wSubCmd = 0;
  uint64_t u64Uin = 0;
  uint32_t dwRoomID = 0;
  uint32_t dwRoomWord = 0;
  uint32_t dwSendTick = 0;
  tag_bi_buf bufBody;
  uint8_t cEnd = kCmdFrameEnd;
};

struct tagPBCmdPacket : public tag_pt_obj {
  ~tagPBCmdPacket() override { SetBodyExt(nullptr); }
  // Holds `ext` (null drops the one held).
  void SetBodyExt(tagSimpleBodyExt* ext) { AVGRefAssign(pBodyExt, ext); }

  uint8_t cStart = kPBFrameStart;
  uint32_t dwHeadLen = 0;
  uint32_t dwBodyLen = 0;
  uint32_t dwFlags = 0;
  uint32_t dwSeq = 0;
  uint32_t dwSubCmd = 0;
  uint64_t u64Uin = 0;
  uint32_t dwRoomID = 0;
  uint32_t dwRoomWord = 0;
  tag_bi_buf bufKey;
  uint32_t nResult = 1;
  tag_bi_stru16 strRetMsg;
  tagSimpleBodyExt* pBodyExt = nullptr;
  tag_bi_buf bufBody;
  uint8_t cEnd = kPBFrameEnd;
  uint8_t cChannelMark = kChannelMarkChannel;
};

// The command processor's record of one pending request: holds the send
// record and the result proxy, owns the codec.
struct tagCsCmdPacketInfo : public tag_pt_obj {
  tagCsCmdPacketInfo(tagCsCmdDataSend* send, CBICmdCodec* codec, int32_t safe,
                     IAVGCsCmdCallback* callback);
  ~tagCsCmdPacketInfo() override;
  tagCsCmdPacketInfo(const tagCsCmdPacketInfo&) = delete;
  tagCsCmdPacketInfo& operator=(const tagCsCmdPacketInfo&) = delete;

  tagCsCmdDataSend* pSend;
  CBICmdCodec* pCodec;
  int32_t nSafe;
  // 0 for a command frame; the reliable-UDP kinds otherwise.
  int32_t nReplyKind = 0;
  IAVGCsCmdCallback* pCallback;
};

// Request frame: 02, length 27 + K + B, sequence, sub-command, user id, room
// id, room word, K, ticket, body, 03. Reply frame: 02, length, sequence,
// sub-command, user id, result code, text length, UTF-8 text, body, 03.
class CAVGCsCmdPacketCodec : public CBICmdCodecBase<tagCsCmdPacketSend, tagCsCmdPacketReply> {
 public:
  // What a received frame is matched by, read before it is decoded: the
  // sequence (u32 at byte 3) and the sub-command (u16 at byte 7); false
  // for a frame under 22 bytes, which is dropped unread.
  static bool Peek(const unsigned char* bytes, uint32_t length, uint32_t* seq, uint16_t* subCmd);

 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

// Push frame: 02, length, sequence, sub-command, user id, room id, body, 03.
// Push reply frame: 02, length B + 30, sequence, sub-command, user id, room
// id, room word, result code, body, 03.
class CAVGScPushPacketCodec : public CBICmdCodecBase<tagScPushPacketReply, tagScPushPacketRecv> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

// Stream frame, both ways: 02, length B + 30, sequence, sub-command, user
// id, room id, room word, send tick, body, 03.
class CAVGStreamPacketCodec : public CBICmdCodecBase<tagStreamPacket, tagStreamPacket> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

// Protobuf packet: 28, head length, body length, the serialised head
// (GroupVideoHead with its access head), the body, 29.
class CPBCmdPacketCodec : public CBICmdCodecBase<tagPBCmdPacket, tagPBCmdPacket> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};
