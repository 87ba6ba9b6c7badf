// Splits a fuzz input into packets, each one length byte and that many
// bytes (the last one cut to what is left), and hands each to `take` in an
// exact heap block, so that a read or write past it is a fault the
// sanitizer sees. Empty packets are handed on as (null, 0).
//
// ForEachTypedFrame does the same for frames of a kind byte and a two-byte
// big-endian length, handing (kind, block, length) on; an empty frame
// still gets a (one-byte) block of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

template <typename Take>
void ForEachLengthPrefixedPacket(const uint8_t* data, size_t size, size_t at, Take take) {
  while (at < size) {
    const size_t length = data[at++];
    const size_t n = length < size - at ? length : size - at;
    uint8_t* block = static_cast<uint8_t*>(malloc(n ? n : 1));
    if (n) memcpy(block, data + at, n);
    at += n;
    take(n ? block : nullptr, static_cast<int32_t>(n));
    free(block);
  }
}

template <typename Take>
void ForEachTypedFrame(const uint8_t* data, size_t size, size_t at, Take take) {
  while (at + 3 <= size) {
    const uint8_t kind = data[at];
    const size_t length = static_cast<size_t>(data[at + 1]) << 8 | data[at + 2];
    at += 3;
    const size_t n = length < size - at ? length : size - at;
    uint8_t* block = static_cast<uint8_t*>(malloc(n ? n : 1));
    if (n) memcpy(block, data + at, n);
    at += n;
    take(kind, block, static_cast<int32_t>(n));
    free(block);
  }
}
