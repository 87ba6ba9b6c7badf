/*
 * Reads compiled-in settings by dotted path, lays overrides on top of them, and checks that reads
 * and writes split a path in the same way. The tests work on one shared BuildSettings object, so
 * those that override a value reset it before they end; otherwise later tests would see it.
 */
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
  // Writing the leaf also made the objects on the way to it.
  EXPECT_TRUE(settings.value("test.nested").isObject());
  settings.resetForTesting();
  EXPECT_FALSE(settings.has("test.nested.value"));
  EXPECT_EQ(settings.string("bundle.CFBundleDisplayName"), "Tavolen");
}

TEST(BuildSettingsTest, WritesAndReadsWalkAPathAlike) {
  auto& settings = BuildSettings::shared();
  // Stray dots are no parts: a value written under one spelling is read
  // under the others.
  settings.overrideForTesting(".test..walk.value.", 5);
  struct Case {
    const char* path;
    bool found;
  };
  const Case cases[] = {
      {"test.walk.value", true},
      {"test..walk..value", true},
      {".test.walk.value.", true},
      {"test.walk.value.deeper", false},  // below a number
      {"test.walk.other", false},
      {"test.walkvalue", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(settings.has(c.path), c.found) << c.path;
    if (c.found) {
      EXPECT_EQ(settings.integer(c.path), 5) << c.path;
    }
  }
  EXPECT_TRUE(settings.value("").isMember("test")) << "no parts: the whole settings";
  // Writing below a value that is no object makes it one.
  settings.overrideForTesting("test.walk.value.deeper", 6);
  // The number 5 is gone now, replaced by an object that holds deeper.
  EXPECT_EQ(settings.integer("test.walk.value.deeper"), 6);
  EXPECT_TRUE(settings.value("test.walk.value").isObject());
  settings.resetForTesting();
  EXPECT_FALSE(settings.has("test.walk"));
}

}  // namespace
}  // namespace plat
