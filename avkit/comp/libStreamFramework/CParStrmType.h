// Media types of the audio graph: what flows on a pin (category, codec
// subtype, bit rate, frame duration in 100 ns units, codec setup bytes and
// the audio description). CPCMStrmType adds the frame figures derived from
// rate, channels, bits and duration. Reference counted; a type is filled by
// its creator before it is shared and only read afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "avkit/comp/libStreamFramework/CRefObj.h"

enum : int32_t {
  CAT_NONE = 0,
  CAT_AUDIO = 1,
  CAT_VIDEO = 2,
  CAT_MUX = 3,
  CAT_SUB = 4,
};

enum : int32_t {
  TYPE_NONE = 0,
  TYPE_PCM = 0x1001,
  TYPE_CELT = 0x1003,
  TYPE_SILK = 0x1006,
  TYPE_ECELT = 0x1007,
  TYPE_QT = 0x3001,  // framed audio packet
  TYPE_RR = 0x3002,  // redundancy-coded packet
};

// One 20 ms frame in the graph's 100 ns units.
inline constexpr int32_t kKavoFrameDuration20ms = 200000;

// The 28-byte audio description of a type.
struct tagAudioInfo {
  int32_t sampleRate;
  int32_t bitsPerSample;
  int32_t channels;
  uint8_t params[16];
};
static_assert(sizeof(tagAudioInfo) == 28);

class CParStrmType : public CRefObj {
 public:
  // A type with one reference in *out: audio, the given subtype, duration
  // and bit rate, and rate, channels and bits in its audio description.
  static int32_t Create(CParStrmType** out, int32_t subtype, int32_t sampleRate, int32_t channels,
                        int32_t bits, int32_t duration, int32_t bitRate);
  // The type of framed audio packets (CAT_MUX, TYPE_QT) with one reference
  // in *out.
  static int32_t CreatePacketType(CParStrmType** out);
  // Whether `type` is that packet type (a null type is not).
  static bool IsPacketType(const CParStrmType* type);

  CParStrmType() = default;
  ~CParStrmType() override = default;

  // A new CParStrmType (always this base class) equal to this type.
  virtual int32_t Clone(CParStrmType** out) const;
  virtual int32_t Reset();
  // Copies everything but the two set-only parameters; null resets.
  virtual int32_t CopyFrom(const CParStrmType* src);
  virtual int32_t CopyTo(CParStrmType* dst);
  virtual int32_t GetCategory() const { return category_; }
  virtual int32_t SetCategory(int32_t category);
  virtual int32_t GetSubtype() const { return subtype_; }
  virtual int32_t SetSubtype(int32_t subtype);
  virtual int32_t GetBitRate() const { return bitRate_; }
  virtual int32_t SetBitRate(int32_t bitRate);
  virtual int32_t SetParam1(int32_t value);
  virtual int32_t SetParam2(int32_t value);
  virtual int32_t GetDuration() const { return duration_; }
  virtual int32_t SetDuration(int32_t duration);
  virtual int32_t GetExtraData(int32_t* length, const uint8_t** data) const;
  // Replaces the extra data by `length` new bytes and hands out their address.
  virtual int32_t AllocExtraData(int32_t length, uint8_t** data);
  virtual int32_t GetAudioInfo(tagAudioInfo* out) const;
  virtual int32_t SetAudioInfo(const tagAudioInfo* in);
  virtual const tagAudioInfo* AudioInfo() const { return &audio_; }
  // "[CAT_AUDIO : TYPE_PCM : [sr=16000, ch=1, b=16] ]"
  virtual std::string ToString() const;
  // 1 when category or subtype differ; 0 when equal and not audio; for
  // audio the rate, else channel, else bits difference (this minus other).
  virtual int32_t Compare(const CParStrmType* other) const;

  bool IsPCM() const { return category_ == CAT_AUDIO && subtype_ == TYPE_PCM; }

 protected:
  void ResetFields();
  void CopyFields(const CParStrmType& src);

  int32_t category_ = CAT_NONE;
  int32_t subtype_ = TYPE_NONE;
  int32_t bitRate_ = 0;
  int32_t param1_ = 0;
  int32_t param2_ = 0;
  int32_t duration_ = 0;
  std::vector<uint8_t> extra_;
  tagAudioInfo audio_{};
};

class CPCMStrmType : public CParStrmType {
 public:
  // A PCM type (audio, TYPE_PCM) with one reference in *out; the values are
  // stored as given, the derived figures use 8000 Hz, 16 bits and one
  // channel in place of values that are not positive.
  static int32_t Create(CParStrmType** out, int32_t sampleRate, int32_t channels, int32_t bits,
                        int32_t duration);

  // Bytes of one frame of PCM at these figures (16 bits when bits is not
  // positive, and so on as for a type).
  static int32_t FrameBytes(int32_t sampleRate, int32_t channels, int32_t bits, int32_t duration);

  CPCMStrmType();
  ~CPCMStrmType() override = default;

  int32_t Reset() override;
  int32_t CopyFrom(const CParStrmType* src) override;
  // SetCategory and SetSubtype store only, as for any type: the figures
  // follow at the next change of rate, channels, bits or duration.
  // The bit rate is derived: these three ignore their value.
  int32_t SetBitRate(int32_t bitRate) override;
  int32_t SetParam1(int32_t value) override;
  int32_t SetParam2(int32_t value) override;
  int32_t SetDuration(int32_t duration) override;
  int32_t SetAudioInfo(const tagAudioInfo* in) override;

  int32_t FrameSize() const { return frameSize_; }
  int32_t RateNumerator() const { return rateNum_; }
  int32_t RateDenominator() const { return rateDen_; }
  int32_t DenominatorBound() const { return denBound_; }
  int32_t NumeratorBound() const { return numBound_; }
  int32_t BlockAlign() const { return blockAlign_; }
  int32_t SamplesPerFrame() const { return samples_; }

 private:
  void Recompute();

  int32_t frameSize_ = 0;
  int32_t rateNum_ = 1;
  int32_t rateDen_ = 1;
  int32_t denBound_ = 0;
  int32_t numBound_ = 0;
  int32_t blockAlign_ = 0;
  int32_t samples_ = 0;
};
