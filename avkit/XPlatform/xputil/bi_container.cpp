/*
 * Implements two containers, an indexed array and a bundle keyed by short names, on one shared
 * Table of separately allocated elements. The classes check arguments and kinds, makeValue or
 * makeObject builds an element, and the Table then owns it; typed getters read it back under a
 * matching kind. Serialize runs encode, which walks the table and recurses into nested containers,
 * and Deserialize runs decode, which rebuilds them the same way. Nested containers are shared by
 * reference count, so a change made through one holder is seen by the other. No lock is taken
 * here.
 */
#include "avkit/XPlatform/xputil/bi_container.h"

#include <cstdlib>
#include <cstring>

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/bi_serialize.h"

namespace bi_container_detail {

// The width every object element records (a pointer held in 8 bytes).
constexpr uint32_t kObjectWidth = 8;
// The least bytes one encoded element takes: key, kind and length of a
// bundle entry; kind and length of an array entry.
constexpr uint32_t kBundlerEntryMin = 16;
constexpr uint32_t kArrayEntryMin = 8;

// One element: a single block of its head and the value bytes after it (a
// text keeps a zero after its bytes).
struct Element {
  // In a bundle the name's bytes, zero filled; in an array 0, which is not written to the
  // encoding.
  uint64_t key;
  uint32_t kind;
  // Bytes of value without the extra zero. An object element records kObjectWidth, or 0 when it
  // holds no object.
  uint32_t length;
  // A counted reference that freeElement gives back; null for plain values.
  bi_object* object;
  // Valid because makeValue and makeObject allocate the head and its bytes in one block, which a
  // single free then returns.
  unsigned char* value() { return reinterpret_cast<unsigned char*>(this + 1); }
};

bool isObjectKind(uint32_t kind) {
  return kind == BI_KIND_OBJECT || kind == BI_KIND_BUNDLER || kind == BI_KIND_ARRAY;
}

// Copies the bytes, so the caller's buffer may go away afterwards. The length is widened before
// the 1 is added: in 32 bits 0xFFFFFFFF + 1 would wrap to 0 and leave no room for the copy.
Element* makeValue(uint64_t key, uint32_t kind, const void* bytes, uint32_t length) {
  auto* e = static_cast<Element*>(malloc(sizeof(Element) + static_cast<size_t>(length) + 1));
  if (!e) return nullptr;
  e->key = key;
  e->kind = kind;
  e->length = length;
  e->object = nullptr;
  if (length > 0) memcpy(e->value(), bytes, length);
  e->value()[length] = 0;
  return e;
}

// Takes a reference of `object` (which may be null only for a kind-1 entry
// read from an encoding).
Element* makeObject(uint64_t key, uint32_t kind, bi_object* object) {
  // An object element records a length of 8 but has a single value byte behind it, so nothing may
  // read `length` bytes from it. The encoder reaches nested containers through `object` instead.
  auto* e = static_cast<Element*>(malloc(sizeof(Element) + 1));
  if (!e) return nullptr;
  e->key = key;
  e->kind = kind;
  e->length = object ? kObjectWidth : 0;
  e->object = object;
  e->value()[0] = 0;
  // Taken last, so a failed allocation leaves the count alone; the caller keeps its own reference.
  if (object) object->AddRef();
  return e;
}

// Null is accepted because decode passes on whatever decodeElement returned. Releasing the last
// reference of a nested container frees its table in turn, and so on down.
void freeElement(Element* e) {
  if (!e) return;
  if (e->object) e->object->Release();
  free(e);
}

// Left without a body, so a type with no specialisation below does not build. The kinds are
// written into encodings, so remapping a type would make blocks already written unreadable as that
// type.
template <typename T> constexpr uint32_t kindOf();
template <> constexpr uint32_t kindOf<bool>() { return BI_KIND_BOOL; }
template <> constexpr uint32_t kindOf<int8_t>() { return BI_KIND_INT8; }
template <> constexpr uint32_t kindOf<uint8_t>() { return BI_KIND_UINT8; }
template <> constexpr uint32_t kindOf<int16_t>() { return BI_KIND_INT16; }
template <> constexpr uint32_t kindOf<uint16_t>() { return BI_KIND_UINT16; }
template <> constexpr uint32_t kindOf<int32_t>() { return BI_KIND_INT32; }
template <> constexpr uint32_t kindOf<uint32_t>() { return BI_KIND_UINT32; }
template <> constexpr uint32_t kindOf<int64_t>() { return BI_KIND_INT64; }
template <> constexpr uint32_t kindOf<uint64_t>() { return BI_KIND_UINT64; }

// A name of at most 8 characters as an 8-byte key.
bool makeKey(const char* name, uint64_t* out) {
  if (!name) return false;
  // Nine is enough to tell that a name is too long without walking to its end.
  const size_t n = strnlen(name, 9);
  if (n > 8) return false;
  // Starting from zero makes the unused bytes equal, so keys compare as whole integers: "id" is
  // two letters and six zero bytes. An empty name gives key 0 and is accepted.
  uint64_t key = 0;
  memcpy(&key, name, n);
  *out = key;
  return true;
}

// The elements of one container, in order. The table starts empty, takes
// two slots at the first insert and doubles when full.
class Table {
 public:
  Table() = default;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  ~Table() { clear(); }

