// The typed fields that the AV kit's command and packet records hold: an
// owned byte block (tag_bi_buf), an owned 8-bit text (tag_bi_str) and an
// owned UTF-16 text (tag_bi_stru16).
//
// Each owns one malloc'd block (null when empty); copies duplicate it. The
// texts always keep a terminating zero after their characters. A refused
// input or a conversion that yields nothing leaves a text as it was.
#pragma once

#include <cstdint>

class tag_bi_buf {
 public:
  tag_bi_buf() = default;
  tag_bi_buf(const tag_bi_buf& other);
  tag_bi_buf(tag_bi_buf&& other) noexcept;
  virtual ~tag_bi_buf();
  tag_bi_buf& operator=(const tag_bi_buf& other);
  tag_bi_buf& operator=(tag_bi_buf&& other) noexcept;

  // Frees the old block and copies `length` bytes into a block two zero
  // bytes longer; a null pointer or a length below 1 leaves it empty.
  void Assign(const void* bytes, int32_t length);
  // Frees the old block, then copies exactly `size` bytes; size 0 succeeds
  // empty. False (empty) for null bytes with a size, or no memory.
  bool SetBuf(const void* bytes, uint32_t size);
  // Takes ownership of a malloc'd block of `size` bytes (the old one is
  // freed; a block with size 0 is freed too).
  void Attach(void* block, uint32_t size);
  void Clear();

  const unsigned char* GetBuf() const { return m_pData; }
  unsigned char* GetBuf() { return m_pData; }
  uint32_t GetSize() const { return m_size; }

 private:
  uint32_t m_size = 0;
  unsigned char* m_pData = nullptr;
};

class tag_bi_stru16;

class tag_bi_str {
 public:
  tag_bi_str() = default;
  tag_bi_str(const tag_bi_str& other);
  virtual ~tag_bi_str();
  tag_bi_str& operator=(const tag_bi_str& other);
  // UTF-16LE converted to UTF-8 (unchanged when nothing converts).
  tag_bi_str& operator=(const tag_bi_stru16& text);

  // Never null: an empty field gives an empty text.
  const char* GetStr() const;
  uint32_t GetLength() const { return m_length; }
  // Replaces the value with a copy of `length` bytes (-1: up to the
  // terminating zero); a null or empty text is refused (false, unchanged).
  bool SetStr(const char* text, int32_t length = -1);
  // Takes ownership of a malloc'd, zero-terminated text of `length` bytes.
  void Attach(char* text, uint32_t length);
  void Clear();

 private:
  uint32_t m_length = 0;
  char* m_pText = nullptr;
};

class tag_bi_stru16 {
 public:
  tag_bi_stru16() = default;
  // `count` -1 means up to the terminating zero unit.
  tag_bi_stru16(const char16_t* units, int32_t count = -1);
  tag_bi_stru16(const tag_bi_stru16& other);
  virtual ~tag_bi_stru16();
  tag_bi_stru16& operator=(const tag_bi_stru16& other);
  // UTF-8 converted to UTF-16LE (unchanged when nothing converts).
  tag_bi_stru16& operator=(const char* utf8);

  // Never null.
  const char16_t* GetStr() const;
  uint32_t GetLength() const { return m_count; }
  // As the constructor; a null or empty text is refused (false, unchanged).
  bool SetStr(const char16_t* units, int32_t count = -1);
  void Clear();

 private:
  uint32_t m_count = 0;
  char16_t* m_pUnits = nullptr;
};

// Conversions into the fields; false, the field unchanged, when nothing
// converts.
bool Utf16ToGbkBIStr(const tag_bi_stru16& text, tag_bi_str& out);
bool Utf8ToBIStrU16(const char* bytes, uint32_t length, tag_bi_stru16& out);
bool GbkToBIStrU16(const char* bytes, uint32_t length, tag_bi_stru16& out);
