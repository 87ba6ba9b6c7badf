#include <gtest/gtest.h>

#include "tools/host/HostOptions.h"

namespace host {
namespace {

TEST(HostOptionsTest, ParsesEveryOption) {
  std::string error;
  auto options = parseHostOptions(
      {"--data", "/d", "--run-for", "1.5", "--snapshot", "/s", "--server-set", "local"}, &error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->dataDir, "/d");
  ASSERT_TRUE(options->runForSeconds);
  EXPECT_DOUBLE_EQ(*options->runForSeconds, 1.5);
  EXPECT_EQ(options->snapshotDir, "/s");
  EXPECT_EQ(options->serverSet, "local");
}

TEST(HostOptionsTest, DefaultsWithoutArguments) {
  std::string error;
  auto options = parseHostOptions({}, &error);
  ASSERT_TRUE(options);
  EXPECT_EQ(options->dataDir, defaultDataDir());
  EXPECT_FALSE(options->runForSeconds);
}

TEST(HostOptionsTest, RefusesBadArguments) {
  const std::vector<std::vector<std::string>> cases = {
      {"--run-for"}, {"--run-for", "soon"}, {"--run-for", "-1"}, {"--run-for", "2x"},
      {"--data"},    {"--bogus"},           {"--snapshot", ""},
  };
  for (const auto& args : cases) {
    std::string error;
    EXPECT_FALSE(parseHostOptions(args, &error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace host
