// The command coder: wraps command bodies into the frames of the room
// channel and unwraps received ones, with the room context (tagRoomInfo) and
// the SDK environment's user id. CCmdCoder frames the binary kinds (command
// request and reply, push and push reply, stream, reliable-UDP in both
// versions); CPBCmdCoder (PBCmdCoder.h) is its protobuf twin.
//
// Made by the room logic with one reference and no context, given the
// context with SetRoomInfo and handed to the command processor. Every
// decoding operation stores the current tick as the context's last-activity
// tick. The building operations, DecodeStream and DecodeScPush answer false
// while no context is set; PeekCmdHead and the reply decoders work without
// one.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xprefcount.h"

class CBIBuffer;
class CBICmdCodec;
struct tagCsCmdDataSend;
struct tagCsCmdDataReply;
struct tagRoomInfo;
struct tagScPushDataReply;
struct tagScPushPacketRecv;
struct tagStreamPacket;

class ICmdCoder : public CRefCountSafe {
 public:
  // False below 22 bytes; else the u32 at byte 3 and the u16 at byte 7.
  virtual bool PeekCmdHead(const unsigned char* bytes, uint32_t length, uint16_t* subCmd,
                           uint32_t* seq) = 0;
  // A room-command reply: refused when the frame's user id is not the
  // environment's; the body goes to `codec` (with `send` as context) into a
  // new reply record, which gets the frame's result code, text and `mark`.
  virtual bool DecodeCsCmdReply(uint8_t mark, const unsigned char* bytes, uint32_t length,
                                CBICmdCodec* codec, tagCsCmdDataSend* send,
                                tagCsCmdDataReply** reply) = 0;
  virtual bool EncodeCsCmd(uint32_t seq, tagCsCmdDataSend* send, CBICmdCodec* codec,
                           CBIBuffer& out) = 0;
  // A stream frame of the context's room; the caller takes the packet.
  virtual bool DecodeStream(const unsigned char* bytes, uint32_t length,
                            tagStreamPacket** packet) = 0;
  virtual bool EncodeStream(uint32_t seq, const unsigned char* data, uint32_t length,
                            CBIBuffer& out) = 0;
  // A push to this user in the context's room, marked with `mark`.
  virtual bool DecodeScPush(uint8_t mark, const unsigned char* bytes, uint32_t length,
                            tagScPushPacketRecv** push) = 0;
  // `codec` may be null: the reply's raw body is sent.
  virtual bool EncodeScPushReply(tagScPushPacketRecv* push, tagScPushDataReply* reply,
                                 CBICmdCodec* codec, CBIBuffer& out) = 0;
  virtual bool EncodeUdtPacket(uint16_t subCmd, uint32_t streamSeq, const unsigned char* data,
                               uint32_t length, CBIBuffer& out) = 0;
  virtual bool EncodeUdtCsCmd(uint32_t seq, tagCsCmdDataSend* send, CBICmdCodec* codec,
                              CBIBuffer& out) = 0;
  virtual bool DecodeUdtCsCmdReply(uint8_t mark, const unsigned char* bytes, uint32_t length,
                                   CBICmdCodec* codec, tagCsCmdDataSend* send,
                                   tagCsCmdDataReply** reply) = 0;
  // `streamIndex` becomes the head's flag byte, `indexCounter` its extra
  // value.
  virtual bool EncodeUdtPacketV2(uint16_t subCmd, uint32_t streamSeq, const unsigned char* data,
                                 uint32_t length, CBIBuffer& out, uint8_t streamIndex,
                                 uint32_t indexCounter) = 0;
  virtual bool EncodeUdtCsCmdV2(uint32_t seq, tagCsCmdDataSend* send, CBICmdCodec* codec,
                                CBIBuffer& out) = 0;
  virtual bool DecodeUdtCsCmdReplyV2(uint8_t mark, const unsigned char* bytes, uint32_t length,
                                     CBICmdCodec* codec, tagCsCmdDataSend* send,
                                     tagCsCmdDataReply** reply) = 0;
};

class CCmdCoder : public ICmdCoder {
 public:
  CCmdCoder() = default;
  ~CCmdCoder() override;

  // Holds `info` (null drops the context).
  void SetRoomInfo(tagRoomInfo* info);
  tagRoomInfo* GetRoomInfo() const { return m_pRoomInfo; }

  bool PeekCmdHead(const unsigned char* bytes, uint32_t length, uint16_t* subCmd,
                   uint32_t* seq) override;
  bool DecodeCsCmdReply(uint8_t mark, const unsigned char* bytes, uint32_t length,
                        CBICmdCodec* codec, tagCsCmdDataSend* send,
                        tagCsCmdDataReply** reply) override;
  bool EncodeCsCmd(uint32_t seq, tagCsCmdDataSend* send, CBICmdCodec* codec,
                   CBIBuffer& out) override;
  bool DecodeStream(const unsigned char* bytes, uint32_t length,
                    tagStreamPacket** packet) override;
  bool EncodeStream(uint32_t seq, const unsigned char* data, uint32_t length,
                    CBIBuffer& out) override;
  bool DecodeScPush(uint8_t mark, const unsigned char* bytes, uint32_t length,
                    tagScPushPacketRecv** push) override;
  bool EncodeScPushReply(tagScPushPacketRecv* push, tagScPushDataReply* reply, CBICmdCodec* codec,
                         CBIBuffer& out) override;
  bool EncodeUdtPacket(uint16_t subCmd, uint32_t streamSeq, const unsigned char* data,
                       uint32_t length, CBIBuffer& out) override;
  bool EncodeUdtCsCmd(uint32_t seq, tagCsCmdDataSend* send, CBICmdCodec* codec,
                      CBIBuffer& out) override;
  bool DecodeUdtCsCmdReply(uint8_t mark, const unsigned char* bytes, uint32_t length,
                           CBICmdCodec* codec, tagCsCmdDataSend* send,
                           tagCsCmdDataReply** reply) override;
  bool EncodeUdtPacketV2(uint16_t subCmd, uint32_t streamSeq, const unsigned char* data,
                         uint32_t length, CBIBuffer& out, uint8_t streamIndex,
                         uint32_t indexCounter) override;
  bool EncodeUdtCsCmdV2(uint32_t seq, tagCsCmdDataSend* send, CBICmdCodec* codec,
                        CBIBuffer& out) override;
  bool DecodeUdtCsCmdReplyV2(uint8_t mark, const unsigned char* bytes, uint32_t length,
                             CBICmdCodec* codec, tagCsCmdDataSend* send,
                             tagCsCmdDataReply** reply) override;

 private:
  void TouchRoomInfo();
  // Has the body codec decode `body` into a new reply record (send record
  // as context).
  static bool DecodeReplyBody(const unsigned char* body, uint32_t length, CBICmdCodec* codec,
                              tagCsCmdDataSend* send, tagCsCmdDataReply** reply);

  tagRoomInfo* m_pRoomInfo = nullptr;
};

// The current monotonic tick in milliseconds, cut to 32 bits.
uint32_t AVGRoomTickNow();
