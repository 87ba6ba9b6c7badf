#include <gtest/gtest.h>

#include "imkit/DrxSDK/source/base/KeychainOp.h"
#include "platform/AppPaths.h"
#include "platform/Keychain.h"

namespace {

class KeychainOpTest : public ::testing::Test {
 protected:
  plat::ScopedTestHome home_;
};

TEST_F(KeychainOpTest, AddReadAndUpdateOneTextPerName) {
  EXPECT_EQ(KeychainOp::getPasswordItemForUserName("name", std::nullopt), std::nullopt);
  ASSERT_TRUE(KeychainOp::addPasswordItem("first", "name", std::nullopt));
  EXPECT_EQ(KeychainOp::getPasswordItemForUserName("name", std::nullopt), "first");
  EXPECT_FALSE(KeychainOp::addPasswordItem("second", "name", std::nullopt)) << "duplicate";
  ASSERT_TRUE(KeychainOp::updatePasswordItem("second", "name", std::nullopt));
  EXPECT_EQ(KeychainOp::getPasswordItemForUserName("name", std::nullopt), "second");

  // Stored as a generic password with an empty service under the account.
  plat::KeychainItem item;
  plat::KeychainQuery query;
  query.account = "name";
  ASSERT_EQ(plat::Keychain::shared().find(query, &item), plat::KeychainStatus::success);
  EXPECT_EQ(item.service, "");
  EXPECT_EQ(item.data, "second");
  EXPECT_EQ(item.accessGroup, plat::Keychain::defaultAccessGroup());
}

TEST_F(KeychainOpTest, UpdateOfAMissingNameCreatesNothing) {
  EXPECT_FALSE(KeychainOp::updatePasswordItem("text", "absent", std::nullopt));
  EXPECT_EQ(KeychainOp::getPasswordItemForUserName("absent", std::nullopt), std::nullopt);
}

TEST_F(KeychainOpTest, MissingTextOrNameIsRefused) {
  EXPECT_FALSE(KeychainOp::addPasswordItem("", "name", std::nullopt));
  EXPECT_FALSE(KeychainOp::addPasswordItem("text", "", std::nullopt));
  EXPECT_EQ(KeychainOp::getPasswordItemForUserName("", std::nullopt), std::nullopt);
  ASSERT_TRUE(KeychainOp::addPasswordItem("text", "name", std::nullopt));
  EXPECT_FALSE(KeychainOp::updatePasswordItem("", "name", std::nullopt));
  EXPECT_EQ(KeychainOp::getPasswordItemForUserName("name", std::nullopt), "text");
}

TEST_F(KeychainOpTest, AccessGroupsKeepItemsApart) {
  const std::string group = plat::Keychain::defaultAccessGroup();
  ASSERT_TRUE(KeychainOp::addPasswordItem("in group", "name", group));
  EXPECT_EQ(KeychainOp::getPasswordItemForUserName("name", group), "in group");
  EXPECT_EQ(KeychainOp::getPasswordItemForUserName("name", std::string("OTHER.group")),
            std::nullopt);
  EXPECT_FALSE(KeychainOp::addPasswordItem("x", "name", std::string("OTHER.group")))
      << "a group the application may not use";

  const plat::KeychainItem item =
      KeychainOp::getPasswordItemSecDictionaryWithPassword("secret", "user", group);
  EXPECT_EQ(item.account, "user");
  EXPECT_EQ(item.data, "secret");
  EXPECT_EQ(item.accessGroup, group);
  EXPECT_EQ(KeychainOp::getPasswordItemSecDictionaryWithPassword("s", "u", std::nullopt).accessGroup,
            "");
}

TEST_F(KeychainOpTest, BundleSeedIdCreatesItsLookupItemOnAFreshInstallation) {
  plat::KeychainQuery query;
  query.account = "bundleSeedID";
  EXPECT_EQ(plat::Keychain::shared().find(query), plat::KeychainStatus::itemNotFound);
  const auto seed = KeychainOp::getBundleSeedId();
  ASSERT_TRUE(seed.has_value());
  const std::string group = plat::Keychain::defaultAccessGroup();
  EXPECT_EQ(*seed, group.substr(0, group.find('.')));
  EXPECT_FALSE(seed->empty());
  EXPECT_EQ(plat::Keychain::shared().find(query), plat::KeychainStatus::success);
  EXPECT_EQ(KeychainOp::getBundleSeedId(), seed);
}

}  // namespace