  int32_t count() const { return m_count; }
  // Null outside the range, which lets callers pass on a bad index, or the -1 of find, unchecked.
  Element* at(int32_t i) const { return i >= 0 && i < m_count ? m_items[i] : nullptr; }
  // Searches from the front; if a decoded block repeated a key, the first element with it is the
  // one found.
  int32_t find(uint64_t key) const {
    for (int32_t i = 0; i < m_count; ++i)
      if (m_items[i]->key == key) return i;
    return -1;
  }
  // Places `e` at min(at, count); false (e not taken) when no room.
  bool insert(int32_t at, Element* e) {
    // Capacities run 0, 2, 4, 8 and so on. reserve admits at most 0x7FFFFFFF bytes of pointers, so
    // m_capacity * 2 cannot overflow an int32_t.
    if (m_count == m_capacity && !reserve(m_capacity == 0 ? 2 : m_capacity * 2)) return false;
    if (at < 0 || at > m_count) at = m_count;
    // The ranges overlap, hence memmove: inserting at 1 among 3 elements shifts two pointers from
    // slot 1 to slot 2.
    memmove(m_items + at + 1, m_items + at, sizeof(Element*) * static_cast<size_t>(m_count - at));
    m_items[at] = e;
    ++m_count;
    return true;
  }
  // Frees the old element, so `e` must be complete beforehand; Store builds it first, and a failed
  // allocation there leaves the old value in place.
  void replace(int32_t at, Element* e) {
    freeElement(m_items[at]);
    m_items[at] = e;
  }
  // Later elements move down one index while the capacity stays: removing 0 of 3 makes the old 1
  // the new 0.
  void removeAt(int32_t at) {
    freeElement(m_items[at]);
    memmove(m_items + at, m_items + at + 1, sizeof(Element*) * static_cast<size_t>(m_count - at - 1));
    --m_count;
  }
  // Room for n elements in all.
  bool reserve(int32_t n) {
    if (n <= m_capacity) return true;
    if (n < 0 || static_cast<uint64_t>(n) > 0x7FFFFFFFull / sizeof(Element*)) return false;
    auto* items =
        static_cast<Element**>(realloc(m_items, sizeof(Element*) * static_cast<size_t>(n)));
    // When realloc fails the old block is still valid, so m_items is assigned only after this test
    // and the table stays as it was.
    if (!items) return false;
    m_items = items;
    m_capacity = n;
    return true;
  }
  // Leaves the state of a new table, so the container can be filled again after decode has emptied
  // it.
  void clear() {
    for (int32_t i = 0; i < m_count; ++i) freeElement(m_items[i]);
    free(m_items);
    m_items = nullptr;
    m_count = m_capacity = 0;
  }

