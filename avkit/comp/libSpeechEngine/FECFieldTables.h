// FECFieldTables: the exponent (antilog) and logarithm tables of GF(2^8)
// with the reduction polynomial x^8 + x^4 + x^3 + x^2 + 1 (0x11D) and the
// primitive element 2. The AV kit's erasure codes (the audio redundancy
// decoder and the video parity coder) take their field arithmetic from
// this one set.
//
// exp[i] = 2^i for i = 0..254; log[exp[i]] = i; log[0] is unused (0).
// The process-wide instance is built on first use and never changes, so
// it may be read from any thread.
#pragma once

#include <cstdint>

struct CFECFieldTables {
  static constexpr uint32_t kPolynomial = 0x11D;
  static constexpr int kOrder = 255;

  uint8_t exp[kOrder];
  uint8_t log[256];

  // Fills both tables: exp[0] = 1, each next entry doubles the last and a
  // product that reaches 0x100 is reduced by the polynomial.
  static void Build(CFECFieldTables* out);
  // The built tables of the process.
  static const CFECFieldTables& Instance();
};
