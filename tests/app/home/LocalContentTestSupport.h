// The project's local content on the home tests' loopback server, with its
// seeded student signed in, as the host's local server set serves it.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/FeedService.h"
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

// The same with the feed service (praise, deletions, comments; no voice
// recordings kept) installed after the content, as the host does.
inline void serveLocalContent(testnet::LocalContent& content, testnet::AppServer& server,
                              std::unique_ptr<testnet::FeedService>& feed) {
  serveLocalContent(content, server);
  if (::testing::Test::HasFatalFailure()) return;
  feed = std::make_unique<testnet::FeedService>(server);
  std::string error;
  ASSERT_TRUE(feed->install("", &error)) << error;
}

}  // namespace hometest
