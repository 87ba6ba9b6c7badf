// The header of every encoded audio packet: who sent it, when its first
// sample was taken, codec, rate and channels, and how the payload is split
// into frames; plus the small report payload carried inside a frame. The
// operations keep no state outside the caller's descriptor or writer, never
// allocate and never read or write past the lengths they are given.
// Multi-byte fields are big-endian.
#pragma once

#include <cstdint>

inline constexpr uint32_t kQTValidMark = 0x12345678;

// A parsed packet (in memory only).
struct QTPacketInfo {
  uint8_t flags = 0;  // byte 2 of layouts 2 and 3; 0x9E for layouts 0 and 1
  uint8_t version = 0;
  uint8_t layout = 0;
  uint32_t senderId = 0;
  uint32_t timestamp = 0;
  uint8_t reservedLow = 0;   // low nibble of byte 0 (layout 2)
  uint8_t reservedHigh = 0;  // high nibble of byte 1 (layout 2)
  uint8_t channels = 0;
  uint8_t rateIndex = 0;
  uint8_t codecIndex = 0;
  uint8_t framesPerPacket = 0;
  uint32_t controlCode = 0;
  uint16_t sequence = 0;
  uint16_t extensionValue = 0;
  uint8_t sourceCount = 0;
  uint8_t sources[48] = {};
  uint32_t validMark = 0;
  int32_t status = 0;
  const uint8_t* packet = nullptr;
  int32_t length = 0;
  const uint8_t* cursor = nullptr;
  int32_t remaining = 0;
  uint32_t areaLength = 0;
  uint8_t wholeFrameTaken = 0;  // the one frame of an unframed payload was returned
  // The last frame returned was what a version 5 packet carries after its
  // frame list: the bytes from the list's closing zero length on.
  uint8_t appendedPart = 0;
};

// The state of a packet being written.
struct QTFrameWriter {
  uint32_t validMark = 0;
  uint8_t flags = 0;
  uint8_t* packet = nullptr;
  int32_t capacity = 0;
  uint8_t* cursor = nullptr;
  int32_t left = 0;
  uint8_t twoByteLengths = 0;
  uint8_t lengthPrefix = 0;
  int32_t status = 0;  // 0, -1 a frame or terminator did not fit, -5 an extension item did not fit
};

// The per-stream header values a framer keeps.
struct QTHeaderTemplate {
  uint32_t size = 80;
  uint8_t flags = 0;
  uint8_t version = 0;
  uint32_t senderId = 0;
  uint32_t timestamp = 0;  // in ticks of the stream's rate
  uint8_t channels = 1;
  uint8_t rateIndex = 0;
  uint8_t codecIndex = 0;
  uint8_t framesPerPacket = 1;
  uint16_t sequence = 0;
  uint8_t hasExtensionValue = 0;
  uint16_t extensionValue = 0;
  uint8_t sourceCount = 0;  // 0..6
  uint8_t sources[48] = {};
};

// A parsed report payload.
struct QTReport {
  uint16_t version = 0;
  uint8_t value = 0;  // tag 0x0002
  uint8_t reserved1 = 0;
  uint32_t secondWord = 0;  // tag 0x3004
  uint32_t firstWord = 0;
  uint8_t reserved2[4] = {};
  uint64_t value3005 = 0;
  uint64_t value3006 = 0;  // low 32 bits: a millisecond time stamp
};

class CQTPacket {
 public:
  // 0, or a negative status (also kept in the descriptor): -2 short or
  // truncated or unsupported version, -3 unknown layout or bad frames per
  // packet, -4 bad area length or control frame, -6 malformed extension items.
  static int32_t Parse(const uint8_t* packet, int32_t length, QTPacketInfo* out);
  // 0 a frame returned, 1 no more frames, negative an error. After the
  // last frame of a version 5 packet with framed payload it returns the
  // appended part (marked in the descriptor), then 1.
  static int32_t NextFrame(QTPacketInfo* info, const uint8_t** frame, uint32_t* frameLength);
  // The width of a parsed layout 2 or 3 packet's frame length prefix (and
  // of its closing zero length): 0, 1 or 2 bytes; 0 for other layouts.
  static int32_t LengthPrefixBytes(const QTPacketInfo& info);

  // Write a layout 2 or layout 3 header and prepare the writer; answer the
  // writer's status.
  static int32_t BuildV2(const QTHeaderTemplate* header, uint8_t* packet, int32_t capacity, QTFrameWriter* out);
  static int32_t BuildV3(const QTHeaderTemplate* header, uint8_t* packet, int32_t capacity, QTFrameWriter* out);
  static int32_t AddFrame(QTFrameWriter* writer, const void* frame, int32_t length);
  static int32_t Finish(QTFrameWriter* writer, int32_t* packetLength);
  static int32_t GetMaxPacketSize(const QTHeaderTemplate* header, int32_t frames, int32_t payloadBytes);
  // A complete layout 3, version 1 end-of-stream packet; 0 or -1.
  static int32_t BuildControlPacket(const QTHeaderTemplate* header, uint8_t* packet, int32_t capacity,
                                    int32_t* packetLength);
  static int32_t ParseReport(const uint8_t* payload, int32_t length, QTReport* out);

  // The sampling rate of a rate index (0 for 1, 3, 5 and unknown ones).
  static int32_t SampleRate(uint8_t rateIndex);
  // The stream type of a codec index, 0 for an unknown one.
  static int32_t StreamType(uint8_t codecIndex);
  // The other way: the index of a sampling rate and of a stream type; -1
  // when the header has none for it.
  static int32_t RateIndex(int32_t sampleRate);
  static int32_t CodecIndex(int32_t streamType);
  // Capture time in 100 ns units to header ticks of the rate, and back.
  static uint32_t TimeToTicks(uint64_t time100ns, uint8_t rateIndex);
  static uint64_t TicksToTime(uint32_t ticks, uint8_t rateIndex);
};
