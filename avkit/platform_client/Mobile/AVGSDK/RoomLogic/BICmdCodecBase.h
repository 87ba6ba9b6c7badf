// The body codec of a room command or push: one class per family turns the
// family's own fields into bytes and back through the typed-field packer
// (big-endian).
//
// CBICmdCodec is the untyped face the command processor and the coders hold;
// CBICmdCodecBase<Send, Reply> is the template every family derives from,
// overriding the body writer (EncodeBody, writes m_pSend through m_pEncPack)
// and the body reader (DecodeBody, fills m_pReply from m_pDecPack).
//
// Readers are lenient: a field that cannot be read is left at its initial
// value, the broken-codec lines are logged (ReadField) and reading goes on;
// the decoding still succeeds. Writers fail the encoding when a field cannot
// be written. A codec is used for one request (its encoding, later the
// decoding of its reply) or one push, on one thread at a time.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/CBIPack.h"
#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/tag_st_obj.h"

class CBICmdCodec {
 public:
  CBICmdCodec() = default;
  CBICmdCodec(const CBICmdCodec&) = delete;
  CBICmdCodec& operator=(const CBICmdCodec&) = delete;
  virtual ~CBICmdCodec() = default;

  // Encodes `record` (which must be of the codec's send type) into `out`.
  virtual bool EncodeRecord(tag_st_obj* record, CBIBuffer& out) = 0;
  // Decodes into a new record of the codec's reply type, handed over with
  // its one reference; `context` is the send record when a reply is read.
  virtual bool DecodeRecord(const unsigned char* bytes, uint32_t length, tag_st_obj** out,
                            tag_st_obj* context) = 0;
  // A fresh record of the codec's reply type at its defaults (one
  // reference for the caller), for a reply that could not be read; null
  // when the codec has no such type.
  virtual tag_st_obj* NewReplyRecord() { return nullptr; }
};

// Field readers shared by every body reader: each answers whether it read,
// logging the broken-codec lines when it did not.
namespace bicodec {
bool ReadField(CBIPack& pack, uint8_t& field);
bool ReadField(CBIPack& pack, uint16_t& field);
bool ReadField(CBIPack& pack, uint32_t& field);
bool ReadField(CBIPack& pack, uint64_t& field);
// `n` bytes into `field` (nothing for n = 0).
bool ReadBytes(CBIPack& pack, tag_bi_buf& field, uint32_t n);
// Everything left but the last byte (the end marker) into `field`; nothing
// when at most one byte is left.
void ReadRestButLast(CBIPack& pack, tag_bi_buf& field);
// Writes all of `field`'s bytes (nothing when empty).
bool WriteBytes(CBIPack& pack, const tag_bi_buf& field);
}  // namespace bicodec

template <class TSend, class TReply>
class CBICmdCodecBase : public CBICmdCodec {
 public:
  using SendType = TSend;
  using ReplyType = TReply;

  ~CBICmdCodecBase() override { DropRecords(); }

  virtual bool Encode(TSend* record, CBIBuffer& out) {
    if (!record) return false;
    StartOperation();
    record->AddRef();
    m_pSend = record;
    CBIPack pack;
    m_pEncPack = &pack;
    if (!EncodeBody()) m_cResult = 0;
    if (m_cResult) {
      if (pack.GetPackLen() == 0) out.Clear();
      else if (!pack.GetPackBuf(out)) m_cResult = 0;
    }
    m_pEncPack = nullptr;
    m_pSend->Release();
    m_pSend = nullptr;
    return m_cResult != 0;
  }

  virtual bool Decode(const CBIBuffer& in, TReply** out, tag_st_obj* context) {
    return Decode(in.GetNativeBuf(), in.GetSize(), out, context);
  }

  // Fills a record the caller gives (and keeps).
  virtual bool DecodeInto(const unsigned char* bytes, uint32_t length, TReply* record,
                          tag_st_obj* context) {
    if (!record) return false;
    record->AddRef();
    const bool ok = Run(bytes, length, record, context);
    record->Release();
    return ok;
  }

  virtual bool Decode(const unsigned char* bytes, uint32_t length, TReply** out,
                      tag_st_obj* context) {
    if (!out) return false;
    TReply* record = new TReply();
    const bool ok = Run(bytes, length, record, context);
    *out = record;
    return ok;
  }

  bool EncodeRecord(tag_st_obj* record, CBIBuffer& out) override {
    TSend* typed = dynamic_cast<TSend*>(record);
    return typed ? Encode(typed, out) : false;
  }
  bool DecodeRecord(const unsigned char* bytes, uint32_t length, tag_st_obj** out,
                    tag_st_obj* context) override {
    if (!out) return false;
    TReply* record = nullptr;
    const bool ok = Decode(bytes, length, &record, context);
    *out = record;
    return ok;
  }
  tag_st_obj* NewReplyRecord() override { return new TReply(); }

 protected:
  // The family's body writer: writes m_pSend's fields through m_pEncPack.
  virtual bool EncodeBody() { return true; }
  // The family's body reader: fills m_pReply through m_pDecPack.
  virtual void DecodeBody(tag_st_obj* context) { (void)context; }

  template <class T>
  bool Read(T& field) {
    return bicodec::ReadField(*m_pDecPack, field);
  }

  uint8_t m_cState[4] = {0, 0, 0, 0};
  uint8_t& m_cResult = m_cState[3];
  TSend* m_pSend = nullptr;
  CBIPack* m_pEncPack = nullptr;
  TReply* m_pReply = nullptr;
  CBIPack* m_pDecPack = nullptr;

 private:
  void StartOperation() {
    for (uint8_t& state : m_cState) state = 1;
  }
  void DropRecords() {
    if (m_pSend) m_pSend->Release();
    m_pSend = nullptr;
    if (m_pReply) m_pReply->Release();
    m_pReply = nullptr;
  }
  bool Run(const unsigned char* bytes, uint32_t length, TReply* record, tag_st_obj* context) {
    StartOperation();
    DropRecords();
    record->AddRef();
    m_pReply = record;
    CBIPack pack;
    if (bytes && length) pack.SetUnpackBuf(bytes, length, true);
    m_pDecPack = &pack;
    DecodeBody(context);
    m_pDecPack = nullptr;
    m_pReply->Release();
    m_pReply = nullptr;
    return m_cResult != 0;
  }
};
