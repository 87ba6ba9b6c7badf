// The data folder held by one process, made for its owner alone; what the
// storage refused or held damaged, told once; nothing written through a
// link left in the place of a file or a folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/AppPaths.h"
#include "platform/DataFolder.h"
#include "platform/FileManager.h"
#include "platform/MainLoop.h"
#include "platform/NotificationCenter.h"
#include "platform/StorageTrouble.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

unsigned modeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Holding a folder narrows the process's file-creation mask; the other
    // tests of the program keep theirs.
    umask_ = ::umask(022);
    ::umask(umask_);
    StorageTrouble::resetForTesting();
    StorageTrouble::setReportSink([this](const std::string& line) { lines_.push_back(line); });
  }
  void TearDown() override {
    StorageTrouble::setReportSink({});
    StorageTrouble::resetForTesting();
    ::umask(umask_);
  }
  std::string path(const std::string& relative) const { return home_.path() + "/" + relative; }
  ScopedTestHome home_;
  std::vector<std::string> lines_;
  mode_t umask_ = 022;
};

// A second holder, in this process or another, is refused with a line that
// names the folder and the holder; the lock goes with its holder, also a
// killed one.
TEST_F(DataFolderTest, OneProcessHoldsTheFolderAndAKillFreesIt) {
  const std::string folder = path("held");
  std::string error;
  auto held = DataFolder::open(folder, &error);
  ASSERT_TRUE(held) << error;
  EXPECT_EQ(*FileManager::contentsOfFile(folder + "/" + DataFolder::kLockFileName),
            std::to_string(::getpid()) + "\n");
  EXPECT_FALSE(DataFolder::open(folder, &error));
  EXPECT_EQ(error, "data folder " + folder + " is in use by process " + std::to_string(::getpid()));
  held.reset();
  auto again = DataFolder::open(folder, &error);
  ASSERT_TRUE(again) << error;
  again.reset();

  // Another process holds it until it is killed.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    std::string why;
    auto mine = DataFolder::open(folder, &why);
    const char answer = mine ? 'y' : 'n';
    if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(answer, 'y');
  EXPECT_FALSE(DataFolder::open(folder, &error));
  EXPECT_EQ(error, "data folder " + folder + " is in use by process " + std::to_string(child));
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  auto afterKill = DataFolder::open(folder, &error);
  EXPECT_TRUE(afterKill) << error;
}

// A folder that an earlier build made readable by others is narrowed:
// every folder 0700, every file 0600, links left alone; what the process
// makes from then on is private whatever the umask it started with.
// An earlier build made its folders 0777 less the umask and set some files
// 0644 whatever the umask: under a narrow umask its folders were private
// and those files were not.
struct EarlierBuild {
  const char* name;
  mode_t umask;
};

class EarlierBuildsFolderTest : public DataFolderTest, public ::testing::WithParamInterface<EarlierBuild> {};

TEST_P(EarlierBuildsFolderTest, IsNarrowedAndNewFilesArePrivate) {
  const std::string folder = path("earlier");
  const mode_t previous = ::umask(GetParam().umask);
  fs::create_directories(folder + "/Library/Caches");
  for (const char* file : {"Library/Caches/store.sqlite", "Library/notes.json", "top.txt"}) {
    ASSERT_TRUE(FileManager::writeAtomically(folder + "/" + file, "x", nullptr, 0644));
    ::chmod((folder + "/" + file).c_str(), 0644);
  }
  const mode_t folderMode = 0777 & ~GetParam().umask;
  for (const char* sub : {"", "/Library", "/Library/Caches"}) ::chmod((folder + sub).c_str(), folderMode);
  const std::string outside = path("outside.txt");
  ASSERT_TRUE(FileManager::writeAtomically(outside, "x", nullptr, 0644));
  ::chmod(outside.c_str(), 0644);
  fs::create_symlink(outside, folder + "/link");
  std::string error;
  auto held = DataFolder::open(folder, &error);
  ASSERT_TRUE(held) << error;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().string();
    if (entry.is_symlink()) continue;
    EXPECT_EQ(modeOf(name), entry.is_directory() ? 0700u : 0600u) << name;
  }
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_EQ(modeOf(outside), 0644u) << "the link's target is not the folder's";
  // Made after the open with the plain calls of the kits and libraries.
  ::close(::open((folder + "/made-by-a-kit").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0666));
  ::mkdir((folder + "/folder-of-a-kit").c_str(), 0777);
  ::umask(previous);
  EXPECT_EQ(modeOf(folder + "/made-by-a-kit"), 0600u);
  EXPECT_EQ(modeOf(folder + "/folder-of-a-kit"), 0700u);
}

INSTANTIATE_TEST_SUITE_P(Umasks, EarlierBuildsFolderTest,
                         ::testing::Values(EarlierBuild{"usual022", 022}, EarlierBuild{"narrow077", 077}),
                         [](const auto& info) { return std::string(info.param.name); });

