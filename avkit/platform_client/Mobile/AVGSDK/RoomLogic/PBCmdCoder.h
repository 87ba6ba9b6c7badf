// The protobuf twin of the command coder: fills a protobuf packet
// (tagPBCmdPacket, kind 0x28) from the room context and the SDK environment,
// has a command's codec write or read its body, and frames it with
// CPBCmdPacketCodec. Made by the room logic, given the room context with
// SetRoomInfo and handed to the command processor.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xprefcount.h"

class CBIBuffer;
class CBICmdCodec;
struct tagCsCmdDataSend;
struct tagCsCmdDataReply;
struct tagPBCmdPacket;
struct tagRoomInfo;
struct tagScPushDataReply;

// Protobuf frames shorter than this are refused unread.
inline constexpr uint32_t kPBMinFrameLength = 12;

class IPBCmdCoder : public CRefCountSafe {
 public:
  // Decodes a whole frame into a new packet marked with `mark`.
  virtual bool DecodePacket(uint8_t mark, const unsigned char* bytes, uint32_t length,
                            tagPBCmdPacket** packet) = 0;
  // A reply packet's body into a new reply record with the packet's result
  // code, text and mark; refused when the packet carries no result.
  virtual bool DecodeReply(tagPBCmdPacket* packet, CBICmdCodec* codec, tagCsCmdDataSend* send,
                           tagCsCmdDataReply** reply) = 0;
  virtual bool EncodeRequest(uint32_t seq, tagCsCmdDataSend* send, CBICmdCodec* codec,
                             CBIBuffer& out) = 0;
  // `codec` may be null: the reply's prepared body is sent.
  virtual bool EncodePushReply(tagPBCmdPacket* push, tagScPushDataReply* reply, CBICmdCodec* codec,
                               CBIBuffer& out) = 0;
};

class CPBCmdCoder : public IPBCmdCoder {
 public:
  CPBCmdCoder() = default;
  explicit CPBCmdCoder(tagRoomInfo* info) { SetRoomInfo(info); }
  ~CPBCmdCoder() override;

  // Holds `info` (null drops it).
  void SetRoomInfo(tagRoomInfo* info);
  tagRoomInfo* GetRoomInfo() const { return m_pRoomInfo; }

  bool DecodePacket(uint8_t mark, const unsigned char* bytes, uint32_t length,
                    tagPBCmdPacket** packet) override;
  bool DecodeReply(tagPBCmdPacket* packet, CBICmdCodec* codec, tagCsCmdDataSend* send,
                   tagCsCmdDataReply** reply) override;
  bool EncodeRequest(uint32_t seq, tagCsCmdDataSend* send, CBICmdCodec* codec,
                     CBIBuffer& out) override;
  bool EncodePushReply(tagPBCmdPacket* push, tagScPushDataReply* reply, CBICmdCodec* codec,
                       CBIBuffer& out) override;

 private:
  void TouchRoomInfo();
  // A packet with this user and the room context's numbers and key.
  tagPBCmdPacket* NewPacket(uint32_t seq, uint32_t subCmd) const;

  tagRoomInfo* m_pRoomInfo = nullptr;
};