 private:
  int32_t m_count = 0;
  int32_t m_capacity = 0;
  // Owns the pointer array and the first m_count elements in it; the slots from there to
  // m_capacity are unset.
  Element** m_items = nullptr;
};

// What both implementations share with the encoder.
class TableOwner {
 public:
  virtual ~TableOwner() = default;
  virtual Table& table() = 0;
  // Decides the magic and whether an element is preceded by its 8-byte key; writer and reader must
  // agree on it.
  virtual bool keyed() const = 0;
};

template <typename T>
bool getValue(const Element* e, T* out) {
  // The kind must match exactly, with no widening: an INT8 is not read as an int32_t. The length
  // is tested too because decode keeps whatever length a block states, and a short value would
  // otherwise be read past its end.
  if (!e || !out || e->kind != kindOf<T>() || e->length != sizeof(T)) return false;
  memcpy(out, const_cast<Element*>(e)->value(), sizeof(T));
  return true;
}

// Hands out the object of an element of `kind` with an added reference.
template <typename T>
bool getObject(const Element* e, uint32_t kind, T** out) {
  if (!out) return false;
  *out = nullptr;
  // A BI_KIND_OBJECT element read from an encoding has no object and ends here with a null result.
  if (!e || e->kind != kind || !e->object) return false;
  // The added reference is the caller's to release. The cast below holds because BI_KIND_BUNDLER
  // elements are made from a bi_bundler and BI_KIND_ARRAY elements from a bi_array.
  e->object->AddRef();
  *out = static_cast<T*>(e->object);
  return true;
}

// The pointer leads into the element itself: it goes bad once that element is replaced or removed,
// or the container is decoded into or destroyed. The pointer form of GetBytes uses this too, with
// its own kind.
bool getText(Element* e, uint32_t kind, const char** out, uint32_t* outLength) {
  if (!e || !out || !outLength || e->kind != kind) return false;
  *out = reinterpret_cast<const char*>(e->value());
  *outLength = e->length;
  return true;
}

bool getBytesCopy(Element* e, tag_bi_buf& out) {
  if (!e || e->kind != BI_KIND_BYTES) return false;
  return out.SetBuf(e->value(), e->length);
}

bool getType(const Element* e, uint32_t* outKind) {
  if (!e || !outKind) return false;
  *outKind = e->kind;
  return true;
}

// Declared ahead because the recursion runs through encodeElement and decodeElement, which come
// before the two definitions.
bool encode(TableOwner& owner, bi_serialize& s, int depth);
bool decode(TableOwner& owner, bi_serialize_impl& s, int depth);

bool encodeElement(const Element& e, bool keyed, bi_serialize& s, int depth) {
  if (keyed && !s.Write(&e.key, 8)) return false;
  if (!s.WriteDWord(e.kind)) return false;
  if (e.kind == BI_KIND_BUNDLER || e.kind == BI_KIND_ARRAY) {
    // A cross cast from bi_object to the table side; a container of some other class gives null,
    // and the whole encoding fails.
    auto* nested = dynamic_cast<TableOwner*>(e.object);
    if (!nested) return false;
    // The nested length is unknown until the contents are written, so e.length holds the place and
    // is overwritten afterwards. With mark 20 and end 60 the value is 60 - 20 - 4 = 36, the 4
    // being the length field itself; the last Seek returns to the end for the next element.
    const uint32_t mark = s.GetPos();
    if (!s.WriteDWord(e.length) || !encode(*nested, s, depth + 1)) return false;
    const uint32_t end = s.GetPos();
    return s.Seek(0, mark) && s.WriteDWord(end - mark - 4) && s.Seek(0, end);
  }
  return s.WriteDWord(e.length) && s.Write(const_cast<Element&>(e).value(), e.length);
}

// The magic, the number of elements written, then the elements. Kind-1
// elements point at objects of this process and are not written; the count
// says how many were, so that a reader finds exactly those.
bool encode(TableOwner& owner, bi_serialize& s, int depth) {
  // Depth starts at 0, so kBIMaxDepth + 1 levels are accepted. The limit also ends the walk when
  // two containers hold each other.
  if (depth > kBIMaxDepth) return false;
  const Table& t = owner.table();
  uint32_t written = 0;
  // This loop and the writing one must skip the same elements, or the count would not match. Three
  // elements with a BI_KIND_OBJECT in the middle give a count of 2, and in an array the third
  // comes back at index 1.
  for (int32_t i = 0; i < t.count(); ++i)
    if (t.at(i)->kind != BI_KIND_OBJECT) ++written;
  if (!s.WriteDWord(owner.keyed() ? kBIBundlerMagic : kBIArrayMagic) || !s.WriteDWord(written))
    return false;
  for (int32_t i = 0; i < t.count(); ++i) {
    const Element& e = *t.at(i);
    if (e.kind != BI_KIND_OBJECT && !encodeElement(e, owner.keyed(), s, depth)) return false;
  }
  return true;
}

// Defined at the end, where the two classes it creates are complete.
bi_object* newContainer(uint32_t kind);

// One element of an encoding; null when it does not read.
Element* decodeElement(bool keyed, bi_serialize_impl& s, int depth) {
  uint64_t key = 0;
  uint32_t kind = 0;
  // The key is read for a bundle alone and stays 0 for an array, mirroring encodeElement.
  if ((keyed && !s.Read(&key, 8)) || !s.Read(&kind, 4)) return nullptr;
  if (kind == BI_KIND_OBJECT) {
    // This kind is taken to have no value bytes, so its length is read and dropped; the entry
    // keeps its place with a null object.
    uint32_t ignored = 0;
    return s.Read(&ignored, 4) ? makeObject(key, kind, nullptr) : nullptr;
  }
  const unsigned char* bytes = nullptr;
  uint32_t length = 0;
  if (!s.ReadBlockPtr(&bytes, &length)) return nullptr;
  Element* e = nullptr;
  if (kind == BI_KIND_BUNDLER || kind == BI_KIND_ARRAY) {
    // The nested encoding must fill its recorded length exactly: it can
    // neither read into what follows nor leave bytes unread.
    bi_object* nested = newContainer(kind);
    if (!nested) return nullptr;
    bi_serialize_impl window(bytes, length);
    // newContainer makes nothing but the two classes here, which both derive from TableOwner, so
    // the cast does not give null.
    if (decode(*dynamic_cast<TableOwner*>(nested), window, depth + 1) && window.GetPos() == length)
      e = makeObject(key, kind, nested);
    // makeObject has added a reference, so this leaves the element as sole holder; when decoding
    // failed, it frees the nested container.
    nested->Release();
  } else {
    // A kind unknown here is kept as raw bytes too and written out unchanged by encodeElement; the
    // typed getters refuse it.
    e = makeValue(key, kind, bytes, length);
  }
  // Moves past the value for both branches; the nested one was read through a cursor of its own,
  // which left this one in place.
  if (e && !s.Seek(1, length)) {
    freeElement(e);
    return nullptr;
  }
  return e;
}

// Empties the container, then reads it; empty again when that fails. The
// table is sized from the count only once the bytes left could hold that
// many elements.
bool decode(TableOwner& owner, bi_serialize_impl& s, int depth) {
  Table& t = owner.table();
  t.clear();
  if (depth > kBIMaxDepth) return false;
  const bool keyed = owner.keyed();
  uint32_t count = 0;
  if (!s.ExpectDWord(keyed ? kBIBundlerMagic : kBIArrayMagic, true) || !s.Read(&count, 4))
    return false;
  // With 100 bytes left a bundle may claim up to 6 entries and an array up to 12; a larger count
  // is refused before memory is asked for. The quotient is also far below 2^31, which keeps the
  // cast to int32_t positive.
  if (count > s.GetLeft() / (keyed ? kBundlerEntryMin : kArrayEntryMin) ||
      !t.reserve(static_cast<int32_t>(count)))
    return false;
  for (uint32_t i = 0; i < count; ++i) {
    Element* e = decodeElement(keyed, s, depth);
    // -1 appends, so the encoded order is kept and array indices follow it.
    if (!e || !t.insert(-1, e)) {
      freeElement(e);
      t.clear();
      return false;
    }
  }
  return true;
}

template <typename TOwner>
bool serializeTo(TOwner& owner, unsigned char** outBlock, uint32_t* outLength) {
  if (!outBlock || !outLength) return false;
  // Encodes twice: a cursor without a block just counts, then one of exactly that size takes the
  // bytes. An array with a single INT32 needs 4 + 4 for magic and count and 4 + 4 + 4 for kind,
  // length and value, 20 in all.
  bi_serialize_impl measure;
  if (!encode(owner, measure, 0)) return false;
  const uint32_t n = measure.GetPos();
  bi_serialize_impl cursor(n);
  // Both passes must come to the same length. The outputs are set after this test, so a failure up
  // to here leaves them as they were.
  if (!cursor.HasBlock() || !encode(owner, cursor, 0) || cursor.GetPos() != n) return false;
  cursor.Detach(outBlock, nullptr, true);
  *outLength = n;
  return true;
}

bool deserializeFrom(TableOwner& owner, const void* block, uint32_t length) {
  // The old elements are freed before the block is read, so `block` must not point at bytes held
  // by this container. Bytes after the outermost container are not looked at, unlike those left
  // over in a nested one.
  owner.table().clear();
  bi_serialize_impl cursor(block, length);
  return decode(owner, cursor, 0);
}

}  // namespace bi_container_detail

