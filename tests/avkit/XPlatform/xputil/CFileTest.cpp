// The AV runtime's file object.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "avkit/XPlatform/xputil/CFile.h"
#include "platform/AppPaths.h"
#include "tests/avkit/XPlatform/xputil/XPLogCapture.h"

namespace cfile_test {

// Gives a standard string, so that EXPECT_EQ compares the paths unit by unit over their full
// length.
std::u16string units(const xp::strutf16& s) { return std::u16string(s.c_str(), s.length()); }

// Each test gets a home directory and a log capture of its own. Both exist before the test body
// runs, so the counts of log lines start from nothing done by another test's file object.
class CFileTest : public ::testing::Test {
 protected:
  std::string pathOf(const std::string& name) const { return home_.path() + "/" + name; }
  plat::ScopedTestHome home_;
  xptest::LogCapture log_;
};

TEST_F(CFileTest, WritesReadsSeeksAndSetsItsLength) {
  xp::io::CFile file;
  ASSERT_TRUE(file.Open(pathOf("a.bin").c_str(), "w+b"));
  EXPECT_EQ(file.Write("hello world", 11), 11);
  EXPECT_EQ(file.GetLength(), 11);
  EXPECT_EQ(file.Tell(), 11);  // GetLength put the position back

  // The current length: nothing is cut.
  EXPECT_TRUE(file.SetLength(11));
  EXPECT_EQ(file.GetLength(), 11);
  // The position stands at the end, 11, and without the seek the read would find nothing.
  ASSERT_TRUE(file.Seek(0, SEEK_SET));
  char buffer[32] = {};
  // Asking for 32 bytes of an 11-byte file is no error: the result is the number of bytes that
  // were there.
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 11);
  EXPECT_EQ(std::string(buffer, 11), "hello world");

  EXPECT_TRUE(file.SetLength(5));
  EXPECT_EQ(file.GetLength(), 5);
  ASSERT_TRUE(file.Seek(0, SEEK_SET));
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 5);
  EXPECT_TRUE(file.Close());

  // Looks at the file by its path after the close, which shows that the cut to 5 bytes reached the
  // file and not only the object.
  struct stat info {};
  ASSERT_EQ(stat(pathOf("a.bin").c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 5);
}

TEST_F(CFileTest, BackSlashesBecomeSlashesOfThePathOpened) {
  // The directory has to exist first, since the open below is only meant to create the file.
  ASSERT_EQ(mkdir(pathOf("sub").c_str(), 0700), 0);
  const std::string given = home_.path() + "\\sub\\b.txt";
  xp::io::CFile file;
  ASSERT_TRUE(file.Open(given.c_str(), "wb"));
  EXPECT_EQ(units(file.GetFilePath()), units(xp::strutf16(pathOf("sub/b.txt").c_str())));
  EXPECT_TRUE(file.Close());
  struct stat info {};
  EXPECT_EQ(stat(pathOf("sub/b.txt").c_str(), &info), 0);
}

TEST_F(CFileTest, EveryCallOnAClosedFileFails) {
  xp::io::CFile file;
  char buffer[4];
  EXPECT_EQ(file.GetLength(), -1);
  EXPECT_EQ(file.Read(buffer, 4), -1);
  EXPECT_EQ(file.Write("abcd", 4), -1);
  EXPECT_FALSE(file.Seek(0, SEEK_SET));
  EXPECT_EQ(file.Tell(), -1);
  EXPECT_FALSE(file.SetLength(0));
  EXPECT_FALSE(file.Close());
  const auto lines = log_.withMessage("illegal operating!");
  // One line for each of the seven calls above. The calls with a numeric result report failure as
  // -1, the others as false.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0].module, "xpfile");
  EXPECT_EQ(lines[0].level, XPLOG_ERROR);
}

TEST_F(CFileTest, OpenRefusesBadArgumentsASecondOpenAndMissingFiles) {
  xp::io::CFile file;
  EXPECT_FALSE(file.Open(nullptr, "rb"));
  EXPECT_FALSE(file.Open(pathOf("c").c_str(), nullptr));
  EXPECT_EQ(log_.withMessage("illegal agurment!").size(), 2u);

  // The directory "none" does not exist, so the open fails in the file system. That is logged at
  // debug level, while the refused second open below is a warning.
  const std::string missing = pathOf("none/x.bin");
  EXPECT_FALSE(file.Open(missing.c_str(), "rb"));
  const auto failed = log_.withMessage("failed to open file[" + missing + "]!");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].level, XPLOG_DEBUG);

  ASSERT_TRUE(file.Open(pathOf("c").c_str(), "wb"));
  // Another path is used on purpose: it is the object that is busy, not the file.
  EXPECT_FALSE(file.Open(pathOf("d").c_str(), "wb"));
  const auto busy = log_.withMessage("CFile object is under used!");
  ASSERT_EQ(busy.size(), 1u);
  EXPECT_EQ(busy[0].level, XPLOG_WARNING);
}

}  // namespace cfile_test
