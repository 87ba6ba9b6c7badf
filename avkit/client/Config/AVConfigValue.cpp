/*
 * Keeps one tagged value in a union whose tag, m_type, decides which member may be read and
 * whether heap memory is owned: only texts and maps own any. Copies allocate anew, a map copying
 * its children recursively, while moves hand the pointer over and leave the source as kNone, so
 * that Clear frees each allocation once. Lookups test the tag before they touch the map.
 */
#include "avkit/client/Config/AVConfigValue.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace corvane::av {

namespace {

// A zero-filled array of `length` + 1 bytes holding `text`'s first
// `length` bytes; the text ends at its first zero byte.
char* CopyText(const char* text, size_t length) {
  char* copy = new char[length + 1]();
  if (length) std::memcpy(copy, text, length);
  return copy;
}

}  // namespace

AVConfigValue::AVConfigValue(bool value) : m_type(kBool) { m_payload.b = value; }

AVConfigValue::AVConfigValue(int value) : m_type(kInt) { m_payload.i = value; }

AVConfigValue::AVConfigValue(double value) : m_type(kDouble) { m_payload.d = value; }

AVConfigValue::AVConfigValue(const std::string& value) : m_type(kString) {
  m_payload.s = CopyText(value.data(), value.size());
}

// A null pointer gives an empty text, still of type kString, not a value of no type.
AVConfigValue::AVConfigValue(const char* value) : m_type(kString) {
  m_payload.s = CopyText(value ? value : "", value ? std::strlen(value) : 0);
}

AVConfigValue::AVConfigValue(const AVConfigValue& other) { CopyFrom(other); }

AVConfigValue::AVConfigValue(AVConfigValue&& other) noexcept
    : m_type(other.m_type), m_payload(other.m_payload) {
  other.m_type = kNone;
  other.m_payload = Payload{};
}

AVConfigValue& AVConfigValue::operator=(const AVConfigValue& other) {
  if (this == &other) return *this;
  // A value assigned from inside itself (a child) must outlive the clear.
  AVConfigValue copy(other);
  Clear();
  *this = std::move(copy);
  return *this;
}

AVConfigValue& AVConfigValue::operator=(AVConfigValue&& other) noexcept {
  if (this == &other) return *this;
  Clear();
  m_type = other.m_type;
  m_payload = other.m_payload;
  other.m_type = kNone;
  other.m_payload = Payload{};
  return *this;
}

AVConfigValue::~AVConfigValue() { Clear(); }

void AVConfigValue::Clear() {
  if (m_type == kString) delete[] m_payload.s;
  if (m_type == kMap) delete m_payload.m;
  m_type = kNone;
  m_payload = Payload{};
}

void AVConfigValue::CopyFrom(const AVConfigValue& other) {
  m_type = other.m_type;
  switch (other.m_type) {
    case kString:
      // Measured to the first zero byte: five bytes "ab", zero, "cd" copy as "ab".
      m_payload.s = CopyText(other.m_payload.s, std::strlen(other.m_payload.s));
      return;
    case kMap:
      m_payload.m = new Map(*other.m_payload.m);
      return;
    case kNone:
      m_payload = Payload{};
      return;
    case kBool:
    case kInt:
    case kDouble:
      m_payload = other.m_payload;
      return;
  }
}

AVConfigValue AVConfigValue::MakeMap() {
  AVConfigValue map;
  map.m_type = kMap;
  map.m_payload.m = new Map();
  return map;
}

const AVConfigValue& AVConfigValue::Empty() {
  // Made once and never destroyed: task threads may look values up while
  // the process's statics go.
  static const AVConfigValue* const empty = new AVConfigValue();
  return *empty;
}

std::string AVConfigValue::IndexKey(int position) {
  // The longest key, "index-2147483648", takes 16 characters and a zero byte, so 24 bytes never
  // truncate.
  char key[24];
  std::snprintf(key, sizeof key, "index%d", position);
  return key;
}

std::string AVConfigValue::GetString(const std::string& fallback) const {
  return m_type == kString ? std::string(m_payload.s) : fallback;
}

std::vector<std::string> AVConfigValue::GetKeys() const {
  std::vector<std::string> keys;
  if (m_type != kMap) return keys;
  keys.reserve(m_payload.m->size());
  for (const auto& entry : *m_payload.m) keys.push_back(entry.first);
  return keys;
}

bool AVConfigValue::HasKey(const std::string& key) const {
  return m_type == kMap && m_payload.m->count(key) != 0;
}

// The answer is a deep copy: changing it leaves the tree alone, and a large subtree costs its full
// size on each call.
AVConfigValue AVConfigValue::Get(const std::string& key) const {
  if (m_type != kMap) return Empty();
  auto it = m_payload.m->find(key);
  return it == m_payload.m->end() ? Empty() : it->second;
}

AVConfigValue& AVConfigValue::operator[](const std::string& key) {
  // An earlier scalar or text is dropped here. Merely naming an absent key then inserts a kNone
  // entry, which HasKey and GetKeys report afterwards; use Get to look without inserting.
  if (m_type != kMap) *this = MakeMap();
  return (*m_payload.m)[key];
}

}  // namespace corvane::av