namespace bi_container_impl {

namespace d = bi_container_detail;

// An array over Table. Inserts take index -1 to append and refuse anything lower; an index above
// the count appends too, so 7 in an array of 3 lands at 3. The typed getters and the removers name
// a kind and fail when the element at the index has another.
class bi_array_impl final : public bi_array, public d::TableOwner {
 public:
  d::Table& table() override { return m_table; }
  bool keyed() const override { return false; }

  bool IsKindOf(const char* name) override {
    return name && (strcmp(name, "bi_object") == 0 || strcmp(name, "bi_array_read") == 0 ||
                    strcmp(name, "bi_array") == 0);
  }
  int32_t GetVersion() override { return 0; }

  int32_t GetCount() override { return m_table.count(); }
  bool GetType(int32_t index, uint32_t* outKind) override {
    return d::getType(m_table.at(index), outKind);
  }
  // Finds BI_KIND_OBJECT elements alone; nested containers come from GetBundler and GetArray.
  bool GetObject(int32_t index, bi_object** out) override {
    return d::getObject(m_table.at(index), BI_KIND_OBJECT, out);
  }
  // The type of `out` picks the overload and with it the kind asked for, so a value must be read
  // back with the type it was inserted as.
  bool GetValue(int32_t index, bool* out) override { return d::getValue(m_table.at(index), out); }
  bool GetValue(int32_t index, int8_t* out) override { return d::getValue(m_table.at(index), out); }
  bool GetValue(int32_t index, uint8_t* out) override { return d::getValue(m_table.at(index), out); }
  bool GetValue(int32_t index, int16_t* out) override { return d::getValue(m_table.at(index), out); }
  bool GetValue(int32_t index, uint16_t* out) override { return d::getValue(m_table.at(index), out); }
  bool GetValue(int32_t index, int32_t* out) override { return d::getValue(m_table.at(index), out); }
  bool GetValue(int32_t index, uint32_t* out) override { return d::getValue(m_table.at(index), out); }
  bool GetValue(int32_t index, int64_t* out) override { return d::getValue(m_table.at(index), out); }
  bool GetValue(int32_t index, uint64_t* out) override { return d::getValue(m_table.at(index), out); }
  bool GetText(int32_t index, const char** out, uint32_t* outLength) override {
    return d::getText(m_table.at(index), BI_KIND_TEXT, out, outLength);
  }
  bool GetBytes(int32_t index, const unsigned char** out, uint32_t* outLength) override {
    return d::getText(m_table.at(index), BI_KIND_BYTES, reinterpret_cast<const char**>(out),
                      outLength);
  }
  bool GetBytes(int32_t index, tag_bi_buf& out) override {
    return d::getBytesCopy(m_table.at(index), out);
  }
  bool Serialize(unsigned char** outBlock, uint32_t* outLength) override {
    return d::serializeTo(*this, outBlock, outLength);
  }
  bool GetBundler(int32_t index, bi_bundler_read** out) override {
    // getObject needs a pointer of the stored type, and a pointer to the read interface's pointer
    // is not one; the result goes through a local and converts on assignment.
    bi_bundler* b = nullptr;
    const bool ok = d::getObject(m_table.at(index), BI_KIND_BUNDLER, &b);
    if (out) *out = b;
    return ok;
  }
  bool GetArray(int32_t index, bi_array_read** out) override {
    bi_array* a = nullptr;
    const bool ok = d::getObject(m_table.at(index), BI_KIND_ARRAY, &a);
    if (out) *out = a;
    return ok;
  }

