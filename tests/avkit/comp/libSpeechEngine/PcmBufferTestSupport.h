// Test help for the processing nodes: owning handles for buffers and media
// types, a 16-bit PCM type, a buffer over given samples and the samples a
// buffer holds.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"

namespace pcm_buffer_test {

using Samples = std::vector<int16_t>;

struct Releaser {
  void operator()(CRefObj* p) const { p->Release(); }
};
using BufPtr = std::unique_ptr<CDatBuf, Releaser>;
using TypePtr = std::unique_ptr<CParStrmType, Releaser>;

// 16-bit, 20 ms.
inline TypePtr Pcm(int32_t rate, int32_t channels) {
  CParStrmType* t = nullptr;
  CPCMStrmType::Create(&t, rate, channels, 16, kKavoFrameDuration20ms);
  return TypePtr(t);
}

// A buffer holding `samples` in a block of `capacity` bytes (at least theirs).
inline BufPtr MakeBuf(const Samples& samples, int32_t capacity = 0) {
  auto* buf = new CDatBuf();
  buf->AddRef();
  const auto bytes = static_cast<int32_t>(samples.size() * 2);
  buf->SetBlock(new CDatBlk(std::max(bytes, capacity)));
  if (bytes > 0) std::memcpy(buf->Payload(), samples.data(), static_cast<size_t>(bytes));
  buf->length = bytes;
  return BufPtr(buf);
}

inline Samples Read(const CDatBuf* buf) {
  const auto* s = reinterpret_cast<const int16_t*>(buf->Payload());
  return Samples(s, s + buf->length / 2);
}

}  // namespace pcm_buffer_test
