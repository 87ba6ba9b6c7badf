/*
 * Holds the media description of a pin and, for PCM, works out the frame figures that follow from
 * it. The base type stores what its setters are given. CPCMStrmType ends its duration, audio, copy
 * and reset calls with Recompute, which runs the stored values through Derive and overwrites the
 * derived fields, bit rate included. Copies go through the virtual CopyFrom, so a PCM target
 * refreshes its figures whatever type it copies.
 */
#include "avkit/comp/libStreamFramework/CParStrmType.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "avkit/comp/libStreamFramework/KavoResult.h"

namespace strmtype_detail {

const char* CategoryName(int32_t category) {
  switch (category) {
    case CAT_NONE: return "CAT_NONE";
    case CAT_AUDIO: return "CAT_AUDIO";
    case CAT_VIDEO: return "CAT_VIDEO";
    case CAT_MUX: return "CAT_MUX";
    case CAT_SUB: return "CAT_SUB";
    default: return "CAT_UNKNOWN";
  }
}

const char* SubtypeName(int32_t subtype) {
  switch (subtype) {
    case TYPE_NONE: return "TYPE_NONE";
    case TYPE_PCM: return "TYPE_PCM";
    case TYPE_CELT: return "TYPE_CELT";
    case TYPE_SILK: return "TYPE_SILK";
    case TYPE_ECELT: return "TYPE_ECELT";
    case TYPE_QT: return "TYPE_QT";
    case TYPE_RR: return "TYPE_RR";
    default: return "TYPE_UNKNOWN";
  }
}

// One second in the 100 ns units of the durations, so rate / kUnitsPerSecond is samples per unit.
constexpr int32_t kUnitsPerSecond = 10000000;

struct PCMFigures {
  int32_t num = 1;
  int32_t den = 1;
  int32_t denBound = 0;
  int32_t numBound = 0;
  int32_t blockAlign = 0;
  int32_t samples = 0;
  int32_t frame = 0;
  int32_t bitRate = 0;
};

// Replaces a rate, bits or channels value that is not positive, but takes duration as given, so 0
// yields an empty frame. 48000 Hz, stereo, 16 bits and 200000 units give 960 samples, 4 bytes per
// block and a 3840-byte frame.
PCMFigures Derive(int32_t rate, int32_t channels, int32_t bits, int32_t duration) {
  const int32_t r = rate > 0 ? rate : 8000;
  const int32_t b = bits > 0 ? bits : 16;
  const int32_t c = channels > 0 ? channels : 1;
  int32_t x = r;
  int32_t y = kUnitsPerSecond;
  // Euclid's algorithm leaves the greatest common divisor in x. For 48000 and 10000000 it is
  // 16000, which reduces the ratio to 3 / 625; for 44100 it is 100, giving 441 / 100000. As r is
  // positive, x ends above 0 and can be divided by.
  while (y != 0) {
    const int32_t t = x % y;
    x = y;
    y = t;
  }
  PCMFigures f;
  f.num = r / x;
  f.den = kUnitsPerSecond / x;
  f.denBound = 0x7FFFFFFF / f.den;
  f.numBound = 0x7FFFFFFF / f.num;
  // Inside this range duration * num fits in 32 bits; for the ratio 3 / 625 the bound is
  // 715827882. Beyond it the product is formed in 64 bits. Both divisions drop a partial sample.
  if (duration > -f.numBound && duration < f.numBound) {
    f.samples = duration * f.num / f.den;
  } else {
    f.samples = static_cast<int32_t>(static_cast<int64_t>(duration) * f.num / f.den);
  }
  f.blockAlign = c * b / 8;
  f.frame = f.blockAlign * f.samples;
  f.bitRate = r * b;
  return f;
}

}  // namespace strmtype_detail

int32_t CParStrmType::Create(CParStrmType** out, int32_t subtype, int32_t sampleRate,
                             int32_t channels, int32_t bits, int32_t duration, int32_t bitRate) {
  if (out == nullptr) return KAVO_NULL_POINTER;
  *out = nullptr;
  auto* type = new (std::nothrow) CParStrmType();
  if (type == nullptr) return KAVO_OUT_OF_MEMORY;
  type->AddRef();
  type->category_ = CAT_AUDIO;
  type->subtype_ = subtype;
  type->duration_ = duration;
  type->bitRate_ = bitRate;
  type->audio_.sampleRate = sampleRate;
  type->audio_.channels = channels;
  type->audio_.bitsPerSample = bits;
  *out = type;
  return KAVO_OK;
}

