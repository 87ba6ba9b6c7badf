/*
 * Erasure coding of packet spans with matrix arithmetic over GF(2^8), where adding and subtracting
 * are both exclusive-or. SetupCode has to succeed first: it fills the coefficient rows that Encode
 * and Recover read through Coefficient. Recover treats the lost packets as unknowns, picks as many
 * independent parity equations, inverts their matrix with invert and multiplies the inverse into
 * what the received data leaves of the parity. It works in member buffers, which is why one coder
 * cannot run two recoveries at once.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoFecCoder.h"

#include <algorithm>
#include <cstring>

#include "avkit/comp/libSpeechEngine/FECFieldTables.h"

CVideoFecCoder::CVideoFecCoder()
    : log_(CFECFieldTables::Instance().log),
      rows_(static_cast<size_t>(kMaxRows) * kMaxRows, 0),
      work_(static_cast<size_t>(kMaxDataPackets) * kMaxDataPackets, 0),
      inverse_(static_cast<size_t>(kMaxDataPackets) * kMaxDataPackets, 0),
      lost_(kMaxDataPackets, 0),
      chosen_(kMaxDataPackets, 0),
      received_(kMaxDataPackets, 0) {
  const CFECFieldTables& tables = CFECFieldTables::Instance();
  // Two logarithms of at most 254 add up to at most 508, inside the 510 entries. Logarithms 200
  // and 100 read entry 300, which repeats exp[45].
  for (int i = 0; i < 2 * CFECFieldTables::kOrder; ++i) {
    antilog_[i] = tables.exp[i % CFECFieldTables::kOrder];
  }
}

uint8_t CVideoFecCoder::Multiply(uint8_t a, uint8_t b) const {
  // Zero has no logarithm, so it must be caught before the table lookup.
  if (a == 0 || b == 0) return 0;
  return antilog_[log_[a] + log_[b]];
}

uint8_t CVideoFecCoder::inverse(uint8_t a) const {
  // a != 0: a^-1 = 2^(255 - log a).
  return antilog_[CFECFieldTables::kOrder - log_[a]];
}

bool CVideoFecCoder::SetupCode(int dataCount, int parityCount) {
  if (dataCount < 1 || dataCount > kMaxDataPackets || parityCount < 1 ||
      parityCount > dataCount) {
    return false;
  }
  // n_ starts at 0 and dataCount is at least 1 here, so a fresh coder cannot match by accident.
  if (dataCount == n_ && parityCount == m_) return true;
  for (int i = 0; i < parityCount; ++i) {
    // The stride is kMaxRows for any N, so Coefficient finds an entry without knowing the current
    // code size.
    uint8_t* row = &rows_[static_cast<size_t>(i) * kMaxRows];
    for (int j = 0; j < dataCount; ++j) {
      // (j + 1)^i = 2^(i log(j + 1)), and 1 for i = 0.
      const unsigned exponent = (static_cast<unsigned>(i) * log_[j + 1]) % CFECFieldTables::kOrder;
      // Row 2, column 2 gives 3 squared, which is 5 in this field.
      row[j] = antilog_[exponent];
    }
  }
  n_ = dataCount;
  m_ = parityCount;
  return true;
}

void CVideoFecCoder::multiplyAdd(uint8_t* dst, const uint8_t* src, uint8_t c, int n) const {
  if (c == 0) return;
  // Row 0 and column 0 of the generator are all ones, so this branch serves them with a plain
  // exclusive-or.
  if (c == 1) {
    for (int b = 0; b < n; ++b) dst[b] ^= src[b];
    return;
  }
  // shifted[log x] is then c x x, with one addition of logarithms done for the whole span.
  const uint8_t* shifted = antilog_ + log_[c];
  // A short span would not earn back the cost of filling the product table; zero source bytes are
  // skipped because they have no logarithm.
  if (n < 256) {
    for (int b = 0; b < n; ++b) {
      if (src[b]) dst[b] ^= shifted[log_[src[b]]];
    }
    return;
  }
  // Long spans: the products by c of all 256 values first, then one
  // lookup a byte.
  uint8_t products[256];
  products[0] = 0;
  for (int x = 1; x < 256; ++x) products[x] = shifted[log_[x]];
  for (int b = 0; b < n; ++b) dst[b] ^= products[src[b]];
}

bool CVideoFecCoder::Encode(const uint8_t* const* data, uint8_t* const* parity, int span) const {
  if (n_ == 0 || !data || !parity || span < 1 || span > kMaxSpan) return false;
  for (int i = 0; i < m_; ++i) {
    // multiplyAdd accumulates into its target, so old contents would end up in the parity.
    std::memset(parity[i], 0, static_cast<size_t>(span));
    for (int j = 0; j < n_; ++j) multiplyAdd(parity[i], data[j], Coefficient(i, j), span);
  }
  return true;
}

// Each row operation is applied to both matrices, so work_ ends as the identity when inverse_ is
// ready. On false both are left half reduced.
bool CVideoFecCoder::invert(int k) {
  // work_ holds the k x k matrix; inverse_ starts as the identity.
  auto at = [](std::vector<uint8_t>& m, int r, int c) -> uint8_t& {
    return m[static_cast<size_t>(r) * kMaxDataPackets + static_cast<size_t>(c)];
  };
  for (int r = 0; r < k; ++r) {
    for (int c = 0; c < k; ++c) at(inverse_, r, c) = r == c ? 1 : 0;
  }
  for (int c = 0; c < k; ++c) {
    // The diagonal entry can be zero in an invertible matrix, so a usable row is searched from c
    // downwards; rows above are already reduced.
    int pivot = c;
    while (pivot < k && at(work_, pivot, c) == 0) ++pivot;
    if (pivot == k) return false;
    if (pivot != c) {
      for (int x = 0; x < k; ++x) {
        std::swap(at(work_, c, x), at(work_, pivot, x));
        std::swap(at(inverse_, c, x), at(inverse_, pivot, x));
      }
    }
    const uint8_t scale = inverse(at(work_, c, c));
    for (int x = 0; x < k; ++x) {
      at(work_, c, x) = Multiply(at(work_, c, x), scale);
      at(inverse_, c, x) = Multiply(at(inverse_, c, x), scale);
    }
    for (int r = 0; r < k; ++r) {
      // The factor is copied first because the inner loop turns this very entry into zero.
      const uint8_t factor = r == c ? 0 : at(work_, r, c);
      if (factor == 0) continue;
      for (int x = 0; x < k; ++x) {
        at(work_, r, x) ^= Multiply(factor, at(work_, c, x));
        at(inverse_, r, x) ^= Multiply(factor, at(inverse_, c, x));
      }
    }
  }
  return true;
}

bool CVideoFecCoder::Recover(uint8_t* const* data, const uint8_t* const* parity,
                             const int* dataIds, int dataIdCount, const int* parityIds,
                             int parityIdCount, int span) {
  if (n_ == 0 || !data || span < 1 || span > kMaxSpan || dataIdCount < 0 || parityIdCount < 0 ||
      dataIdCount > n_ || parityIdCount > m_ || (dataIdCount && !dataIds) ||
      (parityIdCount && (!parityIds || !parity))) {
    return false;
  }
  std::fill(received_.begin(), received_.begin() + n_, 0);
  for (int i = 0; i < dataIdCount; ++i) {
    const int id = dataIds[i];
    if (id < 0 || id >= n_ || received_[id]) return false;
    received_[id] = 1;
  }
  for (int i = 0; i < parityIdCount; ++i) {
    const int id = parityIds[i];
    if (id < 0 || id >= m_) return false;
    for (int other = 0; other < i; ++other) {
      if (parityIds[other] == id) return false;
    }
  }
  int k = 0;
  for (int j = 0; j < n_; ++j) {
    if (!received_[j]) lost_[k++] = j;
  }
  if (k == 0) return true;
  // Every lost packet is one unknown and needs one equation of its own.
  if (parityIdCount < k) return false;

  // Choose k received parity rows whose coefficients over the lost columns
  // are independent: forward elimination over all received rows.
  auto at = [this](int r, int c) -> uint8_t& {
    return work_[static_cast<size_t>(r) * kMaxDataPackets + static_cast<size_t>(c)];
  };
  std::vector<int>& order = chosen_;
  for (int r = 0; r < parityIdCount; ++r) {
    order[r] = r;
    for (int c = 0; c < k; ++c) at(r, c) = Coefficient(parityIds[r], lost_[c]);
  }
  for (int c = 0; c < k; ++c) {
    int pivot = c;
    while (pivot < parityIdCount && at(pivot, c) == 0) ++pivot;
    // Consecutive parity rows give an invertible Vandermonde-type matrix, but rows with gaps
    // between them can be dependent over this field, so having k rows is not enough.
    if (pivot == parityIdCount) return false;
    if (pivot != c) {
      // order holds positions in parityIds, not parity ids; its first k entries end up as the
      // chosen rows.
      std::swap(order[c], order[pivot]);
      for (int x = 0; x < k; ++x) std::swap(at(c, x), at(pivot, x));
    }
    const uint8_t scale = inverse(at(c, c));
    for (int r = c + 1; r < parityIdCount; ++r) {
      const uint8_t factor = Multiply(at(r, c), scale);
      if (factor == 0) continue;
      for (int x = c; x < k; ++x) at(r, x) ^= Multiply(factor, at(c, x));
    }
  }
  // The elimination overwrote the coefficients, so they are loaded again, in the row order the
  // right-hand sides will use.
  for (int r = 0; r < k; ++r) {
    for (int c = 0; c < k; ++c) at(r, c) = Coefficient(parityIds[order[r]], lost_[c]);
  }
  if (!invert(k)) return false;

  // Right-hand sides: each chosen parity span less the received data's
  // share in it.
  const size_t spanBytes = static_cast<size_t>(span);
  if (sides_.size() < static_cast<size_t>(k) * spanBytes) sides_.resize(static_cast<size_t>(k) * spanBytes);
  for (int r = 0; r < k; ++r) {
    uint8_t* side = &sides_[static_cast<size_t>(r) * spanBytes];
    const int row = parityIds[order[r]];
    std::memcpy(side, parity[row], spanBytes);
    for (int j = 0; j < n_; ++j) {
      // Adding a received packet's share a second time cancels it, leaving the sum over the lost
      // packets.
      if (received_[j]) multiplyAdd(side, data[j], Coefficient(row, j), span);
    }
  }
  // With N = 3, packet 1 lost and parity 0 received, the matrix and its inverse are both 1, and
  // the result is P0 ^ D0 ^ D2.
  for (int l = 0; l < k; ++l) {
    uint8_t* out = data[lost_[l]];
    std::memset(out, 0, spanBytes);
    for (int r = 0; r < k; ++r) {
      multiplyAdd(out, &sides_[static_cast<size_t>(r) * spanBytes],
                  inverse_[static_cast<size_t>(l) * kMaxDataPackets + static_cast<size_t>(r)],
                  span);
    }
  }
  return true;
}
