// Test support for the kit's manager over a loaded core user: the shared
// manager is fresh around each test and can be marked signed in as the
// core's test user without going through the sign-in.
#pragma once

#include <string>

#include "imkit/Vossa/source/ZELManager.h"
#include "tests/imkit/imcore/src/msg_manager/ManagerTestSupport.h"

namespace kitcoretest {

class KitOnCoreTest : public imcore::testing::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    ZELManager::resetForTesting();
  }
  void TearDown() override {
    ZELManager::resetForTesting();
    ManagerTest::TearDown();
  }
  // The shared manager's current user becomes the core's test user.
  void SignInManager() {
    ZELManager& manager = ZELManager::sharedInstance();
    manager.userConfig()->currentUser = std::string(imcore::testing::kAlice);
    manager.getCurrentUser()->identifier = imcore::testing::kAlice;
    manager.setLoginStatus(true);
  }
};

}  // namespace kitcoretest
