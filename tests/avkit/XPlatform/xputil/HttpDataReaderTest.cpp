// The request-body reader (memory, file and stream sources, the file cache,
// the rate figures) and the response writer's memory mode with its rate
// counter.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/HttpDataReader.h"
#include "avkit/XPlatform/xputil/HttpResponseDataWriter.h"
#include "avkit/XPlatform/xputil/xpbase.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "tests/avkit/XPlatform/xputil/XPLogCapture.h"

namespace http_data_reader_test {

// Bytes whose value tells their offset apart over long runs.
std::string patterned(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

// Takes every piece the reader offers, consuming `take(piece)` of each,
// and answers the piece sizes offered and the bytes consumed in order.
struct Drained {
  std::vector<uint32_t> pieces;
  std::string bytes;
};

template <class Take>
Drained drain(CDataReader& reader, Take take) {
  Drained out;
  const char* data = nullptr;
  uint32_t length = 0;
  for (int guard = 0; guard < 1000 && reader.GetData(&data, &length); ++guard) {
    out.pieces.push_back(length);
    const uint32_t n = take(length);
    out.bytes.append(data, n);
    EXPECT_TRUE(reader.Consume(n));
  }
  return out;
}

Drained drainWhole(CDataReader& reader) {
  return drain(reader, [](uint32_t n) { return n; });
}

class HttpDataReaderTest : public ::testing::Test {
 protected:
  std::string writeFile(const std::string& name, const std::string& content) {
    const std::string path = home_.path() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) {
      if (!content.empty()) std::fwrite(content.data(), 1, content.size(), f);
      std::fclose(f);
    }
    return path;
  }
  plat::ScopedTestHome home_;
  xptest::LogCapture log_;
};

TEST_F(HttpDataReaderTest, OffersAMemoryBodyIn65536BytePieces) {
  const std::string body = patterned(200000);
  CDataReader reader(3);
  ASSERT_TRUE(reader.SetData(body.data(), static_cast<uint32_t>(body.size())));
  EXPECT_EQ(reader.GetLength(), 200000u);
  EXPECT_FALSE(reader.IsComplete());
  const Drained d = drainWhole(reader);
  EXPECT_EQ(d.pieces, (std::vector<uint32_t>{65536, 65536, 65536, 3392}));
  EXPECT_EQ(d.bytes, body);
  EXPECT_TRUE(reader.IsComplete());
  EXPECT_EQ(reader.GetSentBytes(), 200000u);
}

TEST_F(HttpDataReaderTest, APieceIsOfferedAgainUntilConsumed) {
  CDataReader reader(3);
  ASSERT_TRUE(reader.SetData("abcdef", 6));
  const char* data = nullptr;
  uint32_t length = 0;
  ASSERT_TRUE(reader.GetData(&data, &length));
  EXPECT_EQ(std::string(data, length), "abcdef");
  ASSERT_TRUE(reader.GetData(&data, &length));
  EXPECT_EQ(std::string(data, length), "abcdef");
  ASSERT_TRUE(reader.Advance(4));
  ASSERT_TRUE(reader.NextPiece(&data, &length));
  EXPECT_EQ(std::string(data, length), "ef");
  ASSERT_TRUE(reader.Consume(2));
  EXPECT_FALSE(reader.GetData(&data, &length));
}

TEST_F(HttpDataReaderTest, ReadsAFileThroughItsCacheFromTheReadPosition) {
  // Longer than the largest cache, so the cache is refilled once.
  const std::string body = patterned(600000);
  const std::string path = writeFile("body.bin", body);
  CDataReader reader(9);
  ASSERT_TRUE(reader.SetFileName(path.c_str()));
  EXPECT_EQ(reader.GetLength(), 600000u);
  // Consume each piece in parts, so that the unread rest of the cache is
  // offered from the position reached.
  const Drained d = drain(reader, [](uint32_t n) { return n > 100000 ? 100000u : n; });
  EXPECT_EQ(d.bytes, body);
  ASSERT_GE(d.pieces.size(), 3u);
  EXPECT_EQ(d.pieces[0], 512000u);
  EXPECT_EQ(d.pieces[1], 412000u);
  EXPECT_EQ(d.pieces.back(), 600000u - 512000u);
  EXPECT_TRUE(reader.IsComplete());
  const auto cacheLines = log_.withMessage("Id[9] m_bufTmpMaxLen =[512000]");
  ASSERT_EQ(cacheLines.size(), 1u);  // the cache is made once
  EXPECT_EQ(cacheLines[0].module, "Http.DataReader");
  EXPECT_EQ(cacheLines[0].level, XPLOG_NOTICE);
}

TEST_F(HttpDataReaderTest, RewindStartsAgainFromTheFirstByte) {
  const std::string body = patterned(1000);
  CDataReader reader(9);
  ASSERT_TRUE(reader.SetFileName(writeFile("small.bin", body).c_str()));
  const char* data = nullptr;
  uint32_t length = 0;
  ASSERT_TRUE(reader.GetData(&data, &length));
  ASSERT_TRUE(reader.Consume(300));
  reader.Rewind();
  EXPECT_EQ(reader.GetPosition(), 0u);
  EXPECT_EQ(reader.GetSentBytes(), 0u);
  // The cached bytes past the old position are not offered for position 0.
  EXPECT_EQ(drainWhole(reader).bytes, body);
}

TEST_F(HttpDataReaderTest, ConsumingPastTheLengthFails) {
  CDataReader reader(3);
  ASSERT_TRUE(reader.SetData("abc", 3));
  EXPECT_FALSE(reader.Consume(4));
  EXPECT_EQ(reader.GetPosition(), 0u);
  EXPECT_TRUE(reader.Consume(2));
  EXPECT_FALSE(reader.Consume(2));
  EXPECT_EQ(reader.GetPosition(), 2u);
  EXPECT_TRUE(reader.Consume(1));
  EXPECT_TRUE(reader.IsComplete());
}

TEST_F(HttpDataReaderTest, RefusesEmptyMissingAndNullSources) {
  CDataReader reader(5);
  const std::string empty = writeFile("empty.bin", "");
  EXPECT_FALSE(reader.SetFileName(empty.c_str()));
  const auto lines = log_.withMessage("Id[5] OpenFile but len is 0,let's fail [" + empty + "]");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].module, "Http.DataReader");
  const std::string missing = home_.path() + "/missing.bin";
  EXPECT_FALSE(reader.SetFileName(missing.c_str()));
  EXPECT_TRUE(log_.has("Id[5] OpenFile Fail FileName[" + missing + "]"));
  EXPECT_FALSE(reader.SetFileName(nullptr));
  EXPECT_FALSE(reader.SetData(nullptr, 4));
  EXPECT_FALSE(reader.SetData("abcd", 0));
  const char* data = nullptr;
  uint32_t length = 0;
  EXPECT_FALSE(reader.GetData(&data, &length));
  EXPECT_EQ(reader.GetLength(), 0u);
}

