// A fixed table of PCM formats (sample rate, channels) that a node offers
// on its pins: 16-bit, 20 ms types made from it, the entry that best fits an
// upstream format, and the largest frame among the entries. The caller
// builds it on the stack over a constant array.
#pragma once

#include <cstdint>

class CParStrmType;

struct tagPCMTypeItem {
  int32_t sampleRate;
  int32_t channels;
};

class CPCMTypeList {
 public:
  CPCMTypeList(const tagPCMTypeItem* items, int32_t count) : items_(items), count_(count) {}

  // With an upstream type, index 0 is the entry that best fits it and index
  // n the (n-1)-th entry; without one, index n is the n-th entry. The type
  // has one reference for the caller. 3 past the end, 0x80000000 when the
  // type cannot be made.
  int32_t GetMediaType(int32_t index, CParStrmType** out, const CParStrmType* upstream) const;
  // The largest 16-bit 20 ms frame among the entries in bytes; when that is
  // 0, the frame of 48000 Hz stereo.
  int32_t GetMaxFrameBytes() const;

 private:
  const tagPCMTypeItem& BestFit(int32_t rate, int32_t channels) const;

  const tagPCMTypeItem* items_;
  int32_t count_;
};
