/*
 * Manages the memory behind three value types and converts text between them. A setter that copies
 * builds the new block first and releases the old one afterwards, so its source may lie inside the
 * field being set. Failure differs by type: a byte block ends up empty, while a text keeps its old
 * value. Conversions work on a temporary buffer, which an 8-bit text adopts and a UTF-16 text
 * copies.
 */
#include "avkit/XPlatform/xputil/bi_fields.h"

#include <cstdlib>
#include <cstring>

#include "avkit/XPlatform/xputil/xpconv.h"

namespace bi_fields_detail {

// Counts code units, not characters: a surrogate pair adds 2.
uint32_t unitCount(const char16_t* units) {
  uint32_t n = 0;
  while (units[n] != 0) ++n;
  return n;
}

// A zero-terminated copy of `n` characters, or null.
template <typename T>
T* copyTerminated(const T* chars, uint32_t n) {
  // Widened before the 1 is added, so the sum cannot wrap in 32 bits; the extra element holds the
  // terminator.
  T* copy = static_cast<T*>(malloc((static_cast<size_t>(n) + 1) * sizeof(T)));
  if (!copy) return nullptr;
  memcpy(copy, chars, static_cast<size_t>(n) * sizeof(T));
  copy[n] = 0;
  return copy;
}

}  // namespace bi_fields_detail

// ---- tag_bi_buf ----

tag_bi_buf::tag_bi_buf(const tag_bi_buf& other) { SetBuf(other.m_pData, other.m_size); }

tag_bi_buf::tag_bi_buf(tag_bi_buf&& other) noexcept : m_size(other.m_size), m_pData(other.m_pData) {
  // Both members are reset so that the other object's destructor frees null, not the block now
  // owned here.
  other.m_size = 0;
  other.m_pData = nullptr;
}

tag_bi_buf::~tag_bi_buf() { free(m_pData); }

tag_bi_buf& tag_bi_buf::operator=(const tag_bi_buf& other) {
  if (this != &other) {
    // The copy gets a block of its own and the move hands it over. If that allocation fails, the
    // copy is empty and so is this field afterwards.
    tag_bi_buf copy(other);
    *this = static_cast<tag_bi_buf&&>(copy);
  }
  return *this;
}

tag_bi_buf& tag_bi_buf::operator=(tag_bi_buf&& other) noexcept {
  // Without this test a self-move would free the block and leave the field empty.
  if (this != &other) {
    free(m_pData);
    m_size = other.m_size;
    m_pData = other.m_pData;
    other.m_size = 0;
    other.m_pData = nullptr;
  }
  return *this;
}

void tag_bi_buf::Clear() {
  free(m_pData);
  m_pData = nullptr;
  m_size = 0;
}

void tag_bi_buf::Assign(const void* bytes, int32_t length) {
  if (!bytes || length < 1) {
    Clear();
    return;
  }
  // The two zeros terminate the bytes for a reader of 8-bit or 16-bit text. m_size leaves them
  // out: a length of 5 allocates 7 bytes and stores 5. Copies go through SetBuf and do not carry
  // them; moves do.
  auto* block = static_cast<unsigned char*>(malloc(static_cast<size_t>(length) + 2));
  if (block) {
    memcpy(block, bytes, static_cast<size_t>(length));
    block[length] = 0;
    block[length + 1] = 0;
  }
  // Copied before the old block goes: the bytes may be this field's own.
  Clear();
  if (!block) return;
  m_pData = block;
  m_size = static_cast<uint32_t>(length);
}

bool tag_bi_buf::SetBuf(const void* bytes, uint32_t size) {
  if (size == 0) {
    Clear();
    return true;
  }
  if (!bytes) {
    Clear();
    return false;
  }
  auto* block = static_cast<unsigned char*>(malloc(size));
  if (block) memcpy(block, bytes, size);
  // Runs after the memcpy for the same reason as in Assign, and also when malloc failed, so a
  // false answer means the old bytes are gone.
  Clear();
  if (!block) return false;
  m_pData = block;
  m_size = size;
  return true;
}

void tag_bi_buf::Attach(void* block, uint32_t size) {
  // Handing back the block already held only changes its size; going through Clear would free the
  // very block being attached.
  if (block == m_pData) {
    m_size = block ? size : 0;
    return;
  }
  Clear();
  if (block && size > 0) {
    m_pData = static_cast<unsigned char*>(block);
    m_size = size;
  } else {
    free(block);
  }
}

// ---- tag_bi_str ----

tag_bi_str::tag_bi_str(const tag_bi_str& other) {
  if (other.m_pText) SetStr(other.m_pText, static_cast<int32_t>(other.m_length));
}

tag_bi_str::~tag_bi_str() { free(m_pText); }

tag_bi_str& tag_bi_str::operator=(const tag_bi_str& other) {
  if (this == &other) return *this;
  // SetStr refuses an empty text and would leave the old value standing, so an empty source is
  // handled by Clear.
  if (other.m_length == 0) Clear();
  else SetStr(other.m_pText, static_cast<int32_t>(other.m_length));
  return *this;
}

