// The response writer's memory growth and limit, and its file mode with
// the write cache.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "XPLogCapture.h"
#include "avkit/XPlatform/xputil/HttpResponseDataWriter.h"
#include "platform/Clock.h"

namespace http_writer_test {

std::string bodyOf(const HttpResponseDataWriter& writer) {
  const char* data = nullptr;
  uint32_t length = 0;
  if (!writer.GetData(&data, &length)) return {};
  return std::string(data, length);
}

int64_t sizeOnDisk(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

class WriterFileTest : public ::testing::Test {
 protected:
  WriterFileTest()
      : dir_(std::filesystem::temp_directory_path() /
             ("xphttp_writer_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "body.bin").string();
  }
  ~WriterFileTest() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
  std::string path_;
};

TEST(HttpResponseDataWriterMemoryTest, GrowsByWholeStepsAndFillsTheSpareRoom) {
  HttpResponseDataWriter writer(3);
  ASSERT_TRUE(writer.Open(false, nullptr));
  const std::string a(1000, 'a'), b(1000, 'b'), c(101000, 'c');
  ASSERT_TRUE(writer.Write(a.data(), 1000));
  EXPECT_EQ(writer.MemoryCapacity(), 1000u);
  ASSERT_TRUE(writer.Write(b.data(), 1000));
  EXPECT_EQ(writer.MemoryCapacity(), 103400u);
  ASSERT_TRUE(writer.Write(c.data(), 101000));
  EXPECT_EQ(writer.GetLength(), 103000u);
  EXPECT_EQ(writer.MemoryCapacity(), 103400u);
  EXPECT_EQ(bodyOf(writer), a + b + c);
  // A write of a whole step or more takes exactly its room.
  const std::string d(102400, 'd');
  ASSERT_TRUE(writer.Write(d.data(), 102400));
  EXPECT_EQ(writer.MemoryCapacity(), 205400u);
}

TEST(HttpResponseDataWriterMemoryTest, AWritePastTheLimitFailsAndKeepsTheBody) {
  xptest::LogCapture log;
  HttpResponseDataWriter writer(3);
  ASSERT_TRUE(writer.Open(false, nullptr));
  ASSERT_TRUE(writer.Write("x", 1));
  // Never read: the limit is checked before anything is copied, so the
  // block is not touched.
  std::unique_ptr<char[]> huge(new char[HttpResponseDataWriter::kMaxMemoryBody]);
  EXPECT_FALSE(writer.Write(huge.get(), HttpResponseDataWriter::kMaxMemoryBody));
  EXPECT_EQ(bodyOf(writer), "x");
  EXPECT_TRUE(log.has("Id[3] Recv Buf Len[102400001] > MAX[102400000],FAIL "));
}

TEST_F(WriterFileTest, DataReachesTheFileOnlyOnCacheOverflowOrFlush) {
  HttpResponseDataWriter writer(4);
  ASSERT_TRUE(writer.Open(true, path_.c_str()));
  const std::string first(1000, 'f');
  ASSERT_TRUE(writer.Write(first.data(), 1000));
  EXPECT_EQ(sizeOnDisk(path_), 0);
  EXPECT_EQ(writer.GetLength(), 1000u);
  ASSERT_TRUE(writer.Flush());
  EXPECT_EQ(sizeOnDisk(path_), 1000);
  EXPECT_EQ(writer.GetLength(), 1000u);

  // 512000 more fill the emptied cache exactly; one byte more overflows
  // it: the cache goes out, then the byte.
  const std::string fill(512000, 'g');
  ASSERT_TRUE(writer.Write(fill.data(), 512000));
  EXPECT_EQ(sizeOnDisk(path_), 1000);
  EXPECT_EQ(writer.GetLength(), 513000u);
  ASSERT_TRUE(writer.Write("h", 1));
  EXPECT_EQ(sizeOnDisk(path_), 513001);
  EXPECT_EQ(writer.GetLength(), 513001u);
  EXPECT_FALSE(writer.GetData(nullptr, nullptr));
  writer.Close();
  EXPECT_FALSE(writer.Write("i", 1));  // no file any more
  EXPECT_EQ(sizeOnDisk(path_), 513001);
}

TEST_F(WriterFileTest, OpensForAppendingAndResetEmptiesTheFileAndTheCache) {
  {
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    std::fputs("old", f);
    std::fclose(f);
  }
  xptest::LogCapture log;
  HttpResponseDataWriter writer(5);
  ASSERT_TRUE(writer.Open(true, path_.c_str()));
  EXPECT_TRUE(log.has("Id[5] HttpResponseDataWriter Open File [" + path_ + "]"));
  EXPECT_EQ(writer.GetLength(), 3u);
  ASSERT_TRUE(writer.Write("new", 3));
  ASSERT_TRUE(writer.Reset());
  EXPECT_EQ(writer.GetLength(), 0u);
  ASSERT_TRUE(writer.Write("body", 4));
  ASSERT_TRUE(writer.Flush());
  writer.Close();
  std::FILE* f = std::fopen(path_.c_str(), "rb");
  char buf[16] = {};
  const size_t n = std::fread(buf, 1, sizeof buf, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf, n), "body");
}

TEST_F(WriterFileTest, AFileThatCannotBeOpenedFails) {
  xptest::LogCapture log;
  HttpResponseDataWriter writer(6);
  const std::string missing = (dir_ / "no" / "such" / "dir.bin").string();
  EXPECT_FALSE(writer.Open(true, missing.c_str()));
  EXPECT_TRUE(log.has("Id[6] Open file Fail [" + missing + "]"));
  EXPECT_FALSE(writer.Write("a", 1));
  EXPECT_FALSE(writer.Reset());
  EXPECT_EQ(writer.GetLength(), 0u);
}

TEST_F(WriterFileTest, TheSpeedIsZeroRightAfterTheFirstWrite) {
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);
  HttpResponseDataWriter writer(8);
  ASSERT_TRUE(writer.Open(true, path_.c_str()));
  ASSERT_TRUE(writer.Write("abcd", 4));
  uint64_t since = 99;
  EXPECT_EQ(writer.GetSpeed(&since), 0u);
  EXPECT_EQ(since, 0u);
  clock->advance(plat::millis(2000));
  EXPECT_EQ(writer.GetSpeed(&since), 2u);
  EXPECT_EQ(since, 4u);
}

}  // namespace http_writer_test
