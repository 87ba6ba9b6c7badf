// The chunked-body decoder: bodies whole, byte by byte and split at every
// point, the trailer, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/HttpChunker.h"
#include "avkit/XPlatform/xputil/HttpResponseDataWriter.h"
#include "tests/avkit/XPlatform/xputil/ChunkedBodyDecode.h"
#include "tests/avkit/XPlatform/xputil/XPLogCapture.h"

namespace http_chunker_test {

using chunkedtest::decodeByteByByte;
using chunkedtest::decodeInPieces;
using chunkedtest::Decoded;
using chunkedtest::writtenBy;

Decoded decodeWhole(const std::string& body, bool withTrailer) { return decodeInPieces(body, withTrailer, {}); }

struct BodyCase {
  const char* name;
  std::string body;
  bool withTrailer;
  std::string data;
  // The byte at which the body is complete when fed byte by byte.
  long completedAt;
  std::u16string trailer;  // empty: none
};

const std::vector<BodyCase>& bodyCases() {
  static const std::vector<BodyCase> cases = {
      // Complete at the character after the size 0, the rest ignored.
      {"NoTrailer", std::string("5\r\nhello\r\n0\r\n\r\n"), false, "hello", 11, u""},
      // Complete only at the empty line after "X-A: 1".
      {"WithTrailer", std::string("5\r\nhello\r\n0\r\nX-A: 1\r\n\r\n"), true, "hello", 22,
       u"X-A: 1\r\n"},
      {"Extension", std::string("1;ext=2\r\nZ\r\n0\r\n\r\n"), false, "Z", 13, u""},
      {"UpperAndLowerHex", std::string("A\r\n0123456789\r\nb\r\nabcdefghijk\r\n0\r\n\r\n"), false,
       "0123456789abcdefghijk", 32, u""},
      // Sixteen digits are the most, leading zeros included.
      {"SixteenDigits", std::string("0000000000000005\r\nhello\r\n0\r\n\r\n"), false, "hello", 26,
       u""},
      // Data that holds CR and LF of its own.
      {"LineBreaksInData", std::string("4\r\n\r\n\r\n\r\n0\r\n\r\n"), false, "\r\n\r\n", 10, u""},
      // A trailer was announced but none came: the empty line ends it.
      {"AnnouncedButEmptyTrailer", std::string("3\r\nabc\r\n0\r\n\r\n"), true, "abc", 12, u""},
      {"TwoTrailerFields", std::string("2\r\nhi\r\n0\r\nA: 1\r\nB: 2\r\n\r\n"), true, "hi", 23,
       u"A: 1\r\nB: 2\r\n"},
  };
  return cases;
}

TEST(HttpChunkerTest, DecodesBodiesWholeAndByteByByte) {
  xptest::LogCapture log;
  for (const BodyCase& c : bodyCases()) {
    SCOPED_TRACE(c.name);
    for (const Decoded& d : {decodeWhole(c.body, c.withTrailer), decodeByteByByte(c.body, c.withTrailer)}) {
      EXPECT_TRUE(d.ok);
      EXPECT_EQ(d.data, c.data);
      EXPECT_TRUE(d.complete);
      EXPECT_EQ(d.hasTrailer, !c.trailer.empty());
      EXPECT_EQ(d.trailer, c.trailer);
    }
    EXPECT_EQ(decodeByteByByte(c.body, c.withTrailer).completedAt, c.completedAt);
  }
}

// Two pieces cut at every point: a CR that ends one piece and the LF that
// starts the next still end the line.
TEST(HttpChunkerTest, GivesTheSameResultForEverySplitPoint) {
  xptest::LogCapture log;
  for (const BodyCase& c : bodyCases()) {
    SCOPED_TRACE(c.name);
    for (size_t cut = 1; cut < c.body.size(); ++cut) {
      SCOPED_TRACE(cut);
      const Decoded d = decodeInPieces(c.body, c.withTrailer, {cut});
      EXPECT_TRUE(d.ok);
      EXPECT_EQ(d.data, c.data);
      EXPECT_TRUE(d.complete);
      EXPECT_EQ(d.trailer, c.trailer);
    }
  }
}

TEST(HttpChunkerTest, TrailerExpectedIsNotCompleteBeforeItsEmptyLine) {
  xptest::LogCapture log;
  const std::string head("5\r\nhello\r\n0\r\nX-A: 1\r\n");
  const Decoded d = decodeWhole(head, true);
  EXPECT_TRUE(d.ok);
  EXPECT_FALSE(d.complete);
  EXPECT_FALSE(d.hasTrailer);
  // Without an announced trailer the same bytes complete at the size 0.
  EXPECT_TRUE(decodeWhole(head, false).complete);
}

TEST(HttpChunkerTest, LogsTheSizeLineAndTheTrailerEnd) {
  xptest::LogCapture log;
  decodeWhole("5\r\nhello\r\n0\r\nX-A: 1\r\n\r\n", true);
  const auto sizes = log.withMessage("Id[7] Chunker HexDigitLen = [1]");
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0].module, "Http");
  EXPECT_EQ(sizes[0].level, XPLOG_DEBUG);
  EXPECT_TRUE(log.has("Find \\r\\n\\r\\n,Trailer End,bComplete[1]"));
}

