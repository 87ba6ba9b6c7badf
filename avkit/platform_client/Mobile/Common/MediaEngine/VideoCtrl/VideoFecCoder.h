// CVideoFecCoder: the systematic Reed-Solomon erasure code of video frame
// groups over GF(2^8) (polynomial 0x11D, primitive element 2), on the AV
// kit's one set of field tables. Parity packet i of N data packets D_j is
// the sum over j of (j + 1)^i x D_j, taken byte by byte; row 0 is the plain
// exclusive-or.
//
// The coder accepts at most 100 data packets, 1 to N parity packets and
// spans of at most 2048 bytes. SetupCode rebuilds the generator rows for a
// new (N, M) pair; Encode writes parity; Recover rebuilds lost data
// packets from the received ones and the received parity, and fails (never
// guesses) when the rows received leave the system singular. The writer
// of the encoder owns one coder, each receiving frame package another; a
// coder is used by one thread at a time. Encoding allocates nothing;
// recovery grows its work buffers on first use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CVideoFecCoder {
 public:
  static constexpr int kMaxDataPackets = 100;
  static constexpr int kMaxSpan = 2048;
  // The generator's preallocated rows and coefficients per row.
  static constexpr int kMaxRows = 200;

  CVideoFecCoder();

  // False (and nothing set up) for N outside 1 to 100 or M outside 1 to N.
  bool SetupCode(int dataCount, int parityCount);
  int dataCount() const { return n_; }
  int parityCount() const { return m_; }

  // Writes the M parity spans from the N data spans; false without a set-up
  // code or for a span outside 1 to 2048 bytes (the parity is untouched).
  bool Encode(const uint8_t* const* data, uint8_t* const* parity, int span) const;

  // `data` and `parity` hold N and M spans of `span` bytes; `dataIds` lists
  // the data packets received (0 to N-1), `parityIds` the parity packets
  // received (0 to M-1). Every data packet not listed is rebuilt into its
  // span; received spans are not written. False, with the lost spans in an
  // undefined state, when an id is out of range or listed twice, when more
  // data packets are lost than parity rows were received, when those rows
  // cannot resolve the losses, or for a span outside 1 to 2048.
  bool Recover(uint8_t* const* data, const uint8_t* const* parity, const int* dataIds,
               int dataIdCount, const int* parityIds, int parityIdCount, int span);

  // The field product.
  uint8_t Multiply(uint8_t a, uint8_t b) const;
  // The coefficient (column + 1)^row of the set-up code.
  uint8_t Coefficient(int row, int column) const {
    return rows_[static_cast<size_t>(row) * kMaxRows + static_cast<size_t>(column)];
  }

 private:
  // dst ^= c x src over n bytes.
  void multiplyAdd(uint8_t* dst, const uint8_t* src, uint8_t c, int n) const;
  uint8_t inverse(uint8_t a) const;
  // Gauss-Jordan inversion of the k x k matrix in work_ into inverse_.
  bool invert(int k);

  int n_ = 0;
  int m_ = 0;
  const uint8_t* log_;
  // Antilogarithms twice over, so that the sum of two logarithms needs no
  // reduction.
  uint8_t antilog_[2 * 255];
  std::vector<uint8_t> rows_;
  // Recovery work: the chosen rows' matrix, its inverse, the lost ids, the
  // chosen parity rows and their right-hand sides.
  std::vector<uint8_t> work_;
  std::vector<uint8_t> inverse_;
  std::vector<int> lost_;
  std::vector<int> chosen_;
  std::vector<uint8_t> received_;
  std::vector<uint8_t> sides_;
};
