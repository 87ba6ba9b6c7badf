// Test support for the public group and friendship managers: a core user
// for "alice" registered with the core context, whose managers the tests
// replace by recording stand-ins, and the IM manager's current identifier
// and signed-in user set or cleared by hand. Stand-ins complete the
// adapters they were handed on the main loop, as the core does.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/UserImp.h"
#include "platform/MainLoop.h"

namespace managertest {

inline constexpr const char* kAlice = "alice";

class ManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    plat::MainLoop::main().resetForTesting();
    plat::MainLoop::main().bindToCurrentThread();
    ZELManager::resetForTesting();
    user_ = std::make_shared<imcore::UserImp>(kAlice);
    imcore::IMCoreCtx::GetInstance().addUserForTesting(user_);
  }
  void TearDown() override {
    plat::MainLoop::main().runUntilIdle();
    imcore::IMCoreCtx::GetInstance().RemoveUser(kAlice);
    user_.reset();
    ZELManager::resetForTesting();
  }

  // The IM manager's current identifier and signed-in user.
  void SignIn(const std::string& identifier = kAlice) {
    ZELManager::sharedInstance().userConfig()->currentUser = identifier;
    ZELManager::sharedInstance().getCurrentUser()->identifier = identifier;
  }

  // Plays the core's answer: `complete` runs on a later turn of the main
  // loop, which is then run until idle.
  static void CompleteOnMain(std::function<void()> complete) {
    plat::postToMain(std::move(complete));
    plat::MainLoop::main().runUntilIdle();
  }

  std::shared_ptr<imcore::UserImp> user_;
};

}  // namespace managertest
