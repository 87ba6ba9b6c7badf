// WBBuffer: the whiteboard's byte codec. Reads and writes little-endian
// integers, NUL-ended strings and length-prefixed blobs at a running offset
// into a byte buffer of known size, byte by byte, whatever the host's order.
// Every operation is bounds-checked: one that does not fit handles nothing,
// leaves the offset where it was and answers false (0 for the blob read).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The largest blob a read accepts.
inline constexpr int32_t kWBBlobMaxLength = 8092;

bool BufReadInt32(const uint8_t* buf, size_t size, size_t& offset, int32_t& value);
bool BufReadInt16(const uint8_t* buf, size_t size, size_t& offset, int16_t& value);
bool BufReadInt64(const uint8_t* buf, size_t size, size_t& offset, int64_t& value);
// The characters up to the NUL; the offset steps past the NUL. False when
// no NUL lies inside the buffer.
bool BufReadString(const uint8_t* buf, size_t size, size_t& offset, std::string& value);
// An int32 length and that many bytes into `blob`; the length read, or 0
// (nothing taken, offset unchanged) when it lies outside 0 to 8,092 or the
// bytes are not there.
int32_t BufReadBlob(const uint8_t* buf, size_t size, size_t& offset, std::vector<uint8_t>& blob);

bool BufWriteInt32(uint8_t* buf, size_t size, size_t& offset, int32_t value);
bool BufWriteInt16(uint8_t* buf, size_t size, size_t& offset, int16_t value);
bool BufWriteInt64(uint8_t* buf, size_t size, size_t& offset, int64_t value);
// The characters and one NUL.
bool BufWriteString(uint8_t* buf, size_t size, size_t& offset, const std::string& value);
// An int32 length, then the bytes.
bool BufWriteBlob(uint8_t* buf, size_t size, size_t& offset, const uint8_t* data, int32_t length);
// The bytes as they are, without a length.
bool BufWriteBytes(uint8_t* buf, size_t size, size_t& offset, const uint8_t* data, size_t length);
