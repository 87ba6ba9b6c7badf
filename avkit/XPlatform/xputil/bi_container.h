// The self-describing BI containers in which the AV kit hands lists of
// member records and other typed values between its layers: an array of
// elements by index (bi_array) and a bundle of elements by key
// (bi_bundler).
//
// Every element has a kind and is read back only under the kind it was
// stored with. Kinds 1, 13 and 14 hold one reference of a counted object;
// getters of objects hand out an added reference, which the caller
// releases. Text and byte getters with a pointer point into the element
// (valid while it exists). Bundle keys are names of at most 8 characters,
// compared as 8-byte values (zero bytes after a shorter name): a longer key
// fails every operation. Serialize hands out a malloc'd block that the
// caller frees; Deserialize empties the container and reads a block that
// the caller keeps, and leaves the container empty when the block does not
// read. Containers are used by one thread at a time; their counts are
// atomic.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xprefcount.h"

class tag_bi_buf;

// Element kinds.
enum : uint32_t {
  BI_KIND_OBJECT = 1,
  BI_KIND_BOOL = 2,
  BI_KIND_INT8 = 3,
  BI_KIND_UINT8 = 4,
  BI_KIND_INT16 = 5,
  BI_KIND_UINT16 = 6,
  BI_KIND_INT32 = 7,
  BI_KIND_UINT32 = 8,
  BI_KIND_INT64 = 9,
  BI_KIND_UINT64 = 10,
  BI_KIND_TEXT = 11,
  BI_KIND_BYTES = 12,
  BI_KIND_BUNDLER = 13,
  BI_KIND_ARRAY = 14,
};

// Tags that open an encoded array and an encoded bundle.
inline constexpr uint32_t kBIArrayMagic = 0x48410001u;
inline constexpr uint32_t kBIBundlerMagic = 0x48420001u;

class bi_object : public CRefCountSafe {
 public:
  // Whether the object is of the named interface; false for null.
  virtual bool IsKindOf(const char* name) = 0;
  // The version of the object's layout: 0.
  virtual int32_t GetVersion() = 0;
};

class bi_array;
class bi_array_read;
class bi_bundler;
class bi_bundler_read;

class bi_array_read : public bi_object {
 public:
  virtual int32_t GetCount() = 0;
  virtual bool GetType(int32_t index, uint32_t* outKind) = 0;
  virtual bool GetObject(int32_t index, bi_object** out) = 0;
  virtual bool GetValue(int32_t index, bool* out) = 0;
  virtual bool GetValue(int32_t index, int8_t* out) = 0;
  virtual bool GetValue(int32_t index, uint8_t* out) = 0;
  virtual bool GetValue(int32_t index, int16_t* out) = 0;
  virtual bool GetValue(int32_t index, uint16_t* out) = 0;
  virtual bool GetValue(int32_t index, int32_t* out) = 0;
  virtual bool GetValue(int32_t index, uint32_t* out) = 0;
  virtual bool GetValue(int32_t index, int64_t* out) = 0;
  virtual bool GetValue(int32_t index, uint64_t* out) = 0;
  virtual bool GetText(int32_t index, const char** out, uint32_t* outLength) = 0;
  virtual bool GetBytes(int32_t index, const unsigned char** out, uint32_t* outLength) = 0;
  virtual bool GetBytes(int32_t index, tag_bi_buf& out) = 0;
  virtual bool Serialize(unsigned char** outBlock, uint32_t* outLength) = 0;
  virtual bool GetBundler(int32_t index, bi_bundler_read** out) = 0;
  virtual bool GetArray(int32_t index, bi_array_read** out) = 0;
};

class bi_array : public bi_array_read {
 public:
  using bi_array_read::GetArray;
  using bi_array_read::GetBundler;

  virtual bool Deserialize(const void* block, uint32_t length) = 0;
  virtual bool GetBundler(int32_t index, bi_bundler** out) = 0;
  virtual bool GetArray(int32_t index, bi_array** out) = 0;
  // Index -1 appends; an element goes to min(index, count) and later ones
  // move up. Null objects and texts, and an index below -1, fail.
  virtual bool InsertObject(int32_t index, bi_object* object) = 0;
  virtual bool InsertValue(int32_t index, bool value) = 0;
  virtual bool InsertValue(int32_t index, int8_t value) = 0;
  virtual bool InsertValue(int32_t index, uint8_t value) = 0;
  virtual bool InsertValue(int32_t index, int16_t value) = 0;
  virtual bool InsertValue(int32_t index, uint16_t value) = 0;
  virtual bool InsertValue(int32_t index, int32_t value) = 0;
  virtual bool InsertValue(int32_t index, uint32_t value) = 0;
  virtual bool InsertValue(int32_t index, int64_t value) = 0;
  virtual bool InsertValue(int32_t index, uint64_t value) = 0;
  virtual bool InsertText(int32_t index, const char* text, uint32_t length) = 0;
  virtual bool InsertBytes(int32_t index, const void* bytes, uint32_t length) = 0;
  virtual bool InsertBundler(int32_t index, bi_bundler* bundler) = 0;
  virtual bool InsertArray(int32_t index, bi_array* array) = 0;
  // A new empty container with one reference for the caller, stored as
  // InsertBundler / InsertArray would.
  virtual bool InsertNewBundler(int32_t index, bi_bundler** out) = 0;
  virtual bool InsertNewArray(int32_t index, bi_array** out) = 0;
  // Each fails unless the element at the index is of its kind.
  virtual bool RemoveObject(int32_t index) = 0;
  virtual bool RemoveBool(int32_t index) = 0;
  virtual bool RemoveInt8(int32_t index) = 0;
  virtual bool RemoveUInt8(int32_t index) = 0;
  virtual bool RemoveInt16(int32_t index) = 0;
  virtual bool RemoveUInt16(int32_t index) = 0;
  virtual bool RemoveInt32(int32_t index) = 0;
  virtual bool RemoveUInt32(int32_t index) = 0;
  virtual bool RemoveInt64(int32_t index) = 0;
  virtual bool RemoveUInt64(int32_t index) = 0;
  virtual bool RemoveText(int32_t index) = 0;
  virtual bool RemoveBytes(int32_t index) = 0;
  virtual bool RemoveBundler(int32_t index) = 0;
  virtual bool RemoveArray(int32_t index) = 0;
};

