/*
 * Rebuilds lost source packets by solving a linear system over the field. Decode checks the first
 * n rows, writes each as a matrix row in order of arrival, has Invert turn the matrix round, and
 * multiplies the inverse's rows into the received bytes. Matrix row i and rows[i] must stay paired
 * throughout.
 */
#include "avkit/comp/libRSEngine/RSAlgorithmDecoder.h"

#include <cstring>
#include <utility>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libSpeechEngine/FECFieldTables.h"

namespace rs_algorithm {

constexpr int kMax = CRSAlgorithmDecoder::kMaxGroup;

// Inverts the n x n matrix `a` into `inverse` by Gauss-Jordan elimination
// with row exchanges; false when it has no inverse.
bool Invert(const CFECFieldTables& field, int n, uint8_t a[kMax][kMax], uint8_t inverse[kMax][kMax]) {
  std::memset(inverse, 0, sizeof(uint8_t) * kMax * kMax);
  for (int i = 0; i < n; ++i) inverse[i][i] = 1;
  // Each pass keeps `inverse` times the original matrix equal to `a`, so when `a` has become the
  // identity, `inverse` is the answer. The caller's `a` is used up by this.
  for (int col = 0; col < n; ++col) {
    int pivot = col;
    while (pivot < n && a[pivot][col] == 0) ++pivot;
    if (pivot == n) return false;
    if (pivot != col) {
      for (int c = 0; c < n; ++c) {
        std::swap(a[pivot][c], a[col][c]);
        std::swap(inverse[pivot][c], inverse[col][c]);
      }
    }
    const uint8_t scale = field.Inverse(a[col][col]);
    for (int c = 0; c < n; ++c) {
      a[col][c] = field.Mul(a[col][c], scale);
      inverse[col][c] = field.Mul(inverse[col][c], scale);
    }
    for (int r = 0; r < n; ++r) {
      // Copied first, because the loop below turns a[r][col] itself into 0 while the factor is
      // still needed.
      const uint8_t factor = a[r][col];
      if (r == col || factor == 0) continue;
      // Subtraction is XOR in a field of characteristic 2.
      for (int c = 0; c < n; ++c) {
        a[r][c] ^= field.Mul(factor, a[col][c]);
        inverse[r][c] ^= field.Mul(factor, inverse[col][c]);
      }
    }
  }
  return true;
}

}  // namespace rs_algorithm

int32_t CRSAlgorithmDecoder::Decode(const CFECFieldTables& field, int32_t n, int32_t m, const Row* rows,
                                    int32_t rowCount, int32_t length, const int32_t* missing, int32_t missingCount,
                                    uint8_t* const* out) {
  if (n < 1 || n > kMaxGroup || m < 1 || m > kMaxGroup) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[ERROR] RSCDec: The RS decode failed 1.");
    return kNoGroup;
  }
  // Null rows count as no rows and end in kTooFewRows, as n is at least 1.
  if (rows == nullptr || rowCount < 0) rowCount = 0;
  const int32_t used = rowCount < n ? rowCount : n;
  bool seen[2 * kMaxGroup] = {};
  // Rows beyond the first n are neither checked nor used. A conflict is reported before a
  // shortage: with n = 4, three rows that include a duplicate give kConflict.
  for (int32_t i = 0; i < used; ++i) {
    const int32_t index = rows[i].index;
    if (index < 0 || index >= n + m || seen[index]) {
      KAVOLogPrint(1, __FILE__, __LINE__, "[ERROR] RSCDec: The RS packet is conflicted.");
      return kConflict;
    }
    seen[index] = true;
  }
  if (used < n) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[ERROR] RSCDec: The RS decode failed 2.");
    return kTooFewRows;
  }
  uint8_t a[kMaxGroup][kMaxGroup] = {};
  // With n = 2, m = 1 and source 1 lost, rows 0 and 2 arrive: the matrix is {1, 0} over {Cauchy(0,
  // 1, 0), Cauchy(0, 1, 1)}.
  for (int32_t i = 0; i < n; ++i) {
    const int32_t index = rows[i].index;
    if (index < n) {
      a[i][index] = 1;
    } else {
      for (int32_t k = 0; k < n; ++k) a[i][k] = field.Cauchy(index - n, m, k);
    }
  }
  uint8_t inverse[kMaxGroup][kMaxGroup];
  if (!rs_algorithm::Invert(field, n, a, inverse)) return kSingular;
  for (int32_t i = 0; i < missingCount; ++i) {
    const int32_t source = missing[i];
    uint8_t* target = out[i];
    if (source < 0 || source >= n || target == nullptr) continue;
    // The products are XORed in, so the target must start at zero. It must not overlap a received
    // row, which would be wiped before it is read.
    std::memset(target, 0, static_cast<size_t>(length > 0 ? length : 0));
    for (int32_t r = 0; r < n; ++r) {
      // Column r of the inverse belongs to the r-th received row, not to the packet with index r.
      const uint8_t coefficient = inverse[source][r];
      if (coefficient == 0) continue;
      const uint8_t* data = rows[r].data;
      for (int32_t b = 0; b < length; ++b) target[b] ^= field.Mul(coefficient, data[b]);
    }
  }
  return kDecoded;
}
