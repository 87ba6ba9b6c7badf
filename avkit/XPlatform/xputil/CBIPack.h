// The packer through which every body of the AV room protocol is written
// and read: fixed-width integers, raw bytes and length-prefixed texts in one
// byte block, in network byte order when the swap argument is set.
//
// A pack goes one way only: the first write makes it a packing pack, the
// first read (or SetUnpackBuf) an unpacking one, and an operation of the
// other direction then fails. Every operation answers success and leaves the
// pack as it was when it fails: a read past the input keeps the position, a
// write that cannot grow the block writes nothing. With `advance` clear a
// read only peeks. A length prefix that could not carry the length (over
// 255 bytes for one byte, 65535 for two) fails the write instead of writing
// a cut length that would shift every later field.
#pragma once

#include <cstdint>

class CBIBuffer;
class tag_bi_buf;
namespace xp {
class strutf16;
}

class CBIPack {
 public:
  CBIPack() = default;
  CBIPack(const CBIPack&) = delete;
  CBIPack& operator=(const CBIPack&) = delete;
  virtual ~CBIPack();

  bool AddByte(uint8_t value);
  bool AddWord(uint16_t value, bool swap);
  bool AddDWord(uint32_t value, bool swap);
  bool AddQWord(uint64_t value, bool swap);
  // n = 0 succeeds and writes nothing; null bytes with n > 0 fail.
  bool AddBuf(const void* bytes, uint32_t n);
  bool AddBuf(const CBIBuffer& buffer);
  // The length as 2 bytes, then the bytes.
  bool AddBufWithLen(const CBIBuffer& buffer, bool swap);
  // strlen(text) as 1 byte, then the characters without the zero.
  bool AddByteLenStr(const char* text);
  // strlen(text) as 2 bytes, then the characters.
  bool AddWordLenStr(const char* text, bool swap);
  // Overwrites 2 of the bytes packed so far (a count known only later).
  bool SetWord(uint16_t value, uint32_t offset, bool swap);

  uint32_t GetPackLen() const { return m_packLen; }
  // Bytes allocated for the packed block.
  uint32_t GetPackCapacity() const { return m_packCapacity; }
  // Hands the packed block over (the target's old data is freed) and
  // empties the pack; false when nothing was packed.
  bool GetPackBuf(CBIBuffer& out);
  bool GetPackBuf(tag_bi_buf& out);

  // Starts reading `n` bytes: referenced with `attach` (the caller keeps
  // them alive and owns them), copied otherwise. Refused on a packing pack.
  bool SetUnpackBuf(const void* bytes, uint32_t n, bool attach);
  bool SetUnpackBuf(const CBIBuffer& buffer, bool attach);

  bool GetByte(uint8_t* out, bool advance = true);
  bool GetWord(uint16_t* out, bool swap, bool advance = true);
  bool GetDWord(uint32_t* out, bool swap, bool advance = true);
  bool GetQWord(uint64_t* out, bool swap, bool advance = true);
  // Copies n bytes; n < 0 or a null destination fails.
  bool GetBuf(void* dst, int32_t n, bool advance = true);
  // Points into the input; only for an attached input.
  bool GetBufPtr(const unsigned char** out, uint32_t n, bool advance = true);
  // A length of 1 (width 1), 2 (width 2) or 4 bytes (width 3), then that
  // many bytes into `out`; any other width reads nothing and empties `out`.
  // With `flag` set the length is in network order and both are consumed.
  bool GetLenBuf(CBIBuffer& out, uint32_t width, bool flag);
  // A word (swapped and consumed per `flag`), then GetLenBuf.
  bool GetWordAndLenBuf(uint16_t* outWord, CBIBuffer& out, uint32_t width, bool flag);
  // n bytes of an attached input, UTF-8 (utf8 set) or GBK, as UTF-16; n = 0
  // gives an empty text.
  bool GetStrU16(xp::strutf16& out, uint32_t n, bool utf8, bool advance = true);
  // Bytes left to read while unpacking, else 0.
  uint32_t GetLeftLen() const;

 private:
  enum Mode : uint32_t { kModeNone = 0, kModePack = 1, kModeUnpack = 2 };

  // Moves the packed block into a buffer or a field.
  template <class Target>
  bool HandOver(Target& out);
  // Room for n more packed bytes (growth rule in the source).
  bool Grow(uint32_t n);
  // Appends the pieces as one write: all of them or none.
  bool Put(const void* head, uint32_t headLen, const void* body, uint32_t bodyLen);
  // Whether n bytes can be read; makes the pack an unpacking one.
  bool CanRead(uint64_t n);
  void FreeInput();

  uint32_t m_packLen = 0;
  uint32_t m_packCapacity = 0;
  unsigned char* m_pPackBuf = nullptr;
  const unsigned char* m_pUnpackBuf = nullptr;
  uint32_t m_readPos = 0;
  uint32_t m_inputSize = 0;
  uint32_t m_growStep = 512;
  uint8_t m_attached = 0;
  uint32_t m_mode = kModeNone;
};

// What a command codec writes when a body does not decode: the line
// "===== -> BrokenCodec Fail! <- =====" five times, level 1, module
// "unnamed", lines 416 to 420.
void PrintBrokenCodecFail();
