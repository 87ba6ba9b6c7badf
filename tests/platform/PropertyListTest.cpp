#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include "platform/AppPaths.h"
#include "platform/FileManager.h"

namespace {

TEST(PropertyListTest, WritesXmlAndReadsItBack) {
  plat::ScopedTestHome home;
  Json::Value value(Json::arrayValue);
  Json::Value user(Json::objectValue);
  user["id"] = "u1";
  user["level"] = 3;
  user["minus"] = -5;
  user["score"] = 2.5;
  user["vip"] = true;
  user["skipped"] = Json::Value();
  value.append(user);
  const std::string path = plat::AppPaths::documents() + "/list.plist";
  ASSERT_TRUE(plat::PropertyList::writeFile(path, value));
  const std::string xml = plat::FileManager::contentsOfFile(path).value_or("");
  EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
  EXPECT_NE(xml.find("<array>"), std::string::npos);
  EXPECT_NE(xml.find("<key>id</key>"), std::string::npos);
  EXPECT_NE(xml.find("<string>u1</string>"), std::string::npos);
  EXPECT_NE(xml.find("<true/>"), std::string::npos);
  EXPECT_EQ(xml.find("skipped"), std::string::npos);

  const std::optional<Json::Value> back = plat::PropertyList::readFile(path);
  ASSERT_TRUE(back);
  ASSERT_TRUE(back->isArray());
  ASSERT_EQ(back->size(), 1u);
  const Json::Value& read = (*back)[0];
  EXPECT_EQ(read["id"], "u1");
  EXPECT_EQ(read["level"].asInt64(), 3);
  EXPECT_EQ(read["minus"].asInt64(), -5);
  EXPECT_DOUBLE_EQ(read["score"].asDouble(), 2.5);
  EXPECT_EQ(read["vip"], true);
  EXPECT_FALSE(read.isMember("skipped"));
}

TEST(PropertyListTest, ReadsAListWrittenByHandAndRefusesWhatIsNotOne) {
  const std::string handWritten =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\"><array><dict><key>id</key><string>a</string></dict>"
      "<dict><key>id</key><string>b</string></dict></array></plist>\n";
  const std::optional<Json::Value> list = plat::PropertyList::parse(handWritten);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[1]["id"], "b");

  for (const char* bad : {"", "not a list", "<plist><array><dict>", "{\"id\": 1}", "bplist00\xd0\x08"}) {
    EXPECT_FALSE(plat::PropertyList::parse(bad)) << bad;
  }
  EXPECT_FALSE(plat::PropertyList::readFile("/nonexistent/list.plist"));
  // A NUL inside a text makes the whole list unreadable.
  std::string withNul = handWritten;
  withNul.insert(withNul.find("<string>a") + 9, 1, '\0');
  EXPECT_FALSE(plat::PropertyList::parse(withNul));
}

}  // namespace
