// Fuzz target: the AV kit's readers of BI bytes that peers send: a bundle's
// or an array's Deserialize, and the packer's reads of a frame. The first
// byte picks the reader.
//
// A block that reads serializes again to at most its own length (elements
// that point at objects are not written), and that encoding reads back and
// serializes to the same bytes; a block that does not read leaves the
// container empty. A packer read moves the position by exactly what it
// consumed, a failed one not at all, and the position never passes the
// input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/CBIPack.h"
#include "avkit/XPlatform/xputil/bi_container.h"
#include "avkit/XPlatform/xputil/xpstring.h"
#include "tests/fuzz/FuzzCheck.h"

namespace bi_containers_fuzz {

std::vector<uint8_t> serialized(bi_array* a, bi_bundler* b) {
  unsigned char* block = nullptr;
  uint32_t length = 0;
  const bool ok = a ? a->Serialize(&block, &length) : b->Serialize(&block, &length);
  FUZZ_CHECK(ok);
  std::vector<uint8_t> out(block, block + length);
  free(block);
  return out;
}

bool empty(bi_array* a, bi_bundler* b) {
  if (a) return a->GetCount() == 0;
  char key[9];
  uint32_t kind = 0;
  uint32_t length = 0;
  return !b->GetItem(0, key, &kind, &length);
}

void containers(bool bundler, const uint8_t* data, size_t size) {
  bi_array* maker = nullptr;
  FUZZ_CHECK(bi_create_array(&maker));
  bi_array* a = nullptr;
  bi_bundler* b = nullptr;
  if (bundler) FUZZ_CHECK(maker->InsertNewBundler(-1, &b));
  else FUZZ_CHECK(maker->InsertNewArray(-1, &a));
  maker->Release();

  // An exact heap copy: a read past it is a fault the sanitizer sees.
  void* block = malloc(size ? size : 1);
  if (size) memcpy(block, data, size);
  const uint32_t n = static_cast<uint32_t>(size);
  const bool ok = a ? a->Deserialize(block, n) : b->Deserialize(block, n);
  free(block);
  if (!ok) {
    FUZZ_CHECK(empty(a, b));
  } else {
    const std::vector<uint8_t> first = serialized(a, b);
    FUZZ_CHECK(first.size() <= size);
    const bool again = a ? a->Deserialize(first.data(), static_cast<uint32_t>(first.size()))
                         : b->Deserialize(first.data(), static_cast<uint32_t>(first.size()));
    FUZZ_CHECK(again);
    FUZZ_CHECK(serialized(a, b) == first);
  }
  if (a) a->Release();
  if (b) b->Release();
}

// The ops come from the front of the input, the frame is the rest; the
// first byte also tells whether the frame is attached or copied.
void packReads(const uint8_t* data, size_t size) {
  const size_t opCount = size > 0 ? data[0] % 32 : 0;
  if (size < 1 + opCount) return;
  const uint8_t* ops = data + 1;
  const uint8_t* frame = data + 1 + opCount;
  const uint32_t frameSize = static_cast<uint32_t>(size - 1 - opCount);
  const bool attach = (data[0] & 0x20) != 0;
  CBIPack pack;
  FUZZ_CHECK(pack.SetUnpackBuf(frame, frameSize, attach));
  for (size_t i = 0; i < opCount; ++i) {
    const uint32_t before = pack.GetLeftLen();
    const bool advance = (ops[i] & 0x80) == 0;
    const bool swap = (ops[i] & 0x40) != 0;
    uint32_t consumed = 0;
    bool ok = false;
    switch (ops[i] % 8) {
      case 0: {
        uint8_t v;
        ok = pack.GetByte(&v, advance);
        consumed = 1;
        break;
      }
      case 1: {
        uint16_t v;
        ok = pack.GetWord(&v, swap, advance);
        consumed = 2;
        break;
      }
      case 2: {
        uint32_t v;
        ok = pack.GetDWord(&v, swap, advance);
        consumed = 4;
        break;
      }
      case 3: {
        uint64_t v;
        ok = pack.GetQWord(&v, swap, advance);
        consumed = 8;
        break;
      }
      case 4: {
        CBIBuffer buf;
        const uint32_t width = (ops[i] >> 3) % 4;
        ok = pack.GetLenBuf(buf, width, advance);
        const uint32_t prefix = width == 1 ? 1 : width == 2 ? 2 : width == 3 ? 4 : 0;
        consumed = prefix ? prefix + buf.GetSize() : 0;
        break;
      }
      case 5: {
        const unsigned char* at = nullptr;
        const uint32_t want = (ops[i] >> 3) % 8;
        ok = pack.GetBufPtr(&at, want, advance);
        consumed = want;
        break;
      }
      case 6: {
        xp::strutf16 text;
        const uint32_t want = (ops[i] >> 3) % 8;
        ok = pack.GetStrU16(text, want, swap, advance);
        consumed = want;
        break;
      }
      default: {
        uint16_t word = 0;
        CBIBuffer buf;
        ok = pack.GetWordAndLenBuf(&word, buf, 1, advance);
        consumed = ok ? (advance ? 3 + buf.GetSize() : 2) : 0;
        break;
      }
    }
    const uint32_t after = pack.GetLeftLen();
    FUZZ_CHECK(after <= frameSize);
    if (!ok) FUZZ_CHECK(after == before);
    else if (advance || (ops[i] % 8) == 7) FUZZ_CHECK(before - after == consumed);
    else FUZZ_CHECK(after == before);
  }
}

}  // namespace bi_containers_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 65536) return 0;
  switch (data[0] % 3) {
    case 0: bi_containers_fuzz::containers(true, data + 1, size - 1); break;
    case 1: bi_containers_fuzz::containers(false, data + 1, size - 1); break;
    default: bi_containers_fuzz::packReads(data + 1, size - 1); break;
  }
  return 0;
}