  bool Deserialize(const void* block, uint32_t length) override {
    return d::deserializeFrom(*this, block, length);
  }
  bool GetBundler(int32_t index, bi_bundler** out) override {
    return d::getObject(m_table.at(index), BI_KIND_BUNDLER, out);
  }
  bool GetArray(int32_t index, bi_array** out) override {
    return d::getObject(m_table.at(index), BI_KIND_ARRAY, out);
  }

  // Meant for this process alone: the element is left out of Serialize.
  bool InsertObject(int32_t index, bi_object* object) override {
    return InsertObjectOf(index, BI_KIND_OBJECT, object);
  }
  bool InsertValue(int32_t index, bool value) override { return InsertValueOf(index, value); }
  bool InsertValue(int32_t index, int8_t value) override { return InsertValueOf(index, value); }
  bool InsertValue(int32_t index, uint8_t value) override { return InsertValueOf(index, value); }
  bool InsertValue(int32_t index, int16_t value) override { return InsertValueOf(index, value); }
  bool InsertValue(int32_t index, uint16_t value) override { return InsertValueOf(index, value); }
  bool InsertValue(int32_t index, int32_t value) override { return InsertValueOf(index, value); }
  bool InsertValue(int32_t index, uint32_t value) override { return InsertValueOf(index, value); }
  bool InsertValue(int32_t index, int64_t value) override { return InsertValueOf(index, value); }
  bool InsertValue(int32_t index, uint64_t value) override { return InsertValueOf(index, value); }
  // Stored with the given length and a zero after it, so `text` need not be terminated; null is
  // refused even for length 0.
  bool InsertText(int32_t index, const char* text, uint32_t length) override {
    return InsertBytesOf(index, BI_KIND_TEXT, text, length);
  }
  bool InsertBytes(int32_t index, const void* bytes, uint32_t length) override {
    return InsertBytesOf(index, BI_KIND_BYTES, bytes, length);
  }
  // Stores the bundle itself, not a copy: later changes to it show in this array and in its
  // encoding.
  bool InsertBundler(int32_t index, bi_bundler* bundler) override {
    return InsertObjectOf(index, BI_KIND_BUNDLER, bundler);
  }
  bool InsertArray(int32_t index, bi_array* array) override {
    return InsertObjectOf(index, BI_KIND_ARRAY, array);
  }
  // Defined further down, once bi_bundler_impl is complete.
  bool InsertNewBundler(int32_t index, bi_bundler** out) override;
  bool InsertNewArray(int32_t index, bi_array** out) override;