TEST_F(HttpDataReaderTest, ANewFileClosesTheFormerOne) {
  CDataReader reader(5);
  const std::string first = writeFile("first.bin", "first body");
  ASSERT_TRUE(reader.SetFileName(first.c_str()));
  ASSERT_TRUE(reader.SetFileName(writeFile("second.bin", "second").c_str()));
  const auto lines = log_.withMessage("CDataReader::SetFileName,close file, " + first);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, XPLOG_ERROR);
  EXPECT_EQ(drainWhole(reader).bytes, "second");
}

// A stream source that counts its life and serves a text.
class TextStream : public CHttpDataStream {
 public:
  TextStream(std::string text, bool* destroyed) : text_(std::move(text)), destroyed_(destroyed) {}
  ~TextStream() override { *destroyed_ = true; }
  int64_t GetLength() override { return static_cast<int64_t>(text_.size()); }
  bool Seek(uint64_t offset) override {
    if (offset > text_.size()) return false;
    at_ = offset;
    return true;
  }
  int64_t Read(void* buffer, uint32_t length) override {
    const size_t n = std::min<size_t>(length, text_.size() - at_);
    text_.copy(static_cast<char*>(buffer), n, at_);
    at_ += n;
    return static_cast<int64_t>(n);
  }

 private:
  std::string text_;
  size_t at_ = 0;
  bool* destroyed_;
};

