// Fuzz target: the redundancy decoder node fed with packets as peers send
// them. The input is a list of records: a flags byte (bit 0: the buffer is
// the demultiplexer's end-of-stream marker, bit 1: it carries a stream key),
// a 16-bit big-endian length and that many packet bytes, each handed in as a
// buffer of exactly those bytes.
//
// Whatever the bytes: nothing is read or written past a buffer (the
// sanitizers see it), every packet handed on lies inside its block and is
// at most 2560 bytes, the stores never hold more than 20 packets each, the
// group shape stays within 0..10, and only the unreadable (2) and
// bad-rebuild (4) error bits are ever set.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "avkit/comp/libKAVO/CFECDecParser.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/FecGraphStandIn.h"
#include "tests/fuzz/FuzzCheck.h"

namespace fec_decoder_node_fuzz {

int32_t Events(void*, int32_t code, intptr_t* a1, intptr_t* a2) {
  FUZZ_CHECK(code == 3001 || code == 3003);
  FUZZ_CHECK(a1 != nullptr && a2 != nullptr && *a2 == 0);
  return 0;
}

void Drain(CFECDecParser& node) {
  for (int i = 0; i < 64; ++i) {
    auto* pulled = new CDatBuf();
    pulled->AddRef();
    const int32_t r = node.ProcessOutput(0, pulled);
    if (r == KAVO_MORE_ITEMS || r == KAVO_NO_MORE_ITEM) {
      FUZZ_CHECK(pulled->length >= 0 && pulled->length <= CFECDecParser::kBlockBytes);
      if (pulled->length > 0) {
        FUZZ_CHECK(pulled->Block() != nullptr);
        FUZZ_CHECK(pulled->offset >= 0 && pulled->offset + pulled->length <= pulled->Block()->Size());
      }
    }
    pulled->Release();
    if (r != KAVO_MORE_ITEMS) break;
  }
}

}  // namespace fec_decoder_node_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  static const bool quiet = [] {
    // Refused input is the normal case here: its log lines are dropped.
    plat::ConsoleLog::setSink([](std::string_view, std::string_view) {});
    return true;
  }();
  (void)quiet;
  FecGraphStandIn graph;
  CFECDecParser node;
  node.SetNotify(&graph);
  node.SetStatOwner(&graph, &fec_decoder_node_fuzz::Events);
  node.Start();
  size_t at = 0;
  for (int records = 0; at + 3 <= size && records < 256; ++records) {
    const uint8_t flags = data[at];
    size_t length = static_cast<size_t>((data[at + 1] << 8) | data[at + 2]);
    at += 3;
    if (length > size - at) length = size - at;
    auto* in = new CDatBuf();
    in->AddRef();
    auto* block = new CDatBlk(length > 0 ? static_cast<int32_t>(length) : 1);
    in->SetBlock(block);
    if (length > 0) std::memcpy(block->Data(), data + at, length);
    in->length = static_cast<int32_t>(length);
    in->flags = 0x8 | ((flags & 1) ? KAVO_BUF_END_OF_STREAM : 0) | ((flags & 2) ? KAVO_BUF_SOURCE_ID_VALID : 0);
    in->sourceIdLow = 7;
    const int32_t r = node.ProcessInput(0, in);
    FUZZ_CHECK(r == KAVO_OUTPUT_READY || r == KAVO_TAKEN_NO_OUTPUT);
    in->Release();
    at += length;
    fec_decoder_node_fuzz::Drain(node);
    FUZZ_CHECK(node.Decoder().MediaStore().Count() <= CFECDecoder::kStoreCapacity);
    FUZZ_CHECK(node.Decoder().ParityStore().Count() <= CFECDecoder::kStoreCapacity);
    FUZZ_CHECK(node.GroupN() >= 0 && node.GroupN() <= 10 && node.GroupM() >= 0 && node.GroupM() <= 10);
    FUZZ_CHECK((node.StateWord() & ~0x6u) == 0);
  }
  node.Stop();
  return 0;
}
