// CAutoDec ("AutoDec"): the last node of a receive chain before the mixer.
// It takes the jitter node's decoded 20 ms frames, still labelled with the
// codec's stream type, relabels them as PCM of the stream's row of
// AutoDecFormatTable, reports each frame's level upstream, keeps the status
// board's receive-stream records, remembers the last ten speaker ids sent
// down the chain and hands every remote speaker's PCM to the application's
// data observer (its network-stream tap, through the six process-wide
// converter slots that every CAutoDec shares). Its own decoder of the row
// serves the statistics query. The graph owns the node and drives it from
// the thread of the receive chain.
#pragma once

#include <cstdint>

#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"

class CDecBase;
class CKAVODataObserver;

class CAutoDec : public CXFormParserBase {
 public:
  using CreateFn = CDecBase* (*)(int32_t rate, int32_t channels, int32_t duration, int32_t codecType);
  using SizeFn = int32_t (*)(int32_t rate);
  struct FormatRow {
    int32_t sampleRate;
    int32_t channels;
    int32_t bitsPerSample;
    int32_t duration;
    int32_t codecType;
    CreateFn create;
    SizeFn maxFrameBytes;
  };
  static constexpr int32_t kRowCount = 8;
  static constexpr int32_t kSpeakerRingSize = 10;
  // The observer's tap for received streams.
  static constexpr int kNetStreamTap = 5;

  struct SpeakerEntry {
    int32_t idLow = 0;
    int32_t idHigh = 0;
    int32_t value = 0;
  };

  CAutoDec();
  ~CAutoDec() override;

  int32_t EnumInputType(int32_t index, CParStrmType** out) override;
  int32_t CheckInputType(const CParStrmType* type) override;
  int32_t EnumOutputType(int32_t index, CParStrmType** out) override;
  int32_t CheckOutputType(const CParStrmType* type) override;
  int32_t GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t ProcessInput(int32_t pin, CDatBuf* buffer) override;
  int32_t ProcessOutput(int32_t pin, CDatBuf* buffer) override;
  int32_t Init() override { return 0; }
  int32_t Uninit() override { return 0; }
  int32_t Start() override;
  int32_t Stop() override;
  // Code 2 from upstream: a record of three ints {id low, id high, value}
  // at `a`.
  int32_t DownstreamEvent(int32_t pin, int32_t code, intptr_t a, intptr_t b) override;

  // out[0] the burst count, out[1] the lost frames of the node's decoder,
  // whose statistics then restart; both 0 without a decoder.
  int32_t GetDecoderStat(int32_t out[2]);
  uint32_t GetErrorFlags() const { return errorFlags_; }
  int32_t GetDecoderError() const { return decoderError_; }

  // The data observer whose network-stream tap gets the decoded PCM, and
  // the format it takes; null stops the tap. Read under the global engine
  // lock.
  void SetDataObserver(CKAVODataObserver* observer, int32_t rate, int32_t channels);

  int32_t SelectedRow() const { return row_; }
  const SpeakerEntry& SpeakerAt(int32_t i) const { return ring_[i]; }
  CDecBase* Decoder() const { return decoder_; }

 private:
  void SelectRowFor(const CParStrmType* type);
  void NetStreamTap(const uint8_t* pcm, int32_t length);

  int64_t inputTime_ = 0;
  uint32_t inputFlags_ = 0;
  bool outputPending_ = false;
  CDecBase* decoder_ = nullptr;
  int32_t row_ = -1;
  bool typeChangePending_ = false;
  SpeakerEntry ring_[kSpeakerRingSize];
  int32_t nextSlot_ = 0;
  CDatBuf* held_ = nullptr;
  CSysLock lock_{true};
  uint32_t errorFlags_ = 0;
  int32_t decoderError_ = 0;
  uint32_t speakerLow_ = 0;
  uint32_t speakerHigh_ = 0;
  CKAVODataObserver* observer_ = nullptr;
  int32_t tapRate_ = 0;
  int32_t tapChannels_ = 0;
};

extern const CAutoDec::FormatRow AutoDecFormatTable[CAutoDec::kRowCount];
