// The growable byte buffer in which the AV kit's packets and command bodies
// travel between its layers.
//
// The buffer owns one malloc'd block (null when empty), a used length, a
// capacity and a growth granularity (1 at construction): making room for n
// bytes past the capacity takes a new block of the next multiple of the
// granularity. Impossible requests (null or empty input, the buffer's own
// block handed back) answer through the result; nothing is logged. When no
// new block can be had the buffer keeps what it held and the operation
// answers 0 or null.
#pragma once

#include <cstdint>

class tag_bi_buf;

class CBIBuffer {
 public:
  CBIBuffer() = default;
  CBIBuffer(const CBIBuffer& other);
  ~CBIBuffer();

  CBIBuffer& operator=(const CBIBuffer& other);
  CBIBuffer& operator=(const tag_bi_buf& other);

  // Frees the data; answers 1.
  int Clear();
  // Replaces the content with a copy of `length` bytes: 1, or 0 when the
  // bytes are the buffer's own data or no room could be made. Null bytes or
  // length 0 empty the buffer (1).
  int SetData(const void* bytes, uint32_t length);
  unsigned char* GetNativeBuf() const { return m_pData; }
  uint32_t GetSize() const { return m_length; }
  uint32_t GetCapacity() const { return m_capacity; }
  // Takes ownership of a malloc'd block: 0 when it is the buffer's own
  // data; otherwise the old data is freed and the block (with a non-zero
  // length) becomes the content, capacity = length; a block given with
  // length 0 is freed. Answers 1.
  int Attach(void* block, uint32_t length);
  // Hands the block to the caller (who frees it) and empties the buffer.
  unsigned char* Detach();
  // Sets the used length, keeping the leading bytes; 0 frees everything and
  // answers null. Otherwise the data, or null when no room could be made
  // (the buffer unchanged).
  unsigned char* Resize(uint32_t length);
  // Appends `length` bytes after the content; the data, or null for null
  // bytes, length 0, or no room.
  unsigned char* Append(const void* bytes, uint32_t length);
  // A copy of the content.
  tag_bi_buf ToBiBuf() const;

 private:
  // Makes room for n bytes (see the top of the file). With a new block the
  // first `keep` bytes move into it. False, unchanged, when no block could
  // be had.
  bool MakeRoom(uint32_t n, uint32_t keep);

  unsigned char* m_pData = nullptr;
  uint32_t m_length = 0;
  uint32_t m_granularity = 1;
  uint32_t m_capacity = 0;
};