  // The removers return false and change nothing when the index is out of range or holds another
  // kind.
  bool RemoveObject(int32_t index) override { return RemoveOf(index, BI_KIND_OBJECT); }
  bool RemoveBool(int32_t index) override { return RemoveOf(index, BI_KIND_BOOL); }
  bool RemoveInt8(int32_t index) override { return RemoveOf(index, BI_KIND_INT8); }
  bool RemoveUInt8(int32_t index) override { return RemoveOf(index, BI_KIND_UINT8); }
  bool RemoveInt16(int32_t index) override { return RemoveOf(index, BI_KIND_INT16); }
  bool RemoveUInt16(int32_t index) override { return RemoveOf(index, BI_KIND_UINT16); }
  bool RemoveInt32(int32_t index) override { return RemoveOf(index, BI_KIND_INT32); }
  bool RemoveUInt32(int32_t index) override { return RemoveOf(index, BI_KIND_UINT32); }
  bool RemoveInt64(int32_t index) override { return RemoveOf(index, BI_KIND_INT64); }
  bool RemoveUInt64(int32_t index) override { return RemoveOf(index, BI_KIND_UINT64); }
  bool RemoveText(int32_t index) override { return RemoveOf(index, BI_KIND_TEXT); }
  bool RemoveBytes(int32_t index) override { return RemoveOf(index, BI_KIND_BYTES); }
  bool RemoveBundler(int32_t index) override { return RemoveOf(index, BI_KIND_BUNDLER); }
  bool RemoveArray(int32_t index) override { return RemoveOf(index, BI_KIND_ARRAY); }

 private:
  // Takes over `e` whatever happens: afterwards it is either in the table or freed. A null from a
  // failed allocation just gives false.
  bool Place(int32_t index, d::Element* e) {
    if (!e) return false;
    if (!m_table.insert(index, e)) {
      d::freeElement(e);
      return false;
    }
    return true;
  }
  bool InsertObjectOf(int32_t index, uint32_t kind, bi_object* object) {
    // A container inside itself would never be freed nor end its encoding.
    if (index < -1 || !object || object == static_cast<bi_object*>(this)) return false;
    // Key 0 is a filler, as an unkeyed encoding leaves the key out.
    return Place(index, d::makeObject(0, kind, object));
  }
  template <typename T>
  bool InsertValueOf(int32_t index, T value) {
    if (index < -1) return false;
    return Place(index, d::makeValue(0, d::kindOf<T>(), &value, sizeof(T)));
  }
  bool InsertBytesOf(int32_t index, uint32_t kind, const void* bytes, uint32_t length) {
    if (index < -1 || !bytes) return false;
    return Place(index, d::makeValue(0, kind, bytes, length));
  }
  bool RemoveOf(int32_t index, uint32_t kind) {
    const d::Element* e = m_table.at(index);
    if (!e || e->kind != kind) return false;
    m_table.removeAt(index);
    return true;
  }

  d::Table m_table;
};

// A bundle over Table, its names kept as 8-byte keys. Setting an existing name keeps its position,
// and its kind is fixed until it is removed: after SetValue of an int32_t, SetValue of an int64_t
// under that name fails and the old value stays.
class bi_bundler_impl final : public bi_bundler, public d::TableOwner {
 public:
  d::Table& table() override { return m_table; }
  bool keyed() const override { return true; }

  bool IsKindOf(const char* name) override {
    return name && (strcmp(name, "bi_object") == 0 || strcmp(name, "bi_bundler_read") == 0 ||
                    strcmp(name, "bi_bundler") == 0);
  }
  int32_t GetVersion() override { return 0; }

  bool Serialize(unsigned char** outBlock, uint32_t* outLength) override {
    return d::serializeTo(*this, outBlock, outLength);
  }
  bool GetObject(const char* key, bi_object** out) override {
    if (out) *out = nullptr;
    return d::getObject(Find(key), BI_KIND_OBJECT, out);
  }
  bool GetValue(const char* key, bool* out) override { return d::getValue(Find(key), out); }
  bool GetValue(const char* key, int8_t* out) override { return d::getValue(Find(key), out); }
  bool GetValue(const char* key, uint8_t* out) override { return d::getValue(Find(key), out); }
  bool GetValue(const char* key, int16_t* out) override { return d::getValue(Find(key), out); }
  bool GetValue(const char* key, uint16_t* out) override { return d::getValue(Find(key), out); }
  bool GetValue(const char* key, int32_t* out) override { return d::getValue(Find(key), out); }
  bool GetValue(const char* key, uint32_t* out) override { return d::getValue(Find(key), out); }
  bool GetValue(const char* key, int64_t* out) override { return d::getValue(Find(key), out); }
  bool GetValue(const char* key, uint64_t* out) override { return d::getValue(Find(key), out); }
  bool GetText(const char* key, const char** out, uint32_t* outLength) override {
    return d::getText(Find(key), BI_KIND_TEXT, out, outLength);
  }
  bool GetBytes(const char* key, const unsigned char** out, uint32_t* outLength) override {
    return d::getText(Find(key), BI_KIND_BYTES, reinterpret_cast<const char**>(out), outLength);
  }
  bool GetType(const char* key, uint32_t* outKind) override {
    return d::getType(Find(key), outKind);
  }
  bool GetBytes(const char* key, tag_bi_buf& out) override {
    return d::getBytesCopy(Find(key), out);
  }
  // Serves to walk the bundle by position. `outKey` needs room for 9 characters: 8 key bytes and a
  // zero that ends a name of full length. For a nested container the length is the recorded 8, not
  // its encoded size.
  bool GetItem(int32_t index, char* outKey, uint32_t* outKind, uint32_t* outLength) override {
    const d::Element* e = m_table.at(index);
    if (!e || !outKey || !outKind || !outLength) return false;
    memcpy(outKey, &e->key, 8);
    outKey[8] = '\0';
    *outKind = e->kind;
    *outLength = e->length;
    return true;
  }
  bool GetBundler(const char* key, bi_bundler_read** out) override {
    bi_bundler* b = nullptr;
    const bool ok = d::getObject(Find(key), BI_KIND_BUNDLER, &b);
    if (out) *out = b;
    return ok;
  }
  bool GetArray(const char* key, bi_array_read** out) override {
    bi_array* a = nullptr;
    const bool ok = d::getObject(Find(key), BI_KIND_ARRAY, &a);
    if (out) *out = a;
    return ok;
  }

