// The two ends of every protobuf-framed room command's body: one
// GroupVideoBodyReq or GroupVideoBodyRes (GroupVideoAccess.proto) written
// into a buffer of its exact size, or parsed from the bytes after the head.
//
// A parsed envelope keeps only the fields the package knows: unknown fields
// are dropped at every level, so an envelope written again carries its
// known fields in ascending number order and nothing else.
//
// CAVGPBCmdCodecT is the codec base of those families: its body writer and
// reader hand the whole body to the family's EncodePBBody / DecodePBBody.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

namespace google::protobuf {
class MessageLite;
}

namespace corvane::im::groupvideo::access {

class GroupVideoBodyReq;
class GroupVideoBodyRes;

// `body` serialised into `out`, sized to its byte size: false when the
// body has no bytes, `out` cannot grow or the serialisation fails.
bool SerializeBody(const google::protobuf::MessageLite& body, CBIBuffer& out);

// Parses `length` bytes into `body` and drops its unknown fields; false
// when they do not parse.
bool ParseBody(const unsigned char* bytes, uint32_t length, GroupVideoBodyReq& body);
bool ParseBody(const unsigned char* bytes, uint32_t length, GroupVideoBodyRes& body);

// Drops the unknown fields of the envelope and of every message it holds.
void DropUnknownFields(GroupVideoBodyReq& body);
void DropUnknownFields(GroupVideoBodyRes& body);

}  // namespace corvane::im::groupvideo::access

template <class TSend, class TReply>
class CAVGPBCmdCodecT : public CBICmdCodecBase<TSend, TReply> {
 public:
  // The family's requests go out in the protobuf packet.
  static constexpr bool kProtobufFramed = true;

  // The family's body of `send` into `out`.
  virtual bool EncodePBBody(TSend* send, CBIBuffer& out) = 0;
  // The family's body read into `reply`; false fails the decoding.
  virtual bool DecodePBBody(const unsigned char* bytes, uint32_t length, TReply* reply) = 0;

 protected:
  bool EncodeBody() override {
    CBIBuffer body;
    return EncodePBBody(this->m_pSend, body) && this->m_pEncPack->AddBuf(body);
  }
  void DecodeBody(tag_st_obj*) override {
    const uint32_t length = this->m_pDecPack->GetLeftLen();
    const unsigned char* bytes = nullptr;
    if (length && !this->m_pDecPack->GetBufPtr(&bytes, length)) {
      this->m_cResult = 0;
      return;
    }
    if (!DecodePBBody(bytes, length, this->m_pReply)) this->m_cResult = 0;
  }
};
