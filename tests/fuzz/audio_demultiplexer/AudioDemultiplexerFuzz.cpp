// Fuzz target: the demultiplexer's reading of received audio packets. The
// input is a run of records, each a control byte, a length byte and that
// many packet bytes; the control byte moves the arrival time (low three
// bits, in half seconds), asks for the source id of the buffer to be the
// key (0x20, id = the control byte) and drains every channel afterwards
// (0x08).
//
// Results stay within the node's codes, the last channel is a channel or
// -1, no two active channels hold one key, and a drain ends within three
// calls per channel.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "avkit/comp/libKAVO/CDmx.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "tests/fuzz/FuzzCheck.h"
#include "platform/ConsoleLog.h"

namespace audio_demultiplexer_fuzz {

constexpr int64_t kHalfSecond = 5000000;

void drain(CDmx& dmx) {
  for (int32_t pin = 0; pin < dmx.ChannelCount(); ++pin) {
    int calls = 0;
    while (true) {
      CDatBuf out;
      out.AddRef();
      const int32_t r = dmx.ProcessOutput(pin, &out);
      FUZZ_CHECK(r == KAVO_MORE_ITEMS || r == KAVO_NO_MORE_ITEM || r == KAVO_GENERIC_ERROR);
      FUZZ_CHECK(++calls <= 3);
      if (r != KAVO_MORE_ITEMS) break;
    }
  }
}

void run(const uint8_t* data, size_t size) {
  CDmx dmx;
  dmx.Init();
  int64_t now = 10 * kHalfSecond;
  size_t at = 0;
  while (at + 2 <= size) {
    const uint8_t control = data[at];
    const size_t length = data[at + 1];
    at += 2;
    if (length > size - at) break;
    now += (control & 0x7) * kHalfSecond;
    auto* block = new CDatBlk(static_cast<int32_t>(length ? length : 1));
    if (length) memcpy(block->Data(), data + at, length);
    at += length;
    auto* buf = new CDatBuf;
    buf->AddRef();
    buf->SetBlock(block);
    buf->length = static_cast<int32_t>(length);
    buf->arrivalTime = now;
    if (control & 0x20) {
      buf->flags |= KAVO_BUF_SOURCE_ID_VALID;
      buf->sourceIdLow = control;
    }
    const int32_t r = dmx.ProcessInput(0, buf);
    buf->Release();
    FUZZ_CHECK(r == 5 || r == KAVO_TAKEN_NO_OUTPUT);
    FUZZ_CHECK(dmx.LastChannel() >= -1 && dmx.LastChannel() < dmx.ChannelCount());
    for (int32_t i = 0; i < dmx.ChannelCount(); ++i) {
      for (int32_t j = i + 1; j < dmx.ChannelCount(); ++j) {
        FUZZ_CHECK(!(dmx.ChannelStateOf(i) == CDmx::kActive && dmx.ChannelStateOf(j) == CDmx::kActive &&
                     dmx.ChannelSource(i) == dmx.ChannelSource(j)));
      }
    }
    if (control & 0x08) drain(dmx);
  }
  drain(dmx);
  dmx.Uninit();
}

}  // namespace audio_demultiplexer_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The node's channel lines would slow the run many times over.
  static const bool quiet = [] {
    plat::ConsoleLog::setSink([](std::string_view, std::string_view) {});
    return true;
  }();
  (void)quiet;
  audio_demultiplexer_fuzz::run(data, size);
  return 0;
}
