// Data buffers of the audio graph.
//
// A CDatBlk is raw payload storage of a fixed size; a CDatBuf is the
// descriptor that travels between nodes: the valid range of its payload
// block, timestamps in 100 ns units, flags, the source id, a reference to
// the media type and the attribute words the codec, packet and redundancy
// nodes write and read. Both come from pools (CDatBlkAlloc, CDatBufAlloc)
// and go back to them with their last reference.
#pragma once

#include <cstdint>

#include "avkit/comp/libStreamFramework/CRefBlk.h"

class CParStrmType;

// CDatBuf flag bits with a meaning for the framework.
inline constexpr uint32_t KAVO_BUF_END_OF_STREAM = 0x2;
inline constexpr uint32_t KAVO_BUF_NEW_FORMAT = 0x80;
inline constexpr uint32_t KAVO_BUF_SOURCE_ID_VALID = 0x100;

// The encoder node's settings as they were applied (valid with flag 0x400).
struct EncParamAnnotation {
  int32_t framesPerPacket = 0;
  int32_t internalSampleRate = 0;
  int32_t complexity = 0;
  int32_t packetLoss = 0;
};

class CDatBlk : public CRefBlk {
 public:
  explicit CDatBlk(int32_t size);
  ~CDatBlk() override;

  int32_t Size() const { return size_; }
  uint8_t* Data() { return data_; }
  const uint8_t* Data() const { return data_; }

 private:
  int32_t size_;
  uint8_t* data_;
};

class CDatBuf : public CRefBlk {
 public:
  CDatBuf() = default;
  ~CDatBuf() override;

  // Clears the descriptor for reuse; the codec, packet and redundancy words
  // keep their values.
  void OnRecycle() override;

  // Copies every carried attribute of `source` into `target`; block and
  // media type are shared afterwards.
  static int32_t CopyAttr(const CDatBuf* source, CDatBuf* target);
  // The same but `target` keeps its own block, offset and length.
  static int32_t CopyAttrKeepPayload(const CDatBuf* source, CDatBuf* target);

  CDatBlk* Block() const { return block_; }
  // Holds `block` (one new reference), releasing the old one.
  void SetBlock(CDatBlk* block);
  CParStrmType* MediaType() const { return type_; }
  void SetMediaType(CParStrmType* type);
  // The valid bytes: the block's data from the offset on (null without block).
  uint8_t* Payload() const;
  // The bytes the block has room for from the offset on (0 without block).
  int32_t Capacity() const;
  // Makes the buffer an end-of-stream marker: no bytes, flag 0x2 alone.
  void MarkEndOfStream() {
    length = 0;
    flags = KAVO_BUF_END_OF_STREAM;
  }
  // A node's pending end of stream: when *pending is set, clears it, makes
  // `buffer` the marker and answers true.
  static bool TakeEndOfStream(bool* pending, CDatBuf* buffer) {
    if (!*pending) return false;
    *pending = false;
    buffer->MarkEndOfStream();
    return true;
  }

  int32_t offset = 0;
  int32_t length = 0;
  int64_t timestamp = 0;
  int64_t arrivalTime = 0;
  uint32_t flags = 0;
  uint32_t sourceIdLow = 0;
  uint32_t sourceIdHigh = 0;
  int32_t codecWord1 = 1;  // frames in the codec packet (the speech decoder counts by it)
  int32_t codecWord2 = 1;
  uint8_t reserved1[8];
  int16_t codecHalf = 0;
  int32_t codecWord3 = 0;
  int32_t sequence = 0;
  int64_t arrivalMs = 0;
  int32_t packetWord = 1;
  int32_t codecWord4 = 0;
  int32_t redundancyWord1 = 0;
  int32_t codecWord5 = 0;
  int32_t redundancyWord2 = 0;
  int32_t redundancyWord3 = 1;
  EncParamAnnotation encParam;
  // The echo processing's indication for the frame (0 or 1), read by the
  // gain control.
  int32_t echoFlag = 0;

 private:
  CDatBlk* block_ = nullptr;
  CParStrmType* type_ = nullptr;
};

// A pool of payload blocks of one size.
class CDatBlkAlloc : public CRefBlkAlloc {
 public:
  // A pool with one reference for the caller.
  static CDatBlkAlloc* Create();

  CRefBlk* NewBlock() override;
  int32_t Preallocate(int32_t count) override { return CRefBlkAlloc::Preallocate(count); }
  virtual int32_t Reserved() { return -1; }
  // Sets the size of the blocks made from now on, then preallocates.
  virtual int32_t SetBlockSize(int32_t size, int32_t count);

  int32_t BlockSize() const { return blockSize_; }
  // A block with one reference, or null.
  CDatBlk* TakeBlock() { return static_cast<CDatBlk*>(Take()); }

 private:
  int32_t blockSize_ = 0;
};

// A pool of buffer descriptors.
class CDatBufAlloc : public CRefBlkAlloc {
 public:
  static CDatBufAlloc* Create();

  CRefBlk* NewBlock() override;
  CDatBuf* TakeBuf() { return static_cast<CDatBuf*>(Take()); }
};
