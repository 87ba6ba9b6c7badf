// The data-request time-out that every connection shares: 30000 ms before
// any answer, then eight round trips kept between 15000 and 90000 ms; and
// the connection manager before it opens any connection.
#include "imkit/bdh/layerConnection/ConnMgr.h"

#include <gtest/gtest.h>

namespace connmgr_test {

TEST(ConnMgrTest, DataTimeoutFollowsTheRoundTrip) {
  openbdh::ConnMgr first(nullptr);
  // Before any answer (this is the first test of the process to feed it).
  EXPECT_EQ(first.dataTimeoutValue(), 30000u);
  EXPECT_EQ(first.detectTimeout(), 10000u);
  struct Case {
    uint32_t roundTrip;
    uint32_t timeout;
  };
  for (const Case& c : {Case{1000, 15000}, Case{1874, 15000}, Case{1875, 15000},
                        Case{1876, 15008}, Case{5000, 40000}, Case{11250, 90000},
                        Case{11251, 90000}, Case{20000, 90000}, Case{0, 15000}}) {
    first.updateDataTimeout(c.roundTrip);
    EXPECT_EQ(first.dataTimeoutValue(), c.timeout) << c.roundTrip;
  }
  // One value for every connection manager.
  first.updateDataTimeout(5000);
  openbdh::ConnMgr second(nullptr);
  EXPECT_EQ(second.dataTimeoutValue(), 40000u);
}

TEST(ConnMgrTest, WithoutConnectionsEveryIdIsUnknown) {
  openbdh::ConnMgr mgr(nullptr);
  EXPECT_EQ(mgr.workFlag(), 0u);
  mgr.notify();
  EXPECT_EQ(mgr.workFlag(), 1u);
  mgr.setConnState(1, openbdh::kConnStateDetecting);
  EXPECT_EQ(mgr.getConnState(1), openbdh::kConnStateUnknown);
  mgr.handle();
  EXPECT_EQ(mgr.getConnState(1), openbdh::kConnStateUnknown);
}

}  // namespace connmgr_test
