// The project's local content on the home tests' loopback server, with its
// seeded student signed in, as the host's local server set serves it.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "testnet/appserver/AppServer.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/core/AppClientTestSupport.h"

namespace hometest {

inline void serveLocalContent(testnet::LocalContent& content, testnet::AppServer& server) {
  std::string error;
  ASSERT_TRUE(content.load(testnet::LocalContent::defaultFolder(), &error)) << error;
  ASSERT_TRUE(content.applyTo(server, &error)) << error;
  // The seeded student.
  apptest::signIn("100001", "5f0c2b7e9a4d41c8b6e3a1d09c7f4e21");
}

}  // namespace hometest