  bool Deserialize(const void* block, uint32_t length) override {
    return d::deserializeFrom(*this, block, length);
  }
  bool GetBundler(const char* key, bi_bundler** out) override {
    return d::getObject(Find(key), BI_KIND_BUNDLER, out);
  }
  bool GetArray(const char* key, bi_array** out) override {
    return d::getObject(Find(key), BI_KIND_ARRAY, out);
  }

  bool SetObject(const char* key, bi_object* object) override {
    return SetObjectOf(key, BI_KIND_OBJECT, object);
  }
  bool SetValue(const char* key, bool value) override { return SetValueOf(key, value); }
  bool SetValue(const char* key, int8_t value) override { return SetValueOf(key, value); }
  bool SetValue(const char* key, uint8_t value) override { return SetValueOf(key, value); }
  bool SetValue(const char* key, int16_t value) override { return SetValueOf(key, value); }
  bool SetValue(const char* key, uint16_t value) override { return SetValueOf(key, value); }
  bool SetValue(const char* key, int32_t value) override { return SetValueOf(key, value); }
  bool SetValue(const char* key, uint32_t value) override { return SetValueOf(key, value); }
  bool SetValue(const char* key, int64_t value) override { return SetValueOf(key, value); }
  bool SetValue(const char* key, uint64_t value) override { return SetValueOf(key, value); }
  bool SetText(const char* key, const char* text, uint32_t length) override {
    return SetBytesOf(key, BI_KIND_TEXT, text, length);
  }
  bool SetBytes(const char* key, const void* bytes, uint32_t length) override {
    return SetBytesOf(key, BI_KIND_BYTES, bytes, length);
  }
  bool SetBytes(const char* key, const tag_bi_buf& bytes) override {
    // An empty field has no block; it is still a value of no bytes.
    static const unsigned char kNone = 0;
    // SetBytesOf refuses a null pointer, so the address of kNone is passed in its place; with a
    // size of 0 no byte is read from it.
    return SetBytesOf(key, BI_KIND_BYTES, bytes.GetBuf() ? bytes.GetBuf() : &kNone,
                      bytes.GetSize());
  }
  bool SetBundler(const char* key, bi_bundler* bundler) override {
    return SetObjectOf(key, BI_KIND_BUNDLER, bundler);
  }
  bool SetArray(const char* key, bi_array* array) override {
    return SetObjectOf(key, BI_KIND_ARRAY, array);
  }
  bool SetNewArray(const char* key, bi_array** out) override;
  bool SetNewBundler(const char* key, bi_bundler** out) override;

  bool RemoveObject(const char* key) override { return RemoveOf(key, BI_KIND_OBJECT); }
  bool RemoveBool(const char* key) override { return RemoveOf(key, BI_KIND_BOOL); }
  bool RemoveInt8(const char* key) override { return RemoveOf(key, BI_KIND_INT8); }
  bool RemoveUInt8(const char* key) override { return RemoveOf(key, BI_KIND_UINT8); }
  bool RemoveInt16(const char* key) override { return RemoveOf(key, BI_KIND_INT16); }
  bool RemoveUInt16(const char* key) override { return RemoveOf(key, BI_KIND_UINT16); }
  bool RemoveInt32(const char* key) override { return RemoveOf(key, BI_KIND_INT32); }
  bool RemoveUInt32(const char* key) override { return RemoveOf(key, BI_KIND_UINT32); }
  bool RemoveInt64(const char* key) override { return RemoveOf(key, BI_KIND_INT64); }
  bool RemoveUInt64(const char* key) override { return RemoveOf(key, BI_KIND_UINT64); }
  bool RemoveText(const char* key) override { return RemoveOf(key, BI_KIND_TEXT); }
  bool RemoveBytes(const char* key) override { return RemoveOf(key, BI_KIND_BYTES); }
  bool RemoveBundler(const char* key) override { return RemoveOf(key, BI_KIND_BUNDLER); }
  bool RemoveArray(const char* key) override { return RemoveOf(key, BI_KIND_ARRAY); }

