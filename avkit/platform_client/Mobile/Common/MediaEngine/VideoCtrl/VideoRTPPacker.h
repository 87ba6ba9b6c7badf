// CVideoRTPPacker: the packing step of a video encoder. It splits one
// encoded frame into a frame group of N data packets and M parity packets
// of one length P and lays them out in the encoder's output area: N + M
// consecutive slots of P + 4 bytes, each a 32-bit length in host byte order
// (always P) followed by the packet. The encoder then hands the packets,
// data first, to its owner's send queue.
//
// Two layouts, fixed per encoder: PackRTPEx writes the single-stream
// layout (23-byte header with a packet sequence number, a 16-byte frame
// extension in packet 0), MultiPackRTPEx the multi-stream layout (12-byte
// header, a 3-byte extension with the wire codec id, optionally followed
// by an option block of type-length-value items). Parity is the
// exclusive-or of the data payloads for M = 1 and the Reed-Solomon code of
// CVideoFecCoder for M >= 2, over everything after each header.
//
// State per encoder object: the sequence counter (from 0 at construction,
// kept across Init and UnInit), the output area (made by Init with width x
// height bytes, grown when a group needs more), the parity coder, the
// remote key-frame echo (sent once) and the option-block length of the
// last frame. Used from the thread that delivers the encoder's output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoFecCoder.h"

// Frame types of the packet header.
enum {
  kVideoFrameKey = 0,
  kVideoFramePredicted = 1,
  kVideoFrameTopLayer = 2,
  kVideoFrameReference = 3,
  kVideoFrameKeyOther = 4,
  kVideoFrameReferenceOther = 5,
  kVideoFrameHwNonReference = 6,
};

// Stream types of the packet header.
enum { kVideoStreamMain = 2, kVideoStreamSmall = 3, kVideoStreamSub = 7 };

// The FEC flag of a frame whose kind has forward error correction on.
constexpr uint8_t kVideoFecOn = 2;

// The packet parameters of one frame kind.
struct tagVideoFecSet {
  int32_t nFecPercent = 0;    // F: parity share in percent
  int32_t nMinFecPkgNum = 0;  // R: parity packets at least
  int32_t nMinSliceSize = 0;  // B: payload bytes of a data packet at least
  int32_t nPkgSize = 1300;    // S: packet size limit
};

// The three sets: key frames (types 0 and 4), reference frames (3 and 5),
// predicted frames (1 and 2).
struct tagVideoFecParam {
  tagVideoFecSet key;
  tagVideoFecSet ref;
  tagVideoFecSet pred;
};

// One encoded frame and its header fields.
struct tagVideoPackFrame {
  const uint8_t* pData = nullptr;
  int32_t nLength = 0;
  uint8_t nStreamType = kVideoStreamMain;
  uint8_t nFrameType = kVideoFrameKey;
  uint8_t nFecFlag = 0;  // kVideoFecOn or 0
  uint8_t nFrameIndex = 0;
  uint8_t nGopIndex = 1;
  uint8_t nRefFrameIndex = 0;
  uint8_t nRotation = 0;
  uint8_t nCodecType = 0;  // as configured on the encoder, 1 to 6
  uint32_t uCaptureTime = 0;
};

class CVideoRTPPacker {
 public:
  static constexpr int kSingleHeader = 23;
  static constexpr int kSingleExtension = 16;
  static constexpr int kMultiHeader = 12;
  static constexpr int kMultiExtension = 3;
  static constexpr int kMaxOptionBlock = 20;
  static constexpr int kMaxDataPkgs = 150;
  static constexpr int kMaxFecPkgs = 60;
  // Longer packets exceed the send ring's slots and the parity coder.
  static constexpr int kMaxPkgLen = CVideoFecCoder::kMaxSpan;
  // Frames shorter than this go in one packet.
  static constexpr int kSmallFrame = 16;
  // The packet size limit of frames of type 6.
  static constexpr int kHwNonRefPkgSize = 1000;

  // The sizes of one frame group.
  struct Group {
    int nDataPkgs = 0;  // N
    int nFecPkgs = 0;   // M
    int nPkgLen = 0;    // P, header included
    uint8_t nFecFlag = 0;
  };

  CVideoRTPPacker();

