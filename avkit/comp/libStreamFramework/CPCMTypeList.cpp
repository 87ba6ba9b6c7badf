/*
 * Offers the entries of a PCM format table as stream types of 16-bit, 20 ms frames. When an
 * upstream type is known, GetMediaType puts the entry that suits it best in front of the plain
 * list, so a caller trying indexes in order meets it first. GetMaxFrameBytes gives the frame size
 * that covers each entry of the table.
 */
#include "avkit/comp/libStreamFramework/CPCMTypeList.h"

#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

// The result refers into the table, which must hold at least one entry; GetMediaType checks that
// first.
const tagPCMTypeItem& CPCMTypeList::BestFit(int32_t rate, int32_t channels) const {
  const tagPCMTypeItem* above = nullptr;
  for (int32_t i = 0; i < count_; ++i) {
    const tagPCMTypeItem& e = items_[i];
    if (e.sampleRate == rate && e.channels == channels) return e;
    if (e.sampleRate >= rate && e.channels >= channels) {
      // Picks the lowest sufficient rate, then the fewest channels. For 16000 Hz stereo, a table
      // of 16000 Hz mono and 48000 Hz stereo gives the latter, since mono would lose a channel. Of
      // equal entries the first stays.
      if (above == nullptr || e.sampleRate < above->sampleRate ||
          (e.sampleRate == above->sampleRate && e.channels < above->channels)) {
        above = &e;
      }
    }
  }
  if (above != nullptr) return *above;
  // Nothing covers the upstream format: the highest rate, with the channel
  // count nearest the upstream one.
  const tagPCMTypeItem* highest = nullptr;
  for (int32_t i = 0; i < count_; ++i) {
    const tagPCMTypeItem& e = items_[i];
    if (highest == nullptr || e.sampleRate > highest->sampleRate) {
      highest = &e;
    } else if (e.sampleRate == highest->sampleRate) {
      // For a stereo upstream, a stereo entry replaces a mono one of the same rate; for a mono
      // upstream the reverse holds.
      const bool up = e.channels > highest->channels && e.channels <= channels;
      const bool down = e.channels < highest->channels && e.channels >= channels;
      if (up || down) highest = &e;
    }
  }
  if (highest == nullptr || highest->sampleRate == 0) return items_[0];
  return *highest;
}

int32_t CPCMTypeList::GetMediaType(int32_t index, CParStrmType** out,
                                   const CParStrmType* upstream) const {
  if (out == nullptr) return KAVO_NULL_POINTER;
  *out = nullptr;
  if (items_ == nullptr || count_ < 1 || index < 0) return KAVO_NO_MORE_ITEM;
  const tagPCMTypeItem* item = nullptr;
  if (upstream != nullptr) {
    if (index == 0) {
      const tagAudioInfo* info = upstream->AudioInfo();
      // The best fit takes index 0 and moves the table up by one: three entries answer to indexes
      // 0 to 3, and the best one appears twice.
      item = &BestFit(info->sampleRate, info->channels);
    } else if (index - 1 < count_) {
      item = &items_[index - 1];
    }
  } else if (index < count_) {
    item = &items_[index];
  }
  if (item == nullptr) return KAVO_NO_MORE_ITEM;
  if (CPCMStrmType::Create(out, item->sampleRate, item->channels, 16, kKavoFrameDuration20ms) !=
          KAVO_OK ||
      *out == nullptr) {
    return KAVO_OUT_OF_MEMORY;
  }
  return KAVO_OK;
}

int32_t CPCMTypeList::GetMaxFrameBytes() const {
  int32_t largest = 0;
  for (int32_t i = 0; items_ != nullptr && i < count_; ++i) {
    const int32_t bytes = CPCMStrmType::FrameBytes(items_[i].sampleRate, items_[i].channels, 16,
                                                   kKavoFrameDuration20ms);
    if (bytes > largest) largest = bytes;
  }
  // An empty table, or one without a positive frame size, still yields a usable buffer size: 20 ms
  // of 48000 Hz stereo, 960 frames of 4 bytes or 3840 bytes.
  if (largest == 0) largest = CPCMStrmType::FrameBytes(48000, 2, 16, kKavoFrameDuration20ms);
  return largest;
}