class bi_bundler_read : public bi_object {
 public:
  virtual bool Serialize(unsigned char** outBlock, uint32_t* outLength) = 0;
  // Clears *out first.
  virtual bool GetObject(const char* key, bi_object** out) = 0;
  virtual bool GetValue(const char* key, bool* out) = 0;
  virtual bool GetValue(const char* key, int8_t* out) = 0;
  virtual bool GetValue(const char* key, uint8_t* out) = 0;
  virtual bool GetValue(const char* key, int16_t* out) = 0;
  virtual bool GetValue(const char* key, uint16_t* out) = 0;
  virtual bool GetValue(const char* key, int32_t* out) = 0;
  virtual bool GetValue(const char* key, uint32_t* out) = 0;
  virtual bool GetValue(const char* key, int64_t* out) = 0;
  virtual bool GetValue(const char* key, uint64_t* out) = 0;
  virtual bool GetText(const char* key, const char** out, uint32_t* outLength) = 0;
  virtual bool GetBytes(const char* key, const unsigned char** out, uint32_t* outLength) = 0;
  virtual bool GetType(const char* key, uint32_t* outKind) = 0;
  virtual bool GetBytes(const char* key, tag_bi_buf& out) = 0;
  // The element at `index` in table order: its key as 8 bytes and a zero
  // (outKey holds 9), kind and length. A bundle is walked with it until it
  // fails.
  virtual bool GetItem(int32_t index, char* outKey, uint32_t* outKind, uint32_t* outLength) = 0;
  virtual bool GetBundler(const char* key, bi_bundler_read** out) = 0;
  virtual bool GetArray(const char* key, bi_array_read** out) = 0;
};

class bi_bundler : public bi_bundler_read {
 public:
  using bi_bundler_read::GetArray;
  using bi_bundler_read::GetBundler;

  virtual bool Deserialize(const void* block, uint32_t length) = 0;
  virtual bool GetBundler(const char* key, bi_bundler** out) = 0;
  virtual bool GetArray(const char* key, bi_array** out) = 0;
  // A key held with the same kind is replaced (its object released); held
  // with another kind, the set fails; otherwise the element is appended.
  virtual bool SetObject(const char* key, bi_object* object) = 0;
  virtual bool SetValue(const char* key, bool value) = 0;
  virtual bool SetValue(const char* key, int8_t value) = 0;
  virtual bool SetValue(const char* key, uint8_t value) = 0;
  virtual bool SetValue(const char* key, int16_t value) = 0;
  virtual bool SetValue(const char* key, uint16_t value) = 0;
  virtual bool SetValue(const char* key, int32_t value) = 0;
  virtual bool SetValue(const char* key, uint32_t value) = 0;
  virtual bool SetValue(const char* key, int64_t value) = 0;
  virtual bool SetValue(const char* key, uint64_t value) = 0;
  // A null text fails.
  virtual bool SetText(const char* key, const char* text, uint32_t length) = 0;
  virtual bool SetBytes(const char* key, const void* bytes, uint32_t length) = 0;
  virtual bool SetBytes(const char* key, const tag_bi_buf& bytes) = 0;
  virtual bool SetBundler(const char* key, bi_bundler* bundler) = 0;
  virtual bool SetArray(const char* key, bi_array* array) = 0;
  virtual bool SetNewArray(const char* key, bi_array** out) = 0;
  virtual bool SetNewBundler(const char* key, bi_bundler** out) = 0;
  // Each fails unless the key is held with its kind.
  virtual bool RemoveObject(const char* key) = 0;
  virtual bool RemoveBool(const char* key) = 0;
  virtual bool RemoveInt8(const char* key) = 0;
  virtual bool RemoveUInt8(const char* key) = 0;
  virtual bool RemoveInt16(const char* key) = 0;
  virtual bool RemoveUInt16(const char* key) = 0;
  virtual bool RemoveInt32(const char* key) = 0;
  virtual bool RemoveUInt32(const char* key) = 0;
  virtual bool RemoveInt64(const char* key) = 0;
  virtual bool RemoveUInt64(const char* key) = 0;
  virtual bool RemoveText(const char* key) = 0;
  virtual bool RemoveBytes(const char* key) = 0;
  virtual bool RemoveBundler(const char* key) = 0;
  virtual bool RemoveArray(const char* key) = 0;
};

// A new empty array with one reference for the caller; false for a null
// out.
bool bi_create_array(bi_array** out);

// How deep containers may nest in one encoding (writing and reading).
inline constexpr int kBIMaxDepth = 64;
