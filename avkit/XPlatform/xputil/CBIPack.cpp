/*
 * Writes fields one after another into a growing block, or reads them back from an input block,
 * with one mode per pack. The Add calls all end in Put, which checks the mode, lets Grow find room
 * and copies the pieces. The read calls test their bounds through CanRead and move m_readPos only
 * on success. Finished output leaves through HandOver, which gives the block itself away.
 */
#include "avkit/XPlatform/xputil/CBIPack.h"

#include <cstdlib>
#include <cstring>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/XPlatform/xputil/xpconv.h"
#include "avkit/XPlatform/xputil/xplog.h"
#include "avkit/XPlatform/xputil/xpstring.h"

namespace cbipack_detail {

// Neither a single write nor the packed length may reach 2^30 bytes.
constexpr uint32_t kPackLimit = 0x40000000u;

constexpr const char* kBrokenCodecModule = "unnamed";
constexpr const char* kBrokenCodecText = "===== -> BrokenCodec Fail! <- =====";
constexpr int kBrokenCodecFirstLine = 416;
constexpr int kBrokenCodecLines = 5;

// Swapping bytes twice gives the value back, so the same helper serves writing and reading. On a
// little-endian host 0x1234 is packed as 12 34 with swap set and as 34 12 without.
uint16_t order16(uint16_t v, bool swap) { return swap ? xp_htons(v) : v; }
uint32_t order32(uint32_t v, bool swap) { return swap ? xp_htonl(v) : v; }
uint64_t order64(uint64_t v, bool swap) { return swap ? xp_htonll(v) : v; }

}  // namespace cbipack_detail

CBIPack::~CBIPack() {
  free(m_pPackBuf);
  FreeInput();
}

void CBIPack::FreeInput() {
  // An attached input belongs to the caller, so only a copied one is freed.
  if (!m_attached) free(const_cast<unsigned char*>(m_pUnpackBuf));
  m_pUnpackBuf = nullptr;
  m_attached = 0;
}

// Before an append of n bytes: nothing when they fit; otherwise the block
// doubles when the shortfall is at most the capacity, else grows by whole
// steps past the need (so the first block is the smallest multiple of the
// step above it). The new block is zero-filled.
bool CBIPack::Grow(uint32_t n) {
  // With both figures below 2^30 the sum stays below 2^31 and cannot wrap.
  if (n >= cbipack_detail::kPackLimit || m_packLen >= cbipack_detail::kPackLimit) return false;
  const uint32_t need = m_packLen + n;
  if (need <= m_packCapacity) return true;
  const uint32_t shortfall = need - m_packCapacity;
  // With a step of 512, a first write of 10 bytes gives 0 + 512 * (10 / 512 + 1) = 512. A pack
  // holding 510 of 512 bytes that needs 10 more is short by 8, so it doubles to 1024.
  const uint32_t capacity = shortfall <= m_packCapacity
                                ? m_packCapacity * 2
                                : m_packCapacity + m_growStep * (shortfall / m_growStep + 1);
  auto* block = static_cast<unsigned char*>(calloc(capacity, 1));
  if (!block) return false;
  if (m_pPackBuf) memcpy(block, m_pPackBuf, m_packLen);
  free(m_pPackBuf);
  m_pPackBuf = block;
  m_packCapacity = capacity;
  return true;
}

// Head and body are taken as one write, so a length prefix never stands in the block without its
// bytes. A write of 0 bytes still makes this a packing pack; a failed one leaves the mode as it
// was.
bool CBIPack::Put(const void* head, uint32_t headLen, const void* body, uint32_t bodyLen) {
  if (m_mode == kModeUnpack) return false;
  if (static_cast<uint64_t>(headLen) + bodyLen >= cbipack_detail::kPackLimit) return false;
  const uint32_t n = headLen + bodyLen;
  if (n > 0) {
    if (!Grow(n)) return false;
    if (headLen) memcpy(m_pPackBuf + m_packLen, head, headLen);
    if (bodyLen) memcpy(m_pPackBuf + m_packLen + headLen, body, bodyLen);
    m_packLen += n;
  }
  m_mode = kModePack;
  return true;
}

bool CBIPack::AddByte(uint8_t value) { return Put(&value, 1, nullptr, 0); }

bool CBIPack::AddWord(uint16_t value, bool swap) {
  const uint16_t v = cbipack_detail::order16(value, swap);
  return Put(&v, 2, nullptr, 0);
}

bool CBIPack::AddDWord(uint32_t value, bool swap) {
  const uint32_t v = cbipack_detail::order32(value, swap);
  return Put(&v, 4, nullptr, 0);
}

