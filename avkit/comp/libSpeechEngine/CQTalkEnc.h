// The packet builders of the send chain's packet node (CQTEnc): each
// gathers a number of encoded frames into one audio packet in an output
// buffer that its sink (the node) hands out, and hands the finished packet
// back to the sink's queue. Version 1 writes the 8000 Hz mono layout of
// its own; versions 2 and 3 write the packet header (CQTPacket) of their
// packet type with the header flags their codec asks for, length-prefixed
// frames and a zero length at the end of the list. Each builder also
// writes its version's end-of-stream packet. Owned by the node and used on
// the send chain's thread only.
#pragma once

#include <cstdint>

#include "avkit/comp/libKAVO/CQTPacket.h"

class CDatBuf;

// What a builder is made for.
struct QTalkEncConfig {
  int32_t framesPerPacket = 1;
  int32_t sampleRate = 0;
  int32_t channels = 0;
  int32_t version = 3;
  int32_t codecSubtype = 0;
  int32_t annotation = 1;  // the encoder's frames per codec packet
};

// The node's side of a builder.
class CQTalkEncSink {
 public:
  // A fresh output buffer with a payload block (one reference for the
  // caller), or null.
  virtual CDatBuf* TakeOutputBlock() = 0;
  // Queues a finished packet (the sink takes a reference of its own).
  virtual void QueuePacket(CDatBuf* block) = 0;
  // The number of the next packet.
  virtual int32_t NextSequence() = 0;

 protected:
  ~CQTalkEncSink() = default;
};

class CQTalkEnc {
 public:
  static constexpr int32_t kMaxFramesPerPacket = 10;

  // Releases an open packet's buffer.
  virtual ~CQTalkEnc();
  CQTalkEnc(const CQTalkEnc&) = delete;
  CQTalkEnc& operator=(const CQTalkEnc&) = delete;

  void SetSink(CQTalkEncSink* sink) { sink_ = sink; }
  // Adds one frame of the stream `identity` taken at `time` (100 ns
  // units), opening a packet when none is open and handing it to the sink
  // once it holds the frames per packet: the frame's result (0 added, 1
  // dropped for want of room), or -1 when no packet could be opened.
  int32_t AddFrame(const uint8_t* frame, int32_t length, uint32_t identity, int64_t time);
  // Hands an open packet with frames in it to the sink.
  void Flush();
  // Flush, then the version's end-of-stream packet (flag 0x2): 0 or -1.
  int32_t SendEndOfStream(uint32_t identity);
  // Flush, then min(n, 10) frames per packet (at least 1).
  void SetFramesPerPacket(int32_t n);
  // Flush, then Configure.
  void Reconfigure(const QTalkEncConfig& config);
  virtual void Configure(const QTalkEncConfig& config);

  int32_t FramesPerPacket() const { return framesPerPacket_; }
  int32_t Version() const { return version_; }

 protected:
  explicit CQTalkEnc(int32_t version) : version_(version) {}

  // The packet header into `packet` (`space` bytes free): 0 or -1.
  virtual int32_t BeginPacket(uint8_t* packet, int32_t space, uint32_t identity, int64_t time,
                              uint16_t sequence) = 0;
  // 0 added, 1 dropped (no room), -1 refused.
  virtual int32_t AppendFrame(const uint8_t* frame, int32_t length) = 0;
  // The packet's length, or -1 when it could not be completed.
  virtual int32_t FinishPacket() = 0;
  // The end-of-stream packet's length, or -1.
  virtual int32_t BuildEndOfStream(uint8_t* packet, int32_t space, uint32_t identity, uint16_t sequence) = 0;

  QTalkEncConfig config_;

 private:
  void FinishOpenPacket();
  void ReleaseOpenPacket();

  const int32_t version_;
  int32_t framesPerPacket_ = 1;
  CQTalkEncSink* sink_ = nullptr;
  CDatBuf* open_ = nullptr;
  int32_t framesInPacket_ = 0;
};

// 8000 Hz mono: one frame as [00 01 identity time frame] or several as
// [10 01 identity time (frame part + 4) 2 (length frame)...], time in
// 1/8000 s.
class CQTalkEncV1 : public CQTalkEnc {
 public:
  CQTalkEncV1() : CQTalkEnc(1) {}

 protected:
  int32_t BeginPacket(uint8_t* packet, int32_t space, uint32_t identity, int64_t time, uint16_t sequence) override;
  int32_t AppendFrame(const uint8_t* frame, int32_t length) override;
  int32_t FinishPacket() override;
  int32_t BuildEndOfStream(uint8_t* packet, int32_t space, uint32_t identity, uint16_t sequence) override;

 private:
  uint8_t* packet_ = nullptr;
  int32_t space_ = 0;
  int32_t used_ = 0;
  int32_t frames_ = 0;
  bool several_ = false;
};

// Versions 2 and 3: the packet header of their packet type.
class CQTalkEncHeader : public CQTalkEnc {
 public:
  using HeaderWriter = int32_t (*)(const QTHeaderTemplate* header, uint8_t* packet, int32_t capacity,
                                   QTFrameWriter* out);

  void Configure(const QTalkEncConfig& config) override;

  const QTHeaderTemplate& Header() const { return header_; }

 protected:
  CQTalkEncHeader(int32_t version, HeaderWriter writeHeader) : CQTalkEnc(version), writeHeader_(writeHeader) {}

  int32_t BeginPacket(uint8_t* packet, int32_t space, uint32_t identity, int64_t time, uint16_t sequence) override;
  int32_t AppendFrame(const uint8_t* frame, int32_t length) override;
  int32_t FinishPacket() override;

  // The header flags for the configured codec.
  virtual uint8_t FlagsFor(int32_t codecSubtype) const = 0;
  // The extra byte the header carries.
  virtual uint8_t ExtraByte() const = 0;

  QTHeaderTemplate header_;
  QTFrameWriter writer_;

 private:
  const HeaderWriter writeHeader_;
};

class CQTalkEncV2 : public CQTalkEncHeader {
 public:
  CQTalkEncV2() : CQTalkEncHeader(2, &CQTPacket::BuildV2) {}

 protected:
  uint8_t FlagsFor(int32_t codecSubtype) const override;
  uint8_t ExtraByte() const override { return 1; }
  int32_t BuildEndOfStream(uint8_t* packet, int32_t space, uint32_t identity, uint16_t sequence) override;
};

class CQTalkEncV3 : public CQTalkEncHeader {
 public:
  CQTalkEncV3() : CQTalkEncHeader(3, &CQTPacket::BuildV3) {}

 protected:
  uint8_t FlagsFor(int32_t codecSubtype) const override;
  uint8_t ExtraByte() const override;
  int32_t BuildEndOfStream(uint8_t* packet, int32_t space, uint32_t identity, uint16_t sequence) override;
};