  // Makes the output area of `areaBytes` (width x height) bytes.
  void Init(size_t areaBytes);
  // Frees the output area; the sequence counter stays.
  void UnInit();
  bool IsInit() const { return !area_.empty(); }

  // The capture time of the remote side's latest key frame, sent in the
  // next single-stream frame's packet 0 and then cleared.
  void SetRemoteKeyFrameEcho(uint32_t captureTime) { keyFrameEcho_ = captureTime; }
  uint32_t RemoteKeyFrameEcho() const { return keyFrameEcho_; }

  // Single-stream layout. `quality` is the quality pair of the frame; its
  // second byte is sent only with `twoByteQuality`. Answers the number of
  // packets written (N + M), 0 when nothing is to be sent.
  int PackRTPEx(const tagVideoPackFrame& frame, const tagVideoFecParam& fec, uint32_t quality,
                bool twoByteQuality);
  // Multi-stream layout. A null `optionBlock` leaves the option block off
  // (no length byte); otherwise its `optionLength` bytes follow the length
  // byte (a block longer than 20 bytes is sent as length 0).
  int MultiPackRTPEx(const tagVideoPackFrame& frame, const tagVideoFecParam& fec,
                     const uint8_t* optionBlock, int optionLength);

  // The group sizes of a frame of `length` bytes with header H and
  // extension E; false when the frame cannot be sent (too many data or
  // parity packets, or packets longer than 2048 bytes), after logging why.
  static bool ComputeGroup(int length, int header, int extension, uint8_t frameType,
                           uint8_t fecFlag, const tagVideoFecParam& fec, Group* out);

  // The option block of the multi-stream layout: item 1 (the picture's
  // offsets inside the encoded frame, big-endian) when fit-inside is on,
  // then item 2 (the first quality value). Answers its length.
  static int BuildOptionBlock(bool fitInside, uint16_t offsetX, uint16_t offsetY,
                              uint8_t quality, uint8_t out[kMaxOptionBlock]);
  // The multi-stream layout's codec id for a configured codec type.
  static uint8_t WireCodecId(int codecType);

  // The reference frame index packet 0 carries, for the software encoder
  // in its temporal mode (1 to 4): key frames 0; type 1 the previous frame;
  // type 2 the last multiple of 3 (mode 4) or the previous frame (mode 1);
  // type 3 three (mode 4) or two (mode 1) frames back; else 0. Frame
  // indexes are the header's bytes and wrap as bytes.
  static uint8_t SoftwareRefFrameIndex(uint8_t frameType, uint8_t frameIndex, int temporalMode);
  // For the hardware encoder: the frame index of the last reference frame
  // (key frames and type 3); a key frame gives 0, and every reference frame
  // is recorded for the frames after it.
  uint8_t HardwareRefFrameIndex(uint8_t frameType, uint8_t frameIndex);

  // The last group written: its sizes, its slots and whether the single
  // packet of a small frame with FEC on is to be sent twice.
  const Group& LastGroup() const { return group_; }
  bool SendTwice() const { return sendTwice_; }
  // The slot area (N + M slots of P + 4 bytes).
  const uint8_t* Area() const { return area_.data(); }
  size_t AreaSize() const { return area_.size(); }
  // Packet k of the last group (P bytes, after its slot length).
  const uint8_t* Packet(int k) const;
  // The sequence number the next single-stream packet takes.
  uint32_t NextSequence() const { return sequence_; }
  int LastOptionLength() const { return lastOptionLength_; }

 private:
  // Lays out the group: zeroes the used area, writes the slot lengths, the
  // payload stream (extension then frame) and the parity; the headers are
  // the caller's.
  bool layout(const tagVideoPackFrame& frame, int header, const uint8_t* extension,
              int extensionLength, const tagVideoFecParam& fec);
  uint8_t* slot(int k) { return area_.data() + static_cast<size_t>(k) * (group_.nPkgLen + 4); }

  std::vector<uint8_t> area_;
  std::vector<const uint8_t*> dataSpans_;
  std::vector<uint8_t*> paritySpans_;
  CVideoFecCoder coder_;
  Group group_;
  bool sendTwice_ = false;
  uint32_t sequence_ = 0;
  uint32_t keyFrameEcho_ = 0;
  int lastOptionLength_ = 0;
  uint8_t lastHwRefIndex_ = 0;
};