tag_bi_str& tag_bi_str::operator=(const tag_bi_stru16& text) {
  char* out = nullptr;
  const uint32_t n = xp_utf162utf8_alloc(text.GetStr(), text.GetLength(), &out);
  // The converter's buffer is adopted without a copy, so it must not be freed here.
  if (n > 0) Attach(out, n);
  return *this;
}

const char* tag_bi_str::GetStr() const { return m_pText ? m_pText : ""; }

bool tag_bi_str::SetStr(const char* text, int32_t length) {
  if (!text) return false;
  // Only -1 asks for strlen; other negative lengths become 0 and are refused below.
  const size_t n = length == -1 ? strlen(text) : length < 0 ? 0 : static_cast<size_t>(length);
  // The upper bound keeps the length within int32_t, the type in which the copy operations pass it
  // back to SetStr.
  if (n == 0 || n > 0x7FFFFFFF) return false;
  char* copy = bi_fields_detail::copyTerminated(text, static_cast<uint32_t>(n));
  if (!copy) return false;
  Attach(copy, static_cast<uint32_t>(n));
  return true;
}

void tag_bi_str::Attach(char* text, uint32_t length) {
  // Text already held is kept and only its length changes.
  if (text != m_pText) free(m_pText);
  m_pText = text;
  m_length = text ? length : 0;
}

void tag_bi_str::Clear() {
  free(m_pText);
  m_pText = nullptr;
  m_length = 0;
}

// ---- tag_bi_stru16 ----

tag_bi_stru16::tag_bi_stru16(const char16_t* units, int32_t count) { SetStr(units, count); }

tag_bi_stru16::tag_bi_stru16(const tag_bi_stru16& other) {
  if (other.m_pUnits) SetStr(other.m_pUnits, static_cast<int32_t>(other.m_count));
}

tag_bi_stru16::~tag_bi_stru16() { free(m_pUnits); }

tag_bi_stru16& tag_bi_stru16::operator=(const tag_bi_stru16& other) {
  if (this == &other) return *this;
  if (other.m_count == 0) Clear();
  else SetStr(other.m_pUnits, static_cast<int32_t>(other.m_count));
  return *this;
}

tag_bi_stru16& tag_bi_stru16::operator=(const char* utf8) {
  if (utf8) Utf8ToBIStrU16(utf8, static_cast<uint32_t>(strlen(utf8)), *this);
  return *this;
}

const char16_t* tag_bi_stru16::GetStr() const { return m_pUnits ? m_pUnits : u""; }

bool tag_bi_stru16::SetStr(const char16_t* units, int32_t count) {
  if (!units) return false;
  const uint32_t n = count == -1 ? bi_fields_detail::unitCount(units)
                                 : count < 0 ? 0 : static_cast<uint32_t>(count);
  // At this limit the block, terminator included, takes 0x40000000 units of 2 bytes, which is
  // 0x80000000 bytes.
  if (n == 0 || n > 0x3FFFFFFF) return false;
  char16_t* copy = bi_fields_detail::copyTerminated(units, n);
  if (!copy) return false;
  // Freed only once the copy exists: `units` may point into the old block, and a failed allocation
  // must leave the value intact.
  free(m_pUnits);
  m_pUnits = copy;
  m_count = n;
  return true;
}

void tag_bi_stru16::Clear() {
  free(m_pUnits);
  m_pUnits = nullptr;
  m_count = 0;
}

// ---- conversions ----

bool Utf16ToGbkBIStr(const tag_bi_stru16& text, tag_bi_str& out) {
  char* gbk = nullptr;
  const uint32_t n = xp_utf162gbk_alloc(text.GetStr(), text.GetLength(), &gbk);
  if (n == 0) return false;
  out.Attach(gbk, n);
  return true;
}

namespace bi_fields_detail {
// Shared path for both source encodings, which differ only in the converter passed in. SetStr
// makes its own copy, so the temporary units are freed whether or not it succeeds.
bool toU16(uint32_t (*convert)(const char*, uint32_t, char16_t**), const char* bytes,
           uint32_t length, tag_bi_stru16& out) {
  char16_t* units = nullptr;
  const uint32_t n = convert(bytes, length, &units);
  if (n == 0) return false;
  const bool ok = out.SetStr(units, static_cast<int32_t>(n));
  free(units);
  return ok;
}
}  // namespace bi_fields_detail

bool Utf8ToBIStrU16(const char* bytes, uint32_t length, tag_bi_stru16& out) {
  return bi_fields_detail::toU16(&xp_utf82utf16_alloc, bytes, length, out);
}

bool GbkToBIStrU16(const char* bytes, uint32_t length, tag_bi_stru16& out) {
  return bi_fields_detail::toU16(&xp_gbk2utf16_alloc, bytes, length, out);
}