int32_t CParStrmType::CreatePacketType(CParStrmType** out) {
  const int32_t r = Create(out, TYPE_QT, 0, 0, 0, 0, 0);
  // Create marks the type as audio, so the category is replaced afterwards, and only when *out
  // holds an object.
  if (r == KAVO_OK) (*out)->category_ = CAT_MUX;
  return r;
}

bool CParStrmType::IsPacketType(const CParStrmType* type) {
  return type != nullptr && type->GetCategory() == CAT_MUX && type->GetSubtype() == TYPE_QT;
}

// Leaves param1_ and param2_ alone, as CopyFields does. clear keeps the vector's capacity, so
// shrink_to_fit asks for the memory to be given back.
void CParStrmType::ResetFields() {
  category_ = CAT_NONE;
  subtype_ = TYPE_NONE;
  bitRate_ = 0;
  duration_ = 0;
  extra_.clear();
  extra_.shrink_to_fit();
  std::memset(&audio_, 0, sizeof(audio_));
}

void CParStrmType::CopyFields(const CParStrmType& src) {
  category_ = src.category_;
  subtype_ = src.subtype_;
  bitRate_ = src.bitRate_;
  extra_ = src.extra_;
  duration_ = src.duration_;
  audio_ = src.audio_;
}

// Unlike Create, leaves *out untouched when the allocation fails. The clone has both set-only
// parameters at 0; from a CPCMStrmType it takes the bit rate but none of the other derived
// figures.
int32_t CParStrmType::Clone(CParStrmType** out) const {
  if (out == nullptr) return KAVO_NULL_POINTER;
  auto* type = new (std::nothrow) CParStrmType();
  if (type == nullptr) return KAVO_OUT_OF_MEMORY;
  type->AddRef();
  type->CopyFields(*this);
  *out = type;
  return KAVO_OK;
}

int32_t CParStrmType::Reset() {
  ResetFields();
  return KAVO_OK;
}

int32_t CParStrmType::CopyFrom(const CParStrmType* src) {
  if (src == nullptr) return Reset();
  if (src != this) CopyFields(*src);
  return KAVO_OK;
}

int32_t CParStrmType::CopyTo(CParStrmType* dst) {
  if (dst == nullptr) {
    Reset();
    return KAVO_OK;
  }
  // Virtual call: a CPCMStrmType target also recomputes its figures.
  return dst->CopyFrom(this);
}

int32_t CParStrmType::SetCategory(int32_t category) {
  category_ = category;
  return KAVO_OK;
}

int32_t CParStrmType::SetSubtype(int32_t subtype) {
  subtype_ = subtype;
  return KAVO_OK;
}

int32_t CParStrmType::SetBitRate(int32_t bitRate) {
  bitRate_ = bitRate;
  return KAVO_OK;
}

int32_t CParStrmType::SetParam1(int32_t value) {
  param1_ = value;
  return KAVO_OK;
}

int32_t CParStrmType::SetParam2(int32_t value) {
  param2_ = value;
  return KAVO_OK;
}

int32_t CParStrmType::SetDuration(int32_t duration) {
  duration_ = duration;
  return KAVO_OK;
}

// Lends the type's own buffer: the address holds until the extra data is reallocated, copied over
// or reset, or the type is destroyed. Without extra data the caller gets length 0 and null, still
// with KAVO_OK.
int32_t CParStrmType::GetExtraData(int32_t* length, const uint8_t** data) const {
  if (length == nullptr || data == nullptr) return KAVO_NULL_POINTER;
  *length = static_cast<int32_t>(extra_.size());
  *data = extra_.empty() ? nullptr : extra_.data();
  return KAVO_OK;
}

// The new bytes are zero. A length of 0 or less still discards the old data and hands out null
// with KAVO_OK.
int32_t CParStrmType::AllocExtraData(int32_t length, uint8_t** data) {
  if (data == nullptr) return KAVO_NULL_POINTER;
  extra_.clear();
  extra_.shrink_to_fit();
  if (length > 0) extra_.assign(static_cast<size_t>(length), 0);
  *data = extra_.empty() ? nullptr : extra_.data();
  return KAVO_OK;
}

int32_t CParStrmType::GetAudioInfo(tagAudioInfo* out) const {
  if (out == nullptr) return KAVO_NULL_POINTER;
  *out = audio_;
  return KAVO_OK;
}

int32_t CParStrmType::SetAudioInfo(const tagAudioInfo* in) {
  if (in == nullptr) return KAVO_NULL_POINTER;
  audio_ = *in;
  return KAVO_OK;
}