bool CBIPack::AddQWord(uint64_t value, bool swap) {
  const uint64_t v = cbipack_detail::order64(value, swap);
  return Put(&v, 8, nullptr, 0);
}

bool CBIPack::AddBuf(const void* bytes, uint32_t n) {
  if (!bytes && n > 0) return false;
  return Put(nullptr, 0, bytes, n);
}

bool CBIPack::AddBuf(const CBIBuffer& buffer) {
  return AddBuf(buffer.GetNativeBuf(), buffer.GetSize());
}

bool CBIPack::AddBufWithLen(const CBIBuffer& buffer, bool swap) {
  if (buffer.GetSize() > 0xFFFFu) return false;
  const uint16_t len = cbipack_detail::order16(static_cast<uint16_t>(buffer.GetSize()), swap);
  return Put(&len, 2, buffer.GetNativeBuf(), buffer.GetSize());
}

bool CBIPack::AddByteLenStr(const char* text) {
  if (!text) return false;
  const size_t n = strlen(text);
  if (n > 0xFFu) return false;
  const uint8_t len = static_cast<uint8_t>(n);
  return Put(&len, 1, text, static_cast<uint32_t>(n));
}

bool CBIPack::AddWordLenStr(const char* text, bool swap) {
  if (!text) return false;
  const size_t n = strlen(text);
  if (n > 0xFFFFu) return false;
  const uint16_t len = cbipack_detail::order16(static_cast<uint16_t>(n), swap);
  return Put(&len, 2, text, static_cast<uint32_t>(n));
}

bool CBIPack::SetWord(uint16_t value, uint32_t offset, bool swap) {
  // The length is tested before 2 is subtracted, or a shorter pack would wrap and accept nearly
  // any offset. With 6 bytes packed the last valid offset is 4.
  if (m_mode != kModePack || m_packLen < 2 || offset > m_packLen - 2) return false;
  const uint16_t v = cbipack_detail::order16(value, swap);
  memcpy(m_pPackBuf + offset, &v, 2);
  return true;
}

// The target takes over the block itself, so the pack must forget the pointer or its destructor
// would free it a second time. The mode stays packing: later writes start an empty block, while
// reads are still refused.
template <class Target>
bool CBIPack::HandOver(Target& out) {
  if (m_packLen == 0 || !m_pPackBuf) return false;
  out.Attach(m_pPackBuf, m_packLen);
  m_pPackBuf = nullptr;
  m_packLen = m_packCapacity = 0;
  return true;
}

bool CBIPack::GetPackBuf(CBIBuffer& out) { return HandOver(out); }
bool CBIPack::GetPackBuf(tag_bi_buf& out) { return HandOver(out); }

bool CBIPack::SetUnpackBuf(const void* bytes, uint32_t n, bool attach) {
  if (m_mode == kModePack) return false;
  const unsigned char* input = nullptr;
  if (bytes && n > 0) {
    if (attach) {
      input = static_cast<const unsigned char*>(bytes);
    } else {
      // The copy is made before the old input is freed, so a failed allocation leaves the pack
      // readable where it stood, and the bytes may come from the old copied input.
      auto* copy = static_cast<unsigned char*>(malloc(n));
      if (!copy) return false;
      memcpy(copy, bytes, n);
      input = copy;
    }
  }
  FreeInput();
  m_mode = kModeUnpack;
  m_readPos = 0;
  m_inputSize = input ? n : 0;
  m_pUnpackBuf = input;
  // Null bytes or n = 0 give an empty input that does not count as attached, so GetBufPtr fails on
  // it even for 0 bytes.
  m_attached = input && attach ? 1 : 0;
  return true;
}

// With attach the pack points into the buffer's block, so the buffer must not be cleared, resized
// or destroyed while reading goes on.
bool CBIPack::SetUnpackBuf(const CBIBuffer& buffer, bool attach) {
  return SetUnpackBuf(buffer.GetNativeBuf(), buffer.GetSize(), attach);
}

// Only tests and changes nothing; the readers set the mode themselves once they succeed. The sum
// is taken in 64 bits, so a huge length cannot wrap past the test. Before any input is set just
// reads of 0 bytes pass.
bool CBIPack::CanRead(uint64_t n) {
  if (m_mode == kModePack) return false;
  return static_cast<uint64_t>(m_readPos) + n <= m_inputSize;
}

bool CBIPack::GetByte(uint8_t* out, bool advance) { return GetBuf(out, 1, advance); }

bool CBIPack::GetWord(uint16_t* out, bool swap, bool advance) {
  uint16_t v = 0;
  // A null out is refused before GetBuf runs, so it does not use up the bytes.
  if (!out || !GetBuf(&v, 2, advance)) return false;
  *out = cbipack_detail::order16(v, swap);
  return true;
}