struct RefusalCase {
  const char* name;
  std::string body;
  bool withTrailer;
  std::string logged;  // the message of the refusal's line ("" when none)
  std::string dataBefore;
};

TEST(HttpChunkerTest, RefusesMalformedBodies) {
  const std::string bigTrailer = "0\r\n" + std::string(2049, 'x');
  const std::vector<RefusalCase> cases = {
      {"SeventeenDigits", "00000000000000005\r\nhello\r\n0\r\n\r\n", false,
       "Id[7] Chunker HexDigit > MAXNUM_SIZE[16]", ""},
      {"NoDigit", "g\r\n", false, "Id[7] Chunker HexDigitLen = 0 [103]", ""},
      {"NoDigitAfterAChunk", "2\r\nok\r\n;x\r\n", false, "Id[7] Chunker HexDigitLen = 0 [59]", "ok"},
      // Sixteen digits that a 32-bit count cannot hold.
      {"SizeAbove32Bits", "100000000\r\n", false, "Id[7] Chunker Size too large", ""},
      {"TrailerPast2048Bytes", "2\r\nok\r\n" + bigTrailer, true,
       "Id[7] Error Chunker dwToReadData[2049] > m_dwTrailerBufTotalLen[2048],Let bComplete", "ok"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool byteByByte : {false, true}) {
      xptest::LogCapture log;
      const Decoded d = byteByByte ? decodeByteByByte(c.body, c.withTrailer) : decodeWhole(c.body, c.withTrailer);
      EXPECT_FALSE(d.ok);
      EXPECT_FALSE(d.complete);
      EXPECT_EQ(d.data, c.dataBefore);
      if (!byteByByte) {
        EXPECT_TRUE(log.has(c.logged)) << c.logged;
      }
    }
  }
}

TEST(HttpChunkerTest, ATrailerOf2048BytesFits) {
  xptest::LogCapture log;
  const std::string field = "X: " + std::string(2048 - 3 - 4, 'v') + "\r\n";
  const Decoded d = decodeWhole("0\r\n" + field + "\r\n", true);
  EXPECT_TRUE(d.ok);
  EXPECT_TRUE(d.complete);
  EXPECT_EQ(d.trailer.size(), field.size());
}

TEST(HttpChunkerTest, AFailedWriteFails) {
  xptest::LogCapture log;
  CHttpChunker chunker(7);
  HttpResponseDataWriter fileWriter(7);  // file mode, no file: takes nothing
  bool complete = false;
  const std::string body = "5\r\nhello\r\n0\r\n\r\n";
  EXPECT_FALSE(chunker.Parse(false, body.data(), static_cast<uint32_t>(body.size()), &fileWriter, &complete));
  EXPECT_FALSE(complete);
  const auto lines = log.withMessage("Id[7] Error Chunker Write Fail,dwLen=[5]");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].module, "Http");
}

TEST(HttpChunkerTest, RefusesNullBytesEmptyPiecesAndAMissingWriter) {
  CHttpChunker chunker(7);
  HttpResponseDataWriter writer(7);
  ASSERT_TRUE(writer.Open(false, nullptr));
  bool complete = false;
  EXPECT_FALSE(chunker.Parse(false, nullptr, 3, &writer, &complete));
  EXPECT_FALSE(chunker.Parse(false, "5\r\n", 0, &writer, &complete));
  EXPECT_FALSE(chunker.Parse(false, "5\r\n", 3, nullptr, &complete));
  EXPECT_FALSE(chunker.Parse(false, "5\r\n", 3, &writer, nullptr));
  // None of them moved the decoder: the body still decodes from its start.
  const std::string body = "5\r\nhello\r\n0\r\n\r\n";
  EXPECT_TRUE(chunker.Feed(false, body.data(), static_cast<uint32_t>(body.size()), &writer, &complete));
  EXPECT_TRUE(complete);
  EXPECT_EQ(writtenBy(writer), "hello");
}

TEST(HttpChunkerTest, IgnoresBytesAfterTheEnd) {
  CHttpChunker chunker(7);
  HttpResponseDataWriter writer(7);
  ASSERT_TRUE(writer.Open(false, nullptr));
  bool complete = false;
  const std::string body = "1\r\na\r\n0\r\n\r\n";
  ASSERT_TRUE(chunker.Parse(false, body.data(), static_cast<uint32_t>(body.size()), &writer, &complete));
  ASSERT_TRUE(complete);
  const std::string more = "1\r\nb\r\n";
  complete = false;
  EXPECT_TRUE(chunker.Parse(false, more.data(), static_cast<uint32_t>(more.size()), &writer, &complete));
  EXPECT_TRUE(complete);
  EXPECT_EQ(writtenBy(writer), "a");
}

}  // namespace http_chunker_test
