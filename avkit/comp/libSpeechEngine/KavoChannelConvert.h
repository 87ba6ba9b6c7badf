// Channel routines for 16-bit interleaved PCM: mono to stereo (each sample
// written to left and right) and stereo to mono ((left + right) / 2,
// truncated toward zero), each with its two size routines. Only these two
// conversions exist; KavoChannelRoutines answers null for any other pair.
#pragma once

#include <cstdint>

struct tagChannelRoutines {
  // Converts the whole samples of `inBytes`; the bytes written.
  int32_t (*convert)(const int16_t* in, int32_t inBytes, int16_t* out);
  // Output bytes produced from `inBytes`.
  int32_t (*outBytesFor)(int32_t inBytes);
  // Input bytes needed for `outBytes` of output.
  int32_t (*inBytesFor)(int32_t outBytes);
};

int32_t KavoMonoToStereo(const int16_t* in, int32_t inBytes, int16_t* out);
int32_t KavoStereoToMono(const int16_t* in, int32_t inBytes, int16_t* out);

// Converts through `routines` as much of `inBytes` as fits into
// `outCapacity` bytes; the bytes written.
int32_t KavoConvertChannelsToFit(const tagChannelRoutines& routines, const int16_t* in, int32_t inBytes,
                                 int16_t* out, int32_t outCapacity);

// The routines for `from` → `to` channels, or null.
const tagChannelRoutines* KavoChannelRoutines(int32_t from, int32_t to);
