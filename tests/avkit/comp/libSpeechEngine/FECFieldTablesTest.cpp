#include "avkit/comp/libSpeechEngine/FECFieldTables.h"

#include <gtest/gtest.h>

#include <set>

namespace fecfieldtables_test {

TEST(FECFieldTablesTest, PowersOfTwoReduceBy0x11D) {
  const CFECFieldTables& t = CFECFieldTables::Instance();
  // 2^0 .. 2^7 are the single bits; 2^8 = 0x100 ^ 0x11D = 0x1D;
  // 2^9 = 0x3A; 2^12 = 0xCD (0x1D << 4 = 0x1D0 ^ 0x11D).
  const uint8_t first[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1D, 0x3A, 0x74, 0xE8, 0xCD};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(t.exp[i], first[i]) << i;
  EXPECT_EQ(t.exp[254], 0x8E);  // 2^254 = 2^-1: 0x8E x 2 = 0x11C ^ 0x11D = 1
}

TEST(FECFieldTablesTest, ExpAndLogInvertEachOtherOverAllNonZeroValues) {
  const CFECFieldTables& t = CFECFieldTables::Instance();
  std::set<int> values;
  for (int i = 0; i < 255; ++i) {
    values.insert(t.exp[i]);
    EXPECT_EQ(t.log[t.exp[i]], i);
  }
  EXPECT_EQ(values.size(), 255u);
  EXPECT_EQ(values.count(0), 0u);
  CFECFieldTables built;
  CFECFieldTables::Build(&built);
  for (int v = 1; v < 256; ++v) EXPECT_EQ(built.exp[built.log[v]], v);
}

}  // namespace fecfieldtables_test
