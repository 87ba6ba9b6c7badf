// The cursor through which the BI containers (bi_container.h) are written
// and read: a byte block, a 32-bit position and a 32-bit capacity.
//
// Writing copies what fits between the position and the capacity and
// always advances the position by the full length, so a cursor without a
// block measures what would be written. A cursor may own its block (made
// with a capacity) or read a block it borrows (never written, never freed).
// Integers are written as they lie in memory (host order).
#pragma once

#include <cstdint>

class bi_serialize {
 public:
  virtual ~bi_serialize() = default;

  // False only when the position would pass 2^32 - 1 (nothing advances).
  virtual bool Write(const void* bytes, uint32_t n) = 0;
  // False, nothing moved, when fewer than n bytes remain.
  virtual bool Read(void* dst, uint32_t n) = 0;
  virtual bool WriteDWord(uint32_t value) = 0;
  // Reads 4 bytes and answers whether they equal `value`; the position
  // stays advanced only on a match with `keep` set.
  virtual bool ExpectDWord(uint32_t value, bool keep) = 0;
  // n as 4 bytes, then the bytes.
  virtual bool WriteBlock(const void* bytes, uint32_t n) = 0;
  // Reads a 4-byte length and points at that many following bytes when all
  // of them are inside; the position stays after the length. On failure
  // the position is restored.
  virtual bool ReadBlockPtr(const unsigned char** out, uint32_t* outLength) = 0;
  // The block and the position; with `take` an owned block passes to the
  // caller (who frees it) and the cursor forgets block and position.
  virtual bool Detach(unsigned char** outBlock, uint32_t* outPos, bool take) = 0;
  virtual uint32_t GetPos() = 0;
  // Origin 0: to `offset`; 1: by `offset`; 2: to the capacity. Other
  // origins, and a position below 0 or past 2^32 - 1, fail.
  virtual bool Seek(int origin, int64_t offset) = 0;
};

class bi_serialize_impl : public bi_serialize {
 public:
  // No block: measures.
  bi_serialize_impl() = default;
  // An owned, zero-filled block of `capacity` bytes (none when that fails:
  // HasBlock tells).
  explicit bi_serialize_impl(uint32_t capacity);
  // Reads the caller's block in place.
  bi_serialize_impl(const void* block, uint32_t size);
  bi_serialize_impl(const bi_serialize_impl&) = delete;
  bi_serialize_impl& operator=(const bi_serialize_impl&) = delete;
  ~bi_serialize_impl() override;

  bool Write(const void* bytes, uint32_t n) override;
  bool Read(void* dst, uint32_t n) override;
  bool WriteDWord(uint32_t value) override;
  bool ExpectDWord(uint32_t value, bool keep) override;
  bool WriteBlock(const void* bytes, uint32_t n) override;
  bool ReadBlockPtr(const unsigned char** out, uint32_t* outLength) override;
  bool Detach(unsigned char** outBlock, uint32_t* outPos, bool take) override;
  uint32_t GetPos() override { return m_pos; }
  bool Seek(int origin, int64_t offset) override;

  bool HasBlock() const { return m_pBlock != nullptr; }
  uint32_t GetCapacity() const { return m_capacity; }
  // Bytes between the position and the capacity.
  uint32_t GetLeft() const { return m_pos < m_capacity ? m_capacity - m_pos : 0; }

 private:
  unsigned char* m_pBlock = nullptr;
  uint32_t m_pos = 0;
  uint32_t m_capacity = 0;
  bool m_owned = false;
};
