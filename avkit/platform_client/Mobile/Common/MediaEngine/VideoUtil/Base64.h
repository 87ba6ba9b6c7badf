// Base64Encode: the standard Base64 text (RFC 4648 alphabet, "=" padding,
// no line breaks) of `length` bytes, written to `output` with a zero byte
// after it. `capacity` holds the bytes `output` offers and receives the
// text length (without the zero byte). 0, or -1 for a negative length, a
// null argument or a capacity below 4 x ((length + 2) / 3) + 1 (nothing
// is written then).
#pragma once

#include <cstdint>

int Base64Encode(const uint8_t* data, int32_t length, char* output, int32_t* capacity);