bool CBIPack::GetDWord(uint32_t* out, bool swap, bool advance) {
  uint32_t v = 0;
  if (!out || !GetBuf(&v, 4, advance)) return false;
  *out = cbipack_detail::order32(v, swap);
  return true;
}

bool CBIPack::GetQWord(uint64_t* out, bool swap, bool advance) {
  uint64_t v = 0;
  if (!out || !GetBuf(&v, 8, advance)) return false;
  *out = cbipack_detail::order64(v, swap);
  return true;
}

bool CBIPack::GetBuf(void* dst, int32_t n, bool advance) {
  if (n < 0 || !dst || !CanRead(static_cast<uint64_t>(n))) return false;
  // With n = 0 the input pointer may be null, so memcpy is skipped.
  if (n > 0) memcpy(dst, m_pUnpackBuf + m_readPos, static_cast<size_t>(n));
  if (advance) m_readPos += static_cast<uint32_t>(n);
  m_mode = kModeUnpack;
  return true;
}

// The pointer goes straight into the caller's bytes and is good only as long as they are.
bool CBIPack::GetBufPtr(const unsigned char** out, uint32_t n, bool advance) {
  if (!out || !m_attached || !CanRead(n)) return false;
  *out = m_pUnpackBuf + m_readPos;
  if (advance) m_readPos += n;
  m_mode = kModeUnpack;
  return true;
}

// For width 2 with flag set, the bytes 00 03 61 62 63 give len 3, put 61 62 63 into out and move
// the position by 5. With flag clear the prefix is read in host order and the position stays.
bool CBIPack::GetLenBuf(CBIBuffer& out, uint32_t width, bool flag) {
  if (m_mode == kModePack) return false;
  uint32_t prefix = 0;
  switch (width) {
    case 1: prefix = 1; break;
    case 2: prefix = 2; break;
    // Width is a selector here, not a byte count: 3 means a prefix of 4 bytes.
    case 3: prefix = 4; break;
    default:
      out.Clear();
      m_mode = kModeUnpack;
      return true;
  }
  if (!CanRead(prefix)) return false;
  const unsigned char* at = m_pUnpackBuf + m_readPos;
  uint32_t len = 0;
  if (prefix == 1) {
    len = at[0];
  } else if (prefix == 2) {
    uint16_t v = 0;
    memcpy(&v, at, 2);
    len = cbipack_detail::order16(v, flag);
  } else {
    uint32_t v = 0;
    memcpy(&v, at, 4);
    len = cbipack_detail::order32(v, flag);
  }
  // Bounded by the input before anything is allocated.
  if (!CanRead(static_cast<uint64_t>(prefix) + len)) return false;
  if (len == 0) {
    out.Clear();
  } else if (!out.SetData(at + prefix, len)) {
    return false;
  }
  if (flag) m_readPos += prefix + len;
  m_mode = kModeUnpack;
  return true;
}

bool CBIPack::GetWordAndLenBuf(uint16_t* outWord, CBIBuffer& out, uint32_t width, bool flag) {
  if (!outWord) return false;
  const uint32_t start = m_readPos;
  uint16_t word = 0;
  // The word is consumed whatever flag says, because GetLenBuf reads from the current position.
  // Flag decides on the swap and on whether the prefix and its bytes are consumed too. If the
  // second part fails, the position goes back in front of the word.
  if (!GetWord(&word, flag, true)) return false;
  if (!GetLenBuf(out, width, flag)) {
    m_readPos = start;
    return false;
  }
  *outWord = word;
  return true;
}

bool CBIPack::GetStrU16(xp::strutf16& out, uint32_t n, bool utf8, bool advance) {
  const unsigned char* bytes = nullptr;
  // Peeks first and moves the position only after the conversion, so text that does not convert
  // can be read again in another way. n counts bytes, not characters.
  if (!GetBufPtr(&bytes, n, false)) return false;
  if (n == 0) {
    out = xp::strutf16();
  } else {
    const char* text = reinterpret_cast<const char*>(bytes);
    const bool ok = utf8 ? xp_utf82utf16(text, n, out) : xp_gbk2utf16(text, n, out);
    if (!ok) return false;
  }
  if (advance) m_readPos += n;
  return true;
}

uint32_t CBIPack::GetLeftLen() const {
  return m_mode == kModeUnpack ? m_inputSize - m_readPos : 0;
}

void PrintBrokenCodecFail() {
  namespace d = cbipack_detail;
  for (int i = 0; i < d::kBrokenCodecLines; ++i)
    xplog_print(XPLOG_ERROR, d::kBrokenCodecModule, d::kBrokenCodecFirstLine + i, "%s",
                d::kBrokenCodecText);
}