TEST_F(HttpDataReaderTest, ReadsAStreamAndReleasesIt) {
  bool destroyed = false;
  const std::string body = patterned(70000);
  auto* stream = new TextStream(body, &destroyed);
  {
    CDataReader reader(4);
    ASSERT_TRUE(reader.SetFileName("upload", stream));
    stream->Release();  // the reader holds its own reference
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(reader.GetLength(), body.size());
    EXPECT_EQ(drainWhole(reader).bytes, body);
  }
  EXPECT_TRUE(destroyed);
}

TEST_F(HttpDataReaderTest, AnEmptyStreamIsReleasedAndFails) {
  bool destroyed = false;
  auto* stream = new TextStream("", &destroyed);
  CDataReader reader(4);
  EXPECT_FALSE(reader.SetFileName("upload", stream));
  EXPECT_FALSE(destroyed);
  stream->Release();
  EXPECT_TRUE(destroyed);  // the reader kept no reference
}

TEST_F(HttpDataReaderTest, MeasuresTheRateOfConsumedBytes) {
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);
  const std::string body = patterned(5000);
  CDataReader reader(3);
  ASSERT_TRUE(reader.SetData(body.data(), static_cast<uint32_t>(body.size())));
  ASSERT_TRUE(reader.Consume(1000));
  clock->advance(plat::millis(500));
  uint64_t sinceLast = 0;
  EXPECT_EQ(reader.GetSpeed(&sinceLast), 2000u);
  EXPECT_EQ(sinceLast, 1000u);
  ASSERT_TRUE(reader.Consume(3000));
  clock->advance(plat::millis(1500));
  EXPECT_EQ(reader.GetSpeed(&sinceLast), 2000u);  // 4000 bytes in 2 s
  EXPECT_EQ(sinceLast, 3000u);
  EXPECT_EQ(reader.GetSpeed(&sinceLast), 2000u);
  EXPECT_EQ(sinceLast, 0u);
}

TEST(HttpRateCounterTest, AnswersZeroBeforeTimePassesAndTheAverageAfter) {
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);
  HttpRateCounter counter;
  const uint32_t start = static_cast<uint32_t>(xp_gettickcount());
  EXPECT_EQ(counter.Sample(start, nullptr), 0u);  // nothing counted yet
  counter.Add(300);
  uint64_t sinceLast = 9;
  EXPECT_EQ(counter.Sample(start, &sinceLast), 0u);
  EXPECT_EQ(sinceLast, 300u);
  counter.Add(700);
  EXPECT_EQ(counter.Sample(start + 250, &sinceLast), 4000u);
  EXPECT_EQ(sinceLast, 700u);
  counter.Clear();
  EXPECT_EQ(counter.Total(), 0u);
  EXPECT_EQ(counter.Sample(start + 500, nullptr), 0u);
}

TEST(HttpResponseDataWriterTest, CollectsAMemoryBodyAndCountsItsRate) {
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);
  HttpResponseDataWriter writer(2);
  ASSERT_TRUE(writer.Open(false, nullptr));
  EXPECT_FALSE(writer.Write(nullptr, 3));
  EXPECT_FALSE(writer.Write("abc", 0));
  ASSERT_TRUE(writer.Write("hello ", 6));
  EXPECT_EQ(writer.GetSpeed(nullptr), 0u);  // no time has passed
  ASSERT_TRUE(writer.Write("world", 5));
  const char* data = nullptr;
  uint32_t length = 0;
  ASSERT_TRUE(writer.GetData(&data, &length));
  EXPECT_EQ(std::string(data, length), "hello world");
  EXPECT_EQ(writer.GetLength(), 11u);
  clock->advance(plat::millis(1000));
  uint64_t sinceLast = 0;
  EXPECT_EQ(writer.GetSpeed(&sinceLast), 11u);
  EXPECT_EQ(sinceLast, 11u);
  EXPECT_TRUE(writer.Reset());
  EXPECT_FALSE(writer.GetData(&data, &length));
}

TEST(HttpResponseDataWriterTest, AWriterWithoutAFileTakesNothing) {
  HttpResponseDataWriter writer(2);
  EXPECT_FALSE(writer.Write("abc", 3));  // file mode from the start
  EXPECT_FALSE(writer.Open(true, "/nonexistent-folder/never-opened.bin"));
  EXPECT_FALSE(writer.Write("abc", 3));
  xp::strutf8 path;
  writer.GetPath(path);
  EXPECT_STREQ(path.c_str(), "/nonexistent-folder/never-opened.bin");
}

}  // namespace http_data_reader_test
