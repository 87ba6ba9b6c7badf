#include <gtest/gtest.h>

#include <memory>

#include "AppClientTestSupport.h"
#include "app/core/FileHelper.h"
#include "app/core/LogUtil.h"
#include "platform/CalendarTimeZone.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"

namespace {

using FileHelperTest = apptest::ClientTest;

TEST_F(FileHelperTest, CreateDirectoryMarksItExcludedFromBackup) {
  auto& files = FileHelper::sharedInstance();
  const std::string folder = files.getDocumentPath() + "/mirandel/a/b";
  EXPECT_EQ(files.getDocumentPath(), plat::AppPaths::documents());
  ASSERT_TRUE(files.createDirectory(folder));
  EXPECT_TRUE(plat::FileManager::isExcludedFromBackup(folder));
  // Again on an existing folder: a success, marked again.
  ASSERT_TRUE(plat::FileManager::setExcludedFromBackup(folder, false));
  EXPECT_TRUE(files.createDirectory(folder));
  EXPECT_TRUE(plat::FileManager::isExcludedFromBackup(folder));
  EXPECT_FALSE(files.addSkipBackupAttributeToItemAtURL_iOS5_1(folder + "/missing"));
}

TEST_F(FileHelperTest, WritesReadsAndArchives) {
  auto& files = FileHelper::sharedInstance();
  const std::string folder = files.getDocumentPath() + "/mirandel";
  ASSERT_TRUE(files.createDirectory(folder));
  EXPECT_FALSE(files.writeObject("x", folder + "/missing/file.txt"));
  ASSERT_TRUE(files.writeObject("文本", folder + "/file.txt"));
  const auto bytes = files.getObjectFromPath(folder + "/file.txt");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "文本");
  EXPECT_EQ(files.getObjectFromPath(folder + "/none.txt"), std::nullopt);

  Json::Value model(Json::objectValue);
  model["list"].append(1);
  model["name"] = "n";
  ASSERT_TRUE(files.archiverModel(model, folder + "/model.archive"));
  EXPECT_EQ(files.unArchiverModel(folder + "/model.archive"), model);
  EXPECT_EQ(files.unArchiverModel(folder + "/none.archive"), std::nullopt);
  EXPECT_EQ(files.unArchiverModel(folder + "/file.txt"), std::nullopt);
}

TEST_F(FileHelperTest, ListingsCountsRemovalAndMoves) {
  auto& files = FileHelper::sharedInstance();
  const std::string root = files.getDocumentPath() + "/tree";
  ASSERT_TRUE(files.createDirectory(root + "/sub/deeper"));
  ASSERT_TRUE(files.writeObject("1", root + "/a.txt"));
  ASSERT_TRUE(files.writeObject("1", root + "/.DS_Store"));
  ASSERT_TRUE(files.writeObject("1", root + "/sub/deeper/b.txt"));

  EXPECT_EQ(files.getFilelistByPath(root, false),
            (std::vector<std::string>{".DS_Store", "a.txt", "sub"}));
  EXPECT_EQ(files.getFilelistByPath(root, true), (std::vector<std::string>{"sub"}));
  EXPECT_EQ(files.getFilelistByPath(root + "/a.txt", false), std::nullopt);
  EXPECT_EQ(files.getFileCountByPath(root), 2);
  EXPECT_EQ(files.getFileCountByPath(root + "/missing"), 0);

  EXPECT_TRUE(files.moveFilesFrom(root + "/a.txt", root + "/sub/a.txt"));
  EXPECT_FALSE(files.moveFilesFrom(root + "/a.txt", root + "/sub/a2.txt"));
  EXPECT_TRUE(files.isExistPath(root + "/sub/a.txt"));

  EXPECT_TRUE(files.removeItemAtPath(root));
  EXPECT_FALSE(files.isExistPath(root));
  EXPECT_FALSE(files.removeItemAtPath(root));
}

class LogUtilTest : public apptest::ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    plat::TimeZone::setDefaultTimeZone(plat::TimeZone::named("Asia/Shanghai"));
    // 2026-06-15 10:59:59 in Shanghai.
    clock_ = std::make_shared<plat::ManualClock>(plat::WallTime(std::chrono::seconds(1781492399)));
    scoped_ = std::make_unique<plat::ScopedClock>(clock_);
  }
  void TearDown() override {
    scoped_.reset();
    plat::TimeZone::setDefaultTimeZone(std::nullopt);
    ClientTest::TearDown();
  }
  std::string logFile(const std::string& name) const {
    return plat::AppPaths::documents() + "/mirandel/log/" + name;
  }
  std::shared_ptr<plat::ManualClock> clock_;
  std::unique_ptr<plat::ScopedClock> scoped_;
};

TEST_F(LogUtilTest, EntriesOfOneHourShareAFile) {
  apptest::signIn("42", "t");
  LogUtil::e("first");
  clock_->setWallTime(plat::WallTime(std::chrono::seconds(1781492399 - 1800)));  // 10:29:59
  LogUtil::e("second");
  EXPECT_EQ(LogUtil::currentLogFilePath(),
            plat::AppPaths::documents() + "/mirandel/log//42-2026-06-15--10.txt");
  EXPECT_EQ(plat::FileManager::contentsOfFile(logFile("42-2026-06-15--10.txt")),
            "first \r\n  \r\n \r\n 2026-06-15 10:29:59 \r\n second");
  LogUtil::d("not kept");
  EXPECT_EQ(plat::FileManager::contentsOfFile(logFile("42-2026-06-15--10.txt")),
            "first \r\n  \r\n \r\n 2026-06-15 10:29:59 \r\n second");
}

TEST_F(LogUtilTest, NewHourAndNewUserStartNewFiles) {
  apptest::signIn("42", "t");
  LogUtil::e("at ten");
  clock_->advanceSeconds(1);  // 11:00:00
  LogUtil::e("at eleven");
  apptest::signIn("43", "t");
  LogUtil::e("other user");
  EXPECT_EQ(plat::FileManager::contentsOfFile(logFile("42-2026-06-15--10.txt")), "at ten");
  EXPECT_EQ(plat::FileManager::contentsOfFile(logFile("42-2026-06-15--11.txt")), "at eleven");
  EXPECT_EQ(plat::FileManager::contentsOfFile(logFile("43-2026-06-15--11.txt")), "other user");
}

TEST_F(LogUtilTest, SignedOutWritesUnderEmptyId) {
  LogUtil::e("nobody");
  EXPECT_EQ(plat::FileManager::contentsOfFile(logFile("-2026-06-15--10.txt")), "nobody");
}

TEST_F(LogUtilTest, UserIdThatLeavesTheFolderIsRefused) {
  apptest::signIn("../../../evil", "t");
  LogUtil::e("text");
  EXPECT_EQ(LogUtil::currentLogFilePath(), "");
  EXPECT_FALSE(plat::FileManager::fileExists(plat::AppPaths::documents() + "/evil-2026-06-15--10.txt"));
  EXPECT_FALSE(plat::FileManager::fileExists(plat::AppPaths::home() + "/evil-2026-06-15--10.txt"));
  const auto listed = plat::FileManager::contentsOfDirectory(plat::AppPaths::documents() + "/mirandel/log");
  EXPECT_TRUE(!listed || listed->empty());
}

}  // namespace
