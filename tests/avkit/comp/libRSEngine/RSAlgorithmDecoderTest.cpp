// The Gauss-Jordan erasure decoding: sources rebuilt from parity rows made
// here with the field worked out on its own, and the refusals with their
// log lines.
#include "avkit/comp/libRSEngine/RSAlgorithmDecoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "avkit/comp/libSpeechEngine/FECFieldTables.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/FecTestSupport.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"

namespace rs_algorithm_test {

using fec_test::Bytes;

// Three sources of four bytes each, with zero bytes among them; 0xEE does not occur, which lets
// the tests use it as a filler.
const std::vector<Bytes> kSources = {{0x11, 0x22, 0x33, 0x44}, {0xF0, 0x0F, 0x80, 0x01}, {0x00, 0xFF, 0x7E, 0x00}};

// Rows 0 to 2 are the sources themselves and rows 3 to 5 the parity made from them. Choosing 3 of
// 6 gives 20 combinations, from no source lost to all three rebuilt from parity alone.
TEST(RSAlgorithmDecoderTest, EveryChoiceOfThreeRowsRebuildsTheSources) {
  const int n = 3;
  const int m = 3;
  std::vector<Bytes> rows = kSources;
  for (int j = 0; j < m; ++j) rows.push_back(fec_test::ParityRow(j, m, kSources));
  // Every set of n of the n + m rows, as a bit mask.
  for (int mask = 0; mask < (1 << (n + m)); ++mask) {
    if (__builtin_popcount(static_cast<unsigned>(mask)) != n) continue;
    std::vector<CRSAlgorithmDecoder::Row> chosen;
    std::vector<int32_t> missing;
    // Bit i of the mask stands for row i. Mask 26 (binary 011010) hands over rows 1, 3 and 4,
    // which leaves sources 0 and 2 missing. The rows point into the vectors above, which must stay
    // unchanged until Decode returns.
    for (int i = 0; i < n + m; ++i) {
      if (mask & (1 << i)) chosen.push_back(CRSAlgorithmDecoder::Row{i, rows[i].data()});
    }
    // Only sources are listed as missing, not absent parity rows. Mask 7 therefore leaves the list
    // empty, and Decode must still answer kDecoded.
    for (int k = 0; k < n; ++k) {
      if (!(mask & (1 << k))) missing.push_back(k);
    }
    // One buffer for each missing source, in the same order, filled with 0xEE so that a byte left
    // unwritten fails the comparison.
    std::vector<Bytes> out(missing.size(), Bytes(4, 0xEE));
    std::vector<uint8_t*> targets;
    for (Bytes& o : out) targets.push_back(o.data());
    ASSERT_EQ(CRSAlgorithmDecoder::Decode(CFECFieldTables::Instance(), n, m, chosen.data(),
                                          static_cast<int32_t>(chosen.size()), 4, missing.data(),
                                          static_cast<int32_t>(missing.size()), targets.data()),
              CRSAlgorithmDecoder::kDecoded)
        << "mask " << mask;
    for (size_t i = 0; i < missing.size(); ++i) EXPECT_EQ(out[i], kSources[missing[i]]) << "mask " << mask;
  }
}

TEST(RSAlgorithmDecoderTest, RefusalsAndTheirLines) {
  const Bytes parity0 = fec_test::ParityRow(0, 2, kSources);
  const Bytes parity1 = fec_test::ParityRow(1, 2, kSources);
  // With n = 3 and m = 2 the valid row numbers are 0 to 4, so 5 is the first one outside. The two
  // conflict cases pass three rows, as many as a decode needs, so counting rows alone would not
  // refuse them. The last case has valid, distinct rows but only two of them.
  const struct {
    const char* name;
    int32_t n, m;
    std::vector<CRSAlgorithmDecoder::Row> rows;
    int32_t result;
    const char* line;
  } cases[] = {
      {"no group", 0, 1, {}, CRSAlgorithmDecoder::kNoGroup, "[ERROR] RSCDec: The RS decode failed 1."},
      {"row twice", 3, 2, {{0, kSources[0].data()}, {3, parity0.data()}, {3, parity0.data()}},
       CRSAlgorithmDecoder::kConflict, "[ERROR] RSCDec: The RS packet is conflicted."},
      {"row outside", 3, 2, {{0, kSources[0].data()}, {5, parity0.data()}, {3, parity1.data()}},
       CRSAlgorithmDecoder::kConflict, "[ERROR] RSCDec: The RS packet is conflicted."},
      {"too few", 3, 2, {{0, kSources[0].data()}, {4, parity1.data()}}, CRSAlgorithmDecoder::kTooFewRows,
       "[ERROR] RSCDec: The RS decode failed 2."},
  };
  for (const auto& c : cases) {
    plat::ConsoleLog::Capture log;
    Bytes out(4, 0xEE);
    uint8_t* target = out.data();
    // Source 1 is asked for because none of the cases supplies it.
    const int32_t missing = 1;
    EXPECT_EQ(CRSAlgorithmDecoder::Decode(CFECFieldTables::Instance(), c.n, c.m, c.rows.data(),
                                          static_cast<int32_t>(c.rows.size()), 4, &missing, 1, &target),
              c.result)
        << c.name;
    EXPECT_TRUE(kavo_log_test::KavoLogged(log, c.line)) << c.name;
    // A refusal must leave the caller's buffer as it was, so the filler has to survive.
    EXPECT_EQ(out, Bytes(4, 0xEE)) << c.name << ": nothing written";
  }
}

}  // namespace rs_algorithm_test