std::string CParStrmType::ToString() const {
  std::string text = "[";
  text += strmtype_detail::CategoryName(category_);
  text += " : ";
  text += strmtype_detail::SubtypeName(subtype_);
  text += " : ";
  if (category_ == CAT_AUDIO) {
    char details[96];
    std::snprintf(details, sizeof(details), "[sr=%d, ch=%d, b=%d]", audio_.sampleRate,
                  audio_.channels, audio_.bitsPerSample);
    text += details;
  } else {
    text += "[]";
  }
  text += " ]";
  return text;
}

// Duration, bit rate, extra data and params take no part. 48000 Hz against 16000 Hz gives 32000
// and the reverse -32000, but a category or subtype mismatch gives 1 from either side, so the
// result is no sort order.
int32_t CParStrmType::Compare(const CParStrmType* other) const {
  if (other == nullptr) return 1;
  if (category_ != other->category_ || subtype_ != other->subtype_) return 1;
  if (category_ != CAT_AUDIO) return 0;
  if (audio_.sampleRate != other->audio_.sampleRate)
    return audio_.sampleRate - other->audio_.sampleRate;
  if (audio_.channels != other->audio_.channels) return audio_.channels - other->audio_.channels;
  return audio_.bitsPerSample - other->audio_.bitsPerSample;
}

CPCMStrmType::CPCMStrmType() { Recompute(); }

int32_t CPCMStrmType::Create(CParStrmType** out, int32_t sampleRate, int32_t channels,
                             int32_t bits, int32_t duration) {
  if (out == nullptr) return KAVO_NULL_POINTER;
  *out = nullptr;
  auto* type = new (std::nothrow) CPCMStrmType();
  if (type == nullptr) return KAVO_OUT_OF_MEMORY;
  type->AddRef();
  type->category_ = CAT_AUDIO;
  type->subtype_ = TYPE_PCM;
  type->audio_.sampleRate = 8000;
  type->audio_.bitsPerSample = 16;
  type->audio_.channels = 1;
  type->duration_ = kKavoFrameDuration20ms;
  type->bitRate_ = 128000;
  type->audio_.sampleRate = sampleRate;
  type->audio_.channels = channels;
  type->audio_.bitsPerSample = bits;
  type->duration_ = duration;
  // Reads category, subtype, audio description and duration, so it has to follow their assignment;
  // it also replaces bitRate_.
  type->Recompute();
  *out = type;
  return KAVO_OK;
}

int32_t CPCMStrmType::FrameBytes(int32_t sampleRate, int32_t channels, int32_t bits,
                                 int32_t duration) {
  return strmtype_detail::Derive(sampleRate, channels, bits, duration).frame;
}

void CPCMStrmType::Recompute() {
  // Any other type has no PCM frame. The ratio becomes 1 / 1, which keeps the denominator from
  // being 0, and a bit rate copied from a coded type is cleared.
  if (!IsPCM()) {
    frameSize_ = 0;
    rateNum_ = 1;
    rateDen_ = 1;
    denBound_ = 0;
    numBound_ = 0;
    blockAlign_ = 0;
    samples_ = 0;
    bitRate_ = 0;
    return;
  }
  const auto f = strmtype_detail::Derive(audio_.sampleRate, audio_.channels, audio_.bitsPerSample,
                                         duration_);
  rateNum_ = f.num;
  rateDen_ = f.den;
  denBound_ = f.denBound;
  numBound_ = f.numBound;
  blockAlign_ = f.blockAlign;
  samples_ = f.samples;
  frameSize_ = f.frame;
  bitRate_ = f.bitRate;
}

int32_t CPCMStrmType::Reset() {
  // Clearing comes first: Recompute then finds a type that is not PCM and clears the derived
  // figures as well.
  ResetFields();
  Recompute();
  return KAVO_OK;
}

int32_t CPCMStrmType::CopyFrom(const CParStrmType* src) {
  if (src == nullptr) return Reset();
  CParStrmType::CopyFrom(src);
  Recompute();
  return KAVO_OK;
}

int32_t CPCMStrmType::SetBitRate(int32_t) { return KAVO_OK; }

int32_t CPCMStrmType::SetParam1(int32_t) { return KAVO_OK; }

int32_t CPCMStrmType::SetParam2(int32_t) { return KAVO_OK; }

int32_t CPCMStrmType::SetDuration(int32_t duration) {
  duration_ = duration;
  Recompute();
  return KAVO_OK;
}

int32_t CPCMStrmType::SetAudioInfo(const tagAudioInfo* in) {
  int32_t result = KAVO_NULL_POINTER;
  if (in != nullptr) {
    audio_ = *in;
    result = KAVO_OK;
  }
  // Runs for a null argument too, so even a refused call brings the figures in line with a
  // category or subtype set earlier.
  Recompute();
  return result;
}