// A full disk is told once (one line with the path and the error, one
// notice for the application) until a write succeeds with room again; a
// write refused otherwise is told once per path.
TEST_F(DataFolderTest, AFullDiskIsToldOnceUntilThereIsRoomAgain) {
  std::vector<Json::Value> notices;
  const ObserverToken token = NotificationCenter::defaultCenter().addObserverForName(
      kStorageFullNotification, {}, [&notices](const Notification& n) { notices.push_back(n.userInfo); });
  const std::string store = path("Documents/store");
  StorageTrouble::writeRefused(store, ENOSPC);
  StorageTrouble::writeRefused(path("Documents/other"), EDQUOT);
  StorageTrouble::writeRefused(store, true, "database or disk is full");
  EXPECT_TRUE(StorageTrouble::full());
  StorageTrouble::writeRefused(path("Documents/broken"), EIO);
  StorageTrouble::writeRefused(path("Documents/broken"), EIO);
  MainLoop::main().runUntilIdle();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0]["path"].asString(), store);
  EXPECT_EQ(notices[0]["error"].asString(), "No space left on device");
  EXPECT_EQ(lines_, (std::vector<std::string>{"storage full: cannot write " + store + ": No space left on device",
                                               "cannot write " + path("Documents/broken") + ": Input/output error"}));
  // This test's folder has room: a write that succeeds ends the episode.
  StorageTrouble::writeDone(store);
  EXPECT_FALSE(StorageTrouble::full());
  StorageTrouble::writeRefused(store, ENOSPC);
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(notices.size(), 2u) << "a disk that fills again is told again";
  EXPECT_EQ(lines_.size(), 3u);
  NotificationCenter::defaultCenter().removeObserver(token);
}

// A damaged file moves beside itself under a name that says so, and one
// line says which, why and where.
TEST_F(DataFolderTest, ADamagedFileIsSetAsideBesideItself) {
  const std::string file = path("Documents/list.json");
  ASSERT_TRUE(FileManager::writeAtomically(file, "[1, 2"));
  const auto first = FileManager::setAsideDamaged(file, "not JSON");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->rfind(file + ".damaged-", 0), 0u) << *first;
  EXPECT_FALSE(FileManager::fileExists(file));
  EXPECT_EQ(*FileManager::contentsOfFile(*first), "[1, 2");
  ASSERT_TRUE(FileManager::writeAtomically(file, "{"));
  const auto second = FileManager::setAsideDamaged(file, "not JSON");
  ASSERT_TRUE(second);
  EXPECT_NE(*second, *first) << "an earlier damaged copy is kept too";
  EXPECT_FALSE(FileManager::setAsideDamaged(file, "gone"));
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[0], "damaged file " + file + " (not JSON) set aside as " + fs::path(*first).filename().string());
}

// What the application writes never goes through a link left where a file
// or a folder of its own should be: a file written whole replaces the link,
// an appended file or a stream refuses it, a folder made replaces it.
TEST_F(DataFolderTest, NothingIsWrittenThroughALinkInTheFolder) {
  const std::string outside = path("tmp/outside");
  ASSERT_TRUE(FileManager::createDirectory(outside, true));
  const std::string target = outside + "/target";
  ASSERT_TRUE(FileManager::writeAtomically(target, ""));
  const std::string caches = AppPaths::caches();
  for (const char* name : {"whole", "log", "stream"}) fs::create_symlink(target, caches + "/" + name);
  EXPECT_TRUE(FileManager::writeAtomically(caches + "/whole", "picture"));
  EXPECT_FALSE(fs::is_symlink(caches + "/whole"));
  EXPECT_FALSE(FileManager::appendToFile(caches + "/log", "line"));
  errno = 0;
  EXPECT_EQ(FileManager::openStream(caches + "/stream", "ab"), nullptr);
  EXPECT_EQ(errno, ELOOP);
  fs::create_symlink(outside, caches + "/ImageCache");
  ASSERT_TRUE(FileManager::createDirectory(caches + "/ImageCache", true));
  EXPECT_FALSE(fs::is_symlink(caches + "/ImageCache"));
  EXPECT_TRUE(fs::is_directory(caches + "/ImageCache"));
  fs::remove_all(AppPaths::library());
  fs::create_symlink(outside, AppPaths::library());
  ASSERT_TRUE(AppPaths::ensureFolders());
  EXPECT_FALSE(fs::is_symlink(AppPaths::library())) << "a standard folder is a folder of its own";
  EXPECT_EQ(*FileManager::contentsOfFile(target), "") << "nothing reached the link's target";
  EXPECT_EQ(*FileManager::contentsOfDirectory(outside), std::vector<std::string>{"target"});
}

}  // namespace
}  // namespace plat
