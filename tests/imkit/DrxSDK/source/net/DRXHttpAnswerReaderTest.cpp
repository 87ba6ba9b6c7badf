// The HTTP link's answer reader on whole answers and on the rules a head or
// a frame length can break, each fed at once and byte by byte.
#include "imkit/DrxSDK/source/net/DRXHttpAnswerReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace answer_reader_test {
namespace {

using Step = DRXHttpAnswerReader::Step;

// Content-Length has to pass the head rules but does not set the frame's size: a test below puts a
// frame of 5 bytes behind this head and gets exactly those 5 back.
const std::string kGoodHead = "HTTP/1.1 200 OK\r\nServer: SSO\r\nContent-Length: 8\r\n\r\n";

// A frame of `length` bytes whose big-endian prefix is `length`.
std::string AnswerFrame(uint32_t length, char fill = 'f') {
  std::string frame = {char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
  // A length under 4 leaves just the prefix, as the subtraction would wrap: AnswerFrame(3) is 00
  // 00 00 03 with no body.
  frame.append(length > 4 ? length - 4 : 0, fill);
  return frame;
}

struct Outcome {
  std::vector<std::string> frames;
  Step last = Step::kMore;
};

// Feeds `bytes` in pieces of `piece` bytes until a refusal.
Outcome Feed(const std::string& bytes, size_t piece) {
  // One reader takes all the pieces, since a head or a length cut off at the end of one piece has
  // to be carried over to the next.
  DRXHttpAnswerReader reader(1001);
  Outcome out;
  for (size_t at = 0; at < bytes.size() && out.last != Step::kIllegalHead &&
                      out.last != Step::kBadLength;
       at += piece) {
    const std::string chunk = bytes.substr(at, piece);
    size_t pos = 0;
    // A piece can hold several frames, so Read is called again from where it left pos until the
    // piece is used up. The loop ends only because Read moves pos on or refuses.
    while (pos < chunk.size()) {
      std::string frame;
      out.last = reader.Read(chunk, &pos, &frame);
      if (out.last == Step::kFrame) out.frames.push_back(frame);
      if (out.last == Step::kIllegalHead || out.last == Step::kBadLength) break;
    }
  }
  return out;
}

TEST(DRXHttpAnswerReader, AnswersBackToBackComeOutWholeInAnyPieces) {
  const std::string bytes = kGoodHead + AnswerFrame(8, 'a') + kGoodHead + AnswerFrame(5, 'b');
  // The input is 51 + 8 + 51 + 5 = 115 bytes. Pieces of 7 cut it at byte 112, in the middle of the
  // second frame's length, which starts at 110.
  for (size_t piece : {bytes.size(), size_t(1), size_t(7)}) {
    SCOPED_TRACE(piece);
    const Outcome out = Feed(bytes, piece);
    ASSERT_EQ(out.frames.size(), 2u);
    EXPECT_EQ(out.frames[0], AnswerFrame(8, 'a'));
    EXPECT_EQ(out.frames[1], AnswerFrame(5, 'b'));
  }
}

TEST(DRXHttpAnswerReader, HeadNamesAreCaseBlindOnlyInTheStatus) {
  // "http/1.1 200" passes; a lower-case "content-length: 0" is not the
  // Content-Length rule and so is no refusal.
  const std::string head = "http/1.1 200 ok\r\ncontent-length: 0\r\n\r\n";
  const Outcome out = Feed(head + AnswerFrame(4), head.size() + 4);
  ASSERT_EQ(out.frames.size(), 1u);
}

// error is compared only for kIllegalHead and badLength only for kBadLength, so the other one is
// just a filler in a row.
struct RefusalCase {
  const char* name;
  std::string bytes;
  Step step;
  std::string error;
  uint32_t badLength;
};

class DRXHttpAnswerRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(DRXHttpAnswerRefusal, RefusesWithItsReason) {
  const RefusalCase& c = GetParam();
  for (size_t piece : {c.bytes.size(), size_t(1)}) {
    SCOPED_TRACE(piece);
    DRXHttpAnswerReader reader(7);
    Step last = Step::kMore;
    // Read is called once per piece, so with the input in one piece a single call must get through
    // a good head and on to the refusal. Nothing more is fed once the result is other than kMore.
    for (size_t at = 0; at < c.bytes.size() && last == Step::kMore; at += piece) {
      const std::string chunk = c.bytes.substr(at, piece);
      size_t pos = 0;
      std::string frame;
      last = reader.Read(chunk, &pos, &frame);
    }
    EXPECT_EQ(last, c.step);
    if (c.step == Step::kIllegalHead) {
      EXPECT_EQ(std::string(reader.error()), c.error);
    } else {
      EXPECT_EQ(reader.badLength(), c.badLength);
    }
  }
}

// lineTooLong has no line end: its 2049 bytes must be refused without waiting for one.
// frameTooLong passes the size 4 because its text starts with a zero byte. The names end up in the
// test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, DRXHttpAnswerRefusal,
    testing::Values(
        RefusalCase{"notHttp", "HTTX/1.1 200 OK\r\n", Step::kIllegalHead,
                    "first 4 bytes is not HTTP", 0},
        RefusalCase{"not200", "HTTP/1.1 404 Not Found\r\n", Step::kIllegalHead,
                    "parse head - resp is not 200", 0},
        RefusalCase{"shortStatus", "HTTP/1.1 20\r\n", Step::kIllegalHead,
                    "parse head - resp is not 200", 0},
        RefusalCase{"serverTooShort", "HTTP/1.1 200 OK\r\nServer:  S \r\n", Step::kIllegalHead,
                    "parse head - Server is not SSO", 0},
        RefusalCase{"lengthZero", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n", Step::kIllegalHead,
                    "parse head - Content-Length is not valid", 0},
        RefusalCase{"lengthNotANumber", "HTTP/1.1 200 OK\r\nContent-Length: x1\r\n",
                    Step::kIllegalHead, "parse head - Content-Length is not valid", 0},
        RefusalCase{"lineTooLong", "HTTP/1.1 200 OK\r\nX: " + std::string(2046, 'y'),
                    Step::kIllegalHead, "read buf is too large", 0},
        RefusalCase{"frameTooShort", kGoodHead + AnswerFrame(3), Step::kBadLength, "", 3},
        RefusalCase{"frameTooLong", kGoodHead + std::string("\x00\x1f\x40\x01", 4),
                    Step::kBadLength, "", 2048001}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit counts a line's bytes before its "\n", "\r" included.
TEST(DRXHttpAnswerReader, LineOfExactlyTheLimitIsTaken) {
  // The line is 3 + 2044 bytes plus the "\r", 2048 in all, one less than the refused line in the
  // table above.
  const std::string head = "HTTP/1.1 200 OK\r\nX: " + std::string(2044, 'y') + "\r\n\r\n";
  const Outcome out = Feed(head + AnswerFrame(6), 100);
  EXPECT_EQ(out.frames.size(), 1u);
}

}  // namespace
}  // namespace answer_reader_test
