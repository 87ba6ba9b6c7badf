#include <gtest/gtest.h>

#include "platform/BuildSettings.h"

namespace plat {
namespace {

TEST(BuildSettingsTest, ReadsCompiledInValuesByDottedPath) {
  auto& settings = BuildSettings::shared();
  EXPECT_EQ(settings.string("bundle.CFBundleDisplayName"), "Tavolen");
  EXPECT_EQ(settings.integer("device.screenWidth"), 375);
  EXPECT_FALSE(settings.has("bundle.noSuchKey"));
  EXPECT_EQ(settings.string("no.such.path", "fallback"), "fallback");
  EXPECT_EQ(settings.integer("bundle.CFBundleDisplayName", 7), 7) << "a text is no integer";
}

TEST(BuildSettingsTest, OverridesLastUntilReset) {
  auto& settings = BuildSettings::shared();
  settings.overrideForTesting("test.nested.value", 42);
  EXPECT_EQ(settings.integer("test.nested.value"), 42);
  EXPECT_TRUE(settings.value("test.nested").isObject());
  settings.resetForTesting();
  EXPECT_FALSE(settings.has("test.nested.value"));
  EXPECT_EQ(settings.string("bundle.CFBundleDisplayName"), "Tavolen");
}

}  // namespace
}  // namespace plat
