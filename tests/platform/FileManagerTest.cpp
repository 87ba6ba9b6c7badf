/*
 * Exercises the file manager and the application's standard folders on the real file system, each
 * test inside a temporary home that goes away with it. Tests build their files through the same
 * calls they check, then look at the content, the modes and the exact folder listings; a listing
 * also shows a temporary file that a write left behind. Failures are expected as a false, empty or
 * absent result, often with an error text that names the path. Two tests need support from the
 * system beyond plain files: one makes a pipe, and one skips itself where extended attributes are
 * not kept.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/AppPaths.h"
#include "platform/FileManager.h"

namespace plat {
namespace {

using Names = std::vector<std::string>;

class FileManagerTest : public ::testing::Test {
 protected:
  std::string path(const std::string& relative) const { return home_.path() + "/" + relative; }
  // The assertion leaves only this helper: a failed write is recorded, but the calling test goes
  // on. The folder must exist already, because an atomic write does not make it.
  void write(const std::string& relative, const std::string& content) {
    ASSERT_TRUE(FileManager::writeAtomically(path(relative), content));
  }
  ScopedTestHome home_;
};

TEST_F(FileManagerTest, DataFolderHoldsTheStandardFolders) {
  EXPECT_EQ(AppPaths::home(), home_.path());
  EXPECT_EQ(AppPaths::documents(), home_.path() + "/Documents");
  EXPECT_EQ(AppPaths::caches(), home_.path() + "/Library/Caches");
  EXPECT_EQ(AppPaths::temporary(), home_.path() + "/tmp");
  for (const auto& folder : {AppPaths::documents(), AppPaths::library(), AppPaths::caches(),
                             AppPaths::preferences(), AppPaths::temporary()}) {
    EXPECT_TRUE(FileManager::isDirectory(folder)) << folder;
  }
}

TEST_F(FileManagerTest, UniqueFoldersAreNewPrivateAndDistinct) {
  const std::string parent = AppPaths::temporary();
  const std::string a = FileManager::createUniqueFolder(parent, "job-");
  const std::string b = FileManager::createUniqueFolder(parent, "job-");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b);
  // rfind with position 0 looks only at the start, so this is a test for the prefix.
  EXPECT_EQ(a.rfind(parent + "/job-", 0), 0u);
  EXPECT_TRUE(FileManager::isDirectory(a));
  // Exactly 0700: any bit for the group or others, or a special bit, would make the masked value
  // differ.
  EXPECT_EQ(std::filesystem::status(a).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  // The parent is not made on the way; the failure is told by an empty path.
  EXPECT_EQ(FileManager::createUniqueFolder(parent + "/no/such", "job-"), "");
}

// Does not use the fixture, whose own home would already be in place, and so sees the change to a
// new home and back.
TEST(AppPathsTest, ScopedHomeIsFreshAndGoesAway) {
  const std::string before = AppPaths::home();
  const uint64_t generation = AppPaths::generation();
  std::string used;
  {
    ScopedTestHome home;
    used = home.path();
    EXPECT_NE(used, before);
    // The generation grows when the home changes, so a value taken earlier tells that paths from
    // that time are out of date.
    EXPECT_GT(AppPaths::generation(), generation);
    EXPECT_EQ(FileManager::subpathsOfDirectory(AppPaths::documents())->size(), 0u);
  }
  EXPECT_EQ(AppPaths::home(), before);
  EXPECT_FALSE(FileManager::fileExists(used));
}

TEST(AppPathsTest, SetHomeReportsAFolderThatCannotBeMade) {
  ScopedTestHome home;
  // A plain file stands where a parent folder is needed, so the folder cannot be made whatever the
  // user's rights.
  ASSERT_TRUE(FileManager::writeAtomically(home.path() + "/plain", "x"));
  std::string error;
  EXPECT_FALSE(AppPaths::setHome(home.path() + "/plain/inside", &error));
  EXPECT_NE(error.find("plain/inside"), std::string::npos) << error;
}

TEST(AppPathsTest, ADataFolderNamedRelativelyIsKeptAsAnAbsolutePath) {
  ScopedTestHome home;
  // Expressed from the current folder, so that the relative name leads to a place inside the
  // test's home and nothing is made elsewhere.
  const std::string relative = std::filesystem::relative(home.path() + "/named", std::filesystem::current_path()).string();
  ASSERT_FALSE(relative.empty());
  // Makes sure that the input really is relative; with an absolute one the test would pass without
  // showing anything.
  ASSERT_NE(relative.front(), '/');
  ASSERT_TRUE(AppPaths::setHome(relative));
  EXPECT_EQ(AppPaths::home(), home.path() + "/named");
  EXPECT_EQ(AppPaths::temporary(), home.path() + "/named/tmp");
  EXPECT_TRUE(FileManager::isDirectory(home.path() + "/named/tmp"));
}

TEST_F(FileManagerTest, ExistenceAndFolders) {
  // Starts as true so that the check after the call proves that a missing item sets it to false,
  // and does not just leave it alone.
  bool isDir = true;
  EXPECT_FALSE(FileManager::fileExists(path("none"), &isDir));
  EXPECT_FALSE(isDir);
  std::string error;
  // Without intermediates the missing parents a and a/b make the call fail. With them, the next
  // calls make the whole chain and accept it when it exists.
  EXPECT_FALSE(FileManager::createDirectory(path("a/b/c"), false, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(FileManager::createDirectory(path("a/b/c"), true));
  EXPECT_TRUE(FileManager::createDirectory(path("a/b/c"), true)) << "existing folder is fine";
  EXPECT_TRUE(FileManager::fileExists(path("a/b"), &isDir));
  EXPECT_TRUE(isDir);
  EXPECT_FALSE(FileManager::createDirectory(path("a/b"), false)) << "without intermediates it exists";
  write("a/file", "1");
  EXPECT_FALSE(FileManager::createDirectory(path("a/file"), true)) << "a file is in the way";
  EXPECT_TRUE(FileManager::fileExists(path("a/file"), &isDir));
  EXPECT_FALSE(isDir);
}

TEST_F(FileManagerTest, AtomicWriteReplacesContentAndLeavesNoTemporaryFile) {
  write("Documents/note.txt", "first");
  // The length is given because the text holds a zero byte; without it the string would end after
  // "sec".
  write("Documents/note.txt", std::string("sec\0ond", 7));
  EXPECT_EQ(*FileManager::contentsOfFile(path("Documents/note.txt")), std::string("sec\0ond", 7));
  // 0 and 255 are the bytes that a text function or a signed char would most likely spoil.
  const std::vector<uint8_t> bytes{0, 1, 2, 255};
  ASSERT_TRUE(FileManager::writeAtomically(path("Documents/raw"), bytes));
  EXPECT_EQ(*FileManager::dataOfFile(path("Documents/raw")), bytes);
  // The whole listing is compared, so a leftover temporary file would show as an extra name.
  EXPECT_EQ(*FileManager::contentsOfDirectory(path("Documents")), (Names{"note.txt", "raw"}));
}

TEST_F(FileManagerTest, AtomicWriteFailsWithoutItsFolderAndOnAFolder) {
  std::string error;
  EXPECT_FALSE(FileManager::writeAtomically(path("missing/file.txt"), "x", &error));
  // The error must name the file the caller asked for, not a temporary name used on the way to it.
  EXPECT_NE(error.find("missing/file.txt"), std::string::npos) << error;
  ASSERT_TRUE(FileManager::createDirectory(path("Documents/dir"), true));
  // A folder in the place of the file is refused and kept, even though it is empty.
  EXPECT_FALSE(FileManager::writeAtomically(path("Documents/dir"), "x"));
  EXPECT_TRUE(FileManager::isDirectory(path("Documents/dir")));
  EXPECT_EQ(*FileManager::contentsOfDirectory(path("Documents")), (Names{"dir"}))
      << "a failed write leaves no temporary file behind";
}

// What the file manager makes is its owner's alone, whatever the umask;
// a mode a caller asks for is kept.
TEST_F(FileManagerTest, FilesAndFoldersAreTheOwnersAloneWhateverTheUmask) {
  // Under this mask the usual requests of 0666 and 0777 would give 0644 and 0755. The 0600 and
  // 0700 expected below can therefore only come from the calls themselves.
  const mode_t previous = ::umask(022);
  write("Documents/private", "x");
  // The mask 022 takes nothing from 0640, so the mode asked for can be compared as it is.
  ASSERT_TRUE(FileManager::writeAtomically(path("Documents/asked"), "x", nullptr, 0640));
  ASSERT_TRUE(FileManager::appendToFile(path("Documents/log"), "x"));
  // Makes two folders, and the one in between, a, must be as private as the last.
  ASSERT_TRUE(FileManager::createDirectory(path("Documents/a/b"), true));
  ASSERT_TRUE(FileManager::createDirectory(path("Documents/c"), false));
  std::FILE* stream = FileManager::openStream(path("Documents/stream"), "wb");
  ASSERT_NE(stream, nullptr);
  std::fclose(stream);
  ::umask(previous);
  const std::pair<const char*, unsigned> expected[] = {
      {"Documents/private", 0600}, {"Documents/asked", 0640}, {"Documents/log", 0600},
      {"Documents/a", 0700},       {"Documents/a/b", 0700},   {"Documents/c", 0700},
      {"Documents/stream", 0600},
  };
  for (const auto& [name, mode] : expected) {
    struct stat st;
    ASSERT_EQ(::stat(path(name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0777, mode) << name;
  }
}

TEST_F(FileManagerTest, AppendCreatesTheFileAndAddsAtItsEnd) {
  const std::string file = path("Documents/log");
  ASSERT_TRUE(FileManager::appendToFile(file, "one"));
  ASSERT_TRUE(FileManager::appendToFile(file, std::string("|t\0o", 4)));
  // Adding nothing succeeds and changes nothing: 3 bytes and 4 bytes make the 7 expected below.
  ASSERT_TRUE(FileManager::appendToFile(file, ""));
  EXPECT_EQ(*FileManager::contentsOfFile(file), std::string("one|t\0o", 7));
  // The atomic write puts a new file under the name. An append through a descriptor kept from
  // before would reach the old file, and the "+" would be missing here.
  write("Documents/log", "replaced");
  ASSERT_TRUE(FileManager::appendToFile(file, "+"));
  EXPECT_EQ(*FileManager::contentsOfFile(file), "replaced+") << "appends follow an atomic replace";
  std::string error;
  EXPECT_FALSE(FileManager::appendToFile(path("missing/log"), "x", &error));
  EXPECT_NE(error.find("missing/log"), std::string::npos) << error;
  EXPECT_FALSE(FileManager::appendToFile(path("Documents"), "x")) << "a folder";
}

// Each writer fills the file with one letter, so a single foreign letter or a short read shows
// that a reader saw a write half done.
TEST_F(FileManagerTest, ConcurrentWritersNeverLeaveAMixedFile) {
  const std::string a(100000, 'a');
  const std::string b(100000, 'b');
  std::thread first([&] {
    for (int i = 0; i < 50; ++i) FileManager::writeAtomically(path("Documents/shared"), a);
  });
  std::thread second([&] {
    for (int i = 0; i < 50; ++i) FileManager::writeAtomically(path("Documents/shared"), b);
  });
  for (int i = 0; i < 50; ++i) {
    auto content = FileManager::contentsOfFile(path("Documents/shared"));
    // The reader may come before the first write, when there is no file yet; that is not a
    // failure.
    if (content) {
      EXPECT_TRUE(*content == a || *content == b);
    }
  }
  // Both threads use the test's local strings by reference, so they must end before the strings
  // do, and before the last look at the folder.
  first.join();
  second.join();
  const auto last = *FileManager::contentsOfFile(path("Documents/shared"));
  EXPECT_TRUE(last == a || last == b);
  // Also shows that two writers of one path do not leave each other's temporary files behind.
  EXPECT_EQ(*FileManager::contentsOfDirectory(path("Documents")), (Names{"shared"}));
}

TEST_F(FileManagerTest, ListingsShallowAndDeep) {
  ASSERT_TRUE(FileManager::createDirectory(path("Documents/mirandel/Data"), true));
  ASSERT_TRUE(FileManager::createDirectory(path("Documents/mirandel/log"), true));
  write("Documents/mirandel/log/1-2026.txt", "x");
  write("Documents/mirandel/.hidden", "x");
  write("Documents/top.txt", "x");
  // Hidden files are listed too, and the names come sorted by their bytes: the dot before
  // capitals, capitals before small letters. The file inside log does not appear, since this
  // listing does not go down.
  EXPECT_EQ(*FileManager::contentsOfDirectory(path("Documents/mirandel")),
            (Names{".hidden", "Data", "log"}));
  // The deep listing gives paths relative to the folder asked for, with the folders themselves as
  // entries, each before what it holds.
  EXPECT_EQ(*FileManager::subpathsOfDirectory(path("Documents")),
            (Names{"mirandel", "mirandel/.hidden", "mirandel/Data", "mirandel/log",
                   "mirandel/log/1-2026.txt", "top.txt"}));
  std::string error;
  EXPECT_FALSE(FileManager::contentsOfDirectory(path("Documents/top.txt"), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(FileManager::subpathsOfDirectory(path("nowhere")));
}

TEST_F(FileManagerTest, AttributesGiveSizeAndModificationDate) {
  write("Documents/five", "12345");
  const auto attributes = FileManager::attributesOfItem(path("Documents/five"));
  ASSERT_TRUE(attributes);
  EXPECT_FALSE(attributes->isDirectory);
  EXPECT_EQ(attributes->size, 5u);
  const auto age = std::chrono::system_clock::now() - attributes->modificationDate;
  // The distance is taken without its sign, because a file time can be coarser than the clock and
  // lie slightly to either side of it.
  EXPECT_LT(std::chrono::abs(age), std::chrono::minutes(5)) << "the file was written just now";
  const auto folder = FileManager::attributesOfItem(path("Documents"));
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->isDirectory);
  EXPECT_FALSE(FileManager::attributesOfItem(path("Documents/none")));
}

TEST_F(FileManagerTest, RemoveIsRecursiveAndFailsOnAMissingItem) {
  ASSERT_TRUE(FileManager::createDirectory(path("Library/Caches/a/b/c"), true));
  write("Library/Caches/a/b/c/file", "x");
  write("Library/Caches/a/file", "x");
  EXPECT_TRUE(FileManager::removeItem(path("Library/Caches/a")));
  EXPECT_FALSE(FileManager::fileExists(path("Library/Caches/a")));
  // Only the item named goes; the folder that held it stays.
  EXPECT_TRUE(FileManager::isDirectory(path("Library/Caches")));
  std::string error;
  // Removing is not repeatable in silence: the second call finds nothing and says so.
  EXPECT_FALSE(FileManager::removeItem(path("Library/Caches/a"), &error));
  EXPECT_FALSE(error.empty());
  write("tmp/one", "x");
  EXPECT_TRUE(FileManager::removeItem(path("tmp/one")));
  EXPECT_FALSE(FileManager::fileExists(path("tmp/one")));
}

TEST_F(FileManagerTest, MoveAndCopyRefuseAnExistingDestination) {
  ASSERT_TRUE(FileManager::createDirectory(path("Documents/src/inner"), true));
  write("Documents/src/inner/f", "content");
  // Copies the whole tree under a new name and leaves the source as it was.
  ASSERT_TRUE(FileManager::copyItem(path("Documents/src"), path("Documents/copy")));
  EXPECT_EQ(*FileManager::contentsOfFile(path("Documents/copy/inner/f")), "content");
  EXPECT_TRUE(FileManager::fileExists(path("Documents/src/inner/f")));

  write("Documents/target", "keep");
  // A plain rename would replace the existing file without a word, so the refusal has to be made
  // by the file manager; the content "keep" proves that neither call touched it.
  EXPECT_FALSE(FileManager::moveItem(path("Documents/src/inner/f"), path("Documents/target")));
  EXPECT_FALSE(FileManager::copyItem(path("Documents/src/inner/f"), path("Documents/target")));
  EXPECT_EQ(*FileManager::contentsOfFile(path("Documents/target")), "keep");

  // Moves a folder with all it holds into another parent. The source is then gone, which makes the
  // second move from it fail.
  ASSERT_TRUE(FileManager::moveItem(path("Documents/src"), path("Library/moved")));
  EXPECT_FALSE(FileManager::fileExists(path("Documents/src")));
  EXPECT_EQ(*FileManager::contentsOfFile(path("Library/moved/inner/f")), "content");
  EXPECT_FALSE(FileManager::moveItem(path("Documents/src"), path("Library/again")));
}

TEST_F(FileManagerTest, ReadingMissingFilesAndFolders) {
  std::string error;
  EXPECT_FALSE(FileManager::contentsOfFile(path("Documents/none"), &error));
  EXPECT_NE(error.find("Documents/none"), std::string::npos);
  EXPECT_FALSE(FileManager::contentsOfFile(path("Documents")));
  write("Documents/empty", "");
  // An empty file is read successfully as an empty text, which differs from the absent result of a
  // missing one.
  EXPECT_EQ(*FileManager::contentsOfFile(path("Documents/empty")), "");
}

// A path that outside input names is read only as a regular file within
// the bound: a device without end, a pipe without a writer and a folder
// are refused at once, and so is a file larger than the bound (a sparse
// one here, which takes no room).
TEST_F(FileManagerTest, ARegularFileIsReadWithinItsBoundAndNothingElse) {
  // 1048576 bytes. A file of exactly this size is still read, and one byte more is refused, so the
  // two files below stand on either side of the limit.
  constexpr size_t kBound = 1 << 20;
  write("Documents/page", "<p>page</p>");
  write("Documents/full", std::string(kBound, 'x'));
  write("Documents/large", "");
  // Makes the empty file longer without writing to it; the added part reads as zeros.
  ASSERT_EQ(::truncate(path("Documents/large").c_str(), kBound + 1), 0);
  // Opening a pipe to read normally waits for a writer. None ever comes here, so a reader that
  // opened it that way would hang the test.
  ASSERT_EQ(::mkfifo(path("Documents/pipe").c_str(), 0600), 0);
  struct Case {
    std::string path;
    // The number of bytes expected, 11 for the page; nullopt means that the path must be refused.
    std::optional<size_t> size;
  } cases[] = {
      {path("Documents/page"), 11},
      {path("Documents/full"), kBound},
      {path("Documents/large"), std::nullopt},
      {path("Documents/pipe"), std::nullopt},
      {path("Documents"), std::nullopt},
      {"/dev/zero", std::nullopt},
      {path("Documents/none"), std::nullopt},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto content = FileManager::contentsOfRegularFile(c.path, kBound, &error);
    // Compares sizes, so that a failure does not print a mebibyte of text; the content of the
    // small page is checked after the loop.
    EXPECT_EQ(content ? std::optional<size_t>(content->size()) : std::nullopt, c.size) << c.path;
    if (!c.size) EXPECT_NE(error.find(c.path), std::string::npos) << c.path;
  }
  EXPECT_EQ(*FileManager::contentsOfRegularFile(path("Documents/page"), kBound), "<p>page</p>");
}

TEST_F(FileManagerTest, BackupExclusionMarkStaysWithTheItem) {
  ASSERT_TRUE(FileManager::createDirectory(path("Documents/mirandel"), true));
  EXPECT_FALSE(FileManager::isExcludedFromBackup(path("Documents/mirandel")));
  std::string error;
  // Not every file system can hold the mark, so a first failure skips the rest of the test and
  // does not fail it.
  if (!FileManager::setExcludedFromBackup(path("Documents/mirandel"), true, &error)) {
    GTEST_SKIP() << "the file system keeps no extended attributes: " << error;
  }
  EXPECT_TRUE(FileManager::isExcludedFromBackup(path("Documents/mirandel")));
  // Setting and clearing can both be repeated: marking a marked item and clearing an unmarked one
  // succeed, and only a missing item is an error.
  EXPECT_TRUE(FileManager::setExcludedFromBackup(path("Documents/mirandel"), true)) << "again";
  EXPECT_TRUE(FileManager::setExcludedFromBackup(path("Documents/mirandel"), false));
  EXPECT_FALSE(FileManager::isExcludedFromBackup(path("Documents/mirandel")));
  EXPECT_TRUE(FileManager::setExcludedFromBackup(path("Documents/mirandel"), false)) << "unmarked";
  EXPECT_FALSE(FileManager::setExcludedFromBackup(path("Documents/none"), true, &error));
}

}  // namespace
}  // namespace plat
