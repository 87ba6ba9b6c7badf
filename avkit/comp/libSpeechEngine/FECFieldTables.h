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

  // a * b in the field (0 when either is 0).
  uint8_t Mul(uint8_t a, uint8_t b) const {
    if (a == 0 || b == 0) return 0;
    return exp[(log[a] + log[b]) % kOrder];
  }
  // 1 / a for a != 0 (0 for 0, which has none).
  uint8_t Inverse(uint8_t a) const { return a == 0 ? 0 : exp[(kOrder - log[a]) % kOrder]; }
  // The parity coefficient of the erasure code's Cauchy rows: parity row
  // `row` (below m), source column `column`, for m parity rows:
  // 1 / (row XOR (m + column)). row < m <= m + column keeps the element
  // non-zero.
  uint8_t Cauchy(int row, int m, int column) const { return Inverse(static_cast<uint8_t>(row ^ (m + column))); }
};