 private:
  // Null for a null name, one over 8 characters or one not present; the getters turn each into
  // false, so their callers cannot tell these apart.
  d::Element* Find(const char* key) const {
    uint64_t k = 0;
    return d::makeKey(key, &k) ? m_table.at(m_table.find(k)) : nullptr;
  }
  // Stores `make(key)` under the key: in place of an element of the same
  // kind, appended when the key is new.
  template <typename Make>
  bool Store(const char* key, uint32_t kind, Make make) {
    uint64_t k = 0;
    if (!d::makeKey(key, &k)) return false;
    const int32_t at = m_table.find(k);
    // Tested before `make` runs, so a clash of kinds costs no allocation and changes nothing.
    if (at >= 0 && m_table.at(at)->kind != kind) return false;
    d::Element* e = make(k);
    if (!e) return false;
    if (at >= 0) {
      // `make` has already taken its reference, so setting the very object that is stored here
      // does not drop its count to zero in between.
      m_table.replace(at, e);
      return true;
    }
    if (!m_table.insert(-1, e)) {
      d::freeElement(e);
      return false;
    }
    return true;
  }
  bool SetObjectOf(const char* key, uint32_t kind, bi_object* object) {
    // A bundle directly inside itself would hold a reference to itself and never be freed.
    if (!object || object == static_cast<bi_object*>(this)) return false;
    // The lambda captures by reference, which holds because Store calls it before returning.
    return Store(key, kind, [&](uint64_t k) { return d::makeObject(k, kind, object); });
  }
  template <typename T>
  bool SetValueOf(const char* key, T value) {
    return Store(key, d::kindOf<T>(),
                 [&](uint64_t k) { return d::makeValue(k, d::kindOf<T>(), &value, sizeof(T)); });
  }
  bool SetBytesOf(const char* key, uint32_t kind, const void* bytes, uint32_t length) {
    if (!bytes) return false;
    return Store(key, kind, [&](uint64_t k) { return d::makeValue(k, kind, bytes, length); });
  }
  bool RemoveOf(const char* key, uint32_t kind) {
    uint64_t k = 0;
    if (!d::makeKey(key, &k)) return false;
    const int32_t at = m_table.find(k);
    // The index is tested first, since m_table.at gives null for -1 and its kind could not be
    // read.
    if (at < 0 || m_table.at(at)->kind != kind) return false;
    m_table.removeAt(at);
    return true;
  }

  d::Table m_table;
};

// A new empty container of `Impl` stored by `store`; the caller gets the
// reference it was born with.
template <class Impl, class Iface, class Store>
bool storeNew(Iface** out, Store store) {
  if (!out) return false;
  // Born with one reference and given a second by the element on success: the container keeps one,
  // the caller has the other and must release it. On failure the single Release frees the new
  // object, and `out` stays as it was.
  auto* made = new Impl();
  if (!store(made)) {
    made->Release();
    return false;
  }
  *out = made;
  return true;
}

// A refused insert, for instance at index -2, frees the new bundle again.
bool bi_array_impl::InsertNewBundler(int32_t index, bi_bundler** out) {
  return storeNew<bi_bundler_impl>(out, [&](bi_bundler* b) { return InsertBundler(index, b); });
}

bool bi_array_impl::InsertNewArray(int32_t index, bi_array** out) {
  return storeNew<bi_array_impl>(out, [&](bi_array* a) { return InsertArray(index, a); });
}

bool bi_bundler_impl::SetNewArray(const char* key, bi_array** out) {
  return storeNew<bi_array_impl>(out, [&](bi_array* a) { return SetArray(key, a); });
}

bool bi_bundler_impl::SetNewBundler(const char* key, bi_bundler** out) {
  return storeNew<bi_bundler_impl>(out, [&](bi_bundler* b) { return SetBundler(key, b); });
}

}  // namespace bi_container_impl

namespace bi_container_detail {
// A kind other than BI_KIND_BUNDLER gives an array; decodeElement asks for just these two kinds.
// The caller holds the first reference and must release it.
bi_object* newContainer(uint32_t kind) {
  if (kind == BI_KIND_BUNDLER) return new bi_container_impl::bi_bundler_impl();
  return new bi_container_impl::bi_array_impl();
}
}  // namespace bi_container_detail

// The new array's first reference goes to the caller, who releases it when done.
bool bi_create_array(bi_array** out) {
  if (!out) return false;
  *out = new bi_container_impl::bi_array_impl();
  return true;
}
