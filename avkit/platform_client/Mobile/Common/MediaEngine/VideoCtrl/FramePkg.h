// CFramePkg: the receive side's store of one video frame (or of one part
// of a frame split by its sender) in the multi-stream layout: N data
// packets and M parity packets of one length, each with the 12-byte header
// (capture time, stream type, frame type, packet index, N, M, block code,
// frame index, GOP index). It keeps the payloads in fixed slots, rebuilds
// lost data packets from the parity (exclusive-or for M = 1, CVideoFecCoder
// for M >= 2) and joins the data payloads into one frame buffer described by
// a tagRecvVideoFrame.
//
// The video jitter buffer owns every package and uses it from one thread
// at a time. Peer bytes are checked before they move memory: a packet
// shorter than its header is dropped, and a packet-0 payload shorter than
// its frame extension or a tail length that would eat its part fails the
// package.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CVideoFecCoder;

// One finished frame, as the decode thread takes it from the jitter buffer.
struct tagRecvVideoFrame {
  static constexpr int kMaxOptionBytes = 20;
  static constexpr int kTrailerBytes = 6;

  std::vector<uint8_t> frame;  // the joined frame (empty: none)
  int32_t nLength = 0;         // bytes of frame data in `frame`
  int32_t nRotation = 0;
  int32_t nGopIndex = 0;
  int32_t nFrameType = 0;
  int32_t nFrameIndex = 0;
  uint32_t uCaptureTime = 0;
  int32_t nRefFrameIndex = 0;
  int32_t nCodecType = 2;
  int32_t nQuality = 0;
  uint8_t option[kMaxOptionBytes] = {};
  int32_t nOptionLen = 0;
  uint8_t bMerged = 0;
  uint8_t trailer[kTrailerBytes] = {};

  // A buffer with at least one byte of frame data.
  bool HasFrame() const { return !frame.empty() && nLength >= 1; }
};

// The capture time of a packet's header (bytes 0 to 3, little-endian).
inline uint32_t PacketCaptureTime(const uint8_t* packet) {
  return static_cast<uint32_t>(packet[0]) | static_cast<uint32_t>(packet[1]) << 8 |
         static_cast<uint32_t>(packet[2]) << 16 | static_cast<uint32_t>(packet[3]) << 24;
}

// Walks the option items (type byte, length byte, value) of `length`
// bytes, calling visit(type, value, value length) for each; an item whose
// value runs past the bytes ends the walk.
template <typename Visit>
void WalkOptionItems(const uint8_t* items, int32_t length, Visit visit) {
  for (int32_t at = 0; at + 2 <= length;) {
    const int32_t len = items[at + 1];
    if (at + 2 + len > length) return;
    visit(items[at], items + at + 2, len);
    at += 2 + len;
  }
}

// The codec type of a multi-stream wire codec id: 1, 2, 3 give the H.264
// types 3, 4, 5, 5 gives HEVC (6), anything else none (2).
int32_t CodecTypeOfWireId(uint8_t wireId);

class CFramePkg {
 public:
  enum State { kFilling = 0, kComplete = 2, kFailed = 4 };
  static constexpr int kHeader = 12;
  static constexpr int kDataSlots = 255;
  static constexpr int kParitySlots = 128;

  CFramePkg(int32_t frameIndex, int32_t gopIndex, int32_t pkgLen, int32_t partCount,
            int32_t partIndex, int32_t frameType, bool layout, bool optionBlock);
  ~CFramePkg();
  CFramePkg(const CFramePkg&) = delete;
  CFramePkg& operator=(const CFramePkg&) = delete;

  // Takes one packet of `length` bytes; when this completes a single-part
  // frame, `record` receives it. Answers the state afterwards.
  int WriteData(const uint8_t* packet, int32_t length, tagRecvVideoFrame* record);
  // 1 when every data payload of `payloadLength` bytes is present, after
  // rebuilding what the parity allows; else 0.
  int CalculateFrameData(int32_t payloadLength);
  // Joins a complete single-part frame into a new buffer of `record`.
  void GetFrameData(tagRecvVideoFrame* record, int32_t payloadLength);
  // Appends this part's frame data at `dest`, which has room for
  // StoredBytes() bytes; *outLength receives the part's length (0 and the
  // package failed when it cannot be joined).
  void GetPartData(uint8_t* dest, int32_t* outLength, tagRecvVideoFrame* record);

  int state() const { return m_nState; }
  int32_t StoredBytes() const { return m_nStoredBytes; }
  int32_t ReceivedPackets() const { return m_nRecvPkgs; }
  int32_t ParityStored() const { return m_nFecStored; }
  int32_t DataCount() const { return m_nPkgNum; }
  int32_t FecCount() const { return m_nFecCount; }
  int32_t FrameIndex() const { return m_nFrameIndex; }
  int32_t GopIndex() const { return m_nGopIndex; }
  int32_t FrameType() const { return m_nFrameType; }
  int32_t PartCount() const { return m_nPartCount; }
  int32_t PartIndex() const { return m_nPartIndex; }
  int32_t PkgLen() const { return m_nPkgLen; }
  // The layout switch (the receive side reads the multi-stream layout).
  bool Layout() const { return m_bLayout; }

 private:
  struct Slot {
    int32_t index = -1;
    std::vector<uint8_t> buffer;
    int32_t length = 0;
  };

  // 1 stored, 0 duplicate, -1 refused.
  int StorePacket(const uint8_t* packet, int32_t length);
  // The frame extension of data packet 0 into `record`: its length, or -1
  // when the payload is shorter than the extension it announces.
  int ReadFrameHead(const uint8_t* payload, int32_t payloadLength, tagRecvVideoFrame* record);
  // Shared by the two joins: slot 0 from its extension, then the other
  // data slots in order into `dest` (room for the stored bytes). Answers
  // the extension length, -1 when the package fails.
  int Join(uint8_t* dest, tagRecvVideoFrame* record, bool part, int32_t* joined);
  // The trailer check over `dest` (stored bytes long): shortens *length.
  void TakeTrailer(const uint8_t* dest, int32_t* length, tagRecvVideoFrame* record) const;
  void ClearSlots();
  int RecoverXor(int32_t payloadLength);
  int RecoverReedSolomon(int32_t payloadLength);

  int32_t m_nFrameIndex;
  int32_t m_nGopIndex;
  int32_t m_nPkgLen;
  int32_t m_nPartCount;
  int32_t m_nPartIndex;
  int32_t m_nFrameType;
  bool m_bLayout;
  bool m_bOptionBlock;
  int m_nState = kFilling;
  int32_t m_nStoredBytes = 0;
  int32_t m_nRecvPkgs = 0;
  int32_t m_nFecStored = 0;
  int32_t m_nPkgNum = 0;
  int32_t m_nFecCount = 0;
  uint32_t m_uCaptureTime = 0;
  Slot m_data[kDataSlots];
  Slot m_parity[kParitySlots];
  std::unique_ptr<CVideoFecCoder> m_pFec;
};
