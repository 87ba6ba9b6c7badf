// RSAlgorithmDecoder: the erasure decoding step of the audio redundancy
// code. A group has n source packets and m parity packets; the encoder
// made parity row j (j < m) as the sum over the sources k of
// 1 / (j XOR (m + k)) times source k, over GF(2^8). Any n of the n + m rows
// determine the sources: the received rows form an n x n system (unit rows
// for the sources that arrived, Cauchy rows for the parities), which
// Gauss-Jordan elimination inverts; the missing sources are then the
// inverse's rows applied to the received bytes.
//
// The decoder keeps no state between calls; everything it reads and writes
// is given to it, and it never reads or writes past `length` bytes of a
// row.
#pragma once

#include <cstdint>

struct CFECFieldTables;

class CRSAlgorithmDecoder {
 public:
  static constexpr int kMaxGroup = 10;

  // Result of Decode.
  enum Result : int32_t {
    kDecoded = 0,
    kNoGroup = 1,     // n < 1 (or above kMaxGroup, or m out of 1..kMaxGroup)
    kConflict = 2,    // a row index occurs twice, or lies outside 0 .. n + m - 1
    kTooFewRows = 3,  // fewer than n rows
    kSingular = 4,    // the rows do not determine the sources
  };

  // One received row: index k < n is source k, index n + j is parity row j;
  // `data` holds at least `length` bytes (the source zero-padded, or the
  // parity bytes).
  struct Row {
    int32_t index;
    const uint8_t* data;
  };

  // Rebuilds the sources whose places are listed in `missing` (ascending
  // or not; each below n) into out[i] (`length` bytes each) from the first
  // n of `rows`. Logs why it failed, as the engine's log line.
  static int32_t Decode(const CFECFieldTables& field, int32_t n, int32_t m, const Row* rows, int32_t rowCount,
                        int32_t length, const int32_t* missing, int32_t missingCount, uint8_t* const* out);
};
