/*
 * Checks how a TCP byte stream is cut into length-prefixed records, and how socket error codes
 * become the connection's error states. Records are built by frameOf and handed to Append whole or
 * in pieces, and what comes out still carries its four length bytes. The last test needs no
 * reader: it runs a table through DRXTcpErrorStateOf.
 */
#include <gtest/gtest.h>
#include <uv.h>

#include <cerrno>

#include "imkit/DrxSDK/source/net/DRXFrameReader.h"
#include "imkit/DrxSDK/source/net/DRXTcpConnection.h"

namespace {

// The big-endian length counts its own four bytes: "abcd" gives 8, so the record starts 00 00 00
// 08.
std::string frameOf(const std::string& body) {
  const uint32_t n = static_cast<uint32_t>(body.size() + 4);
  std::string out;
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
  return out + body;
}

TEST(DRXFrameReader, TwoRecordsInOnePieceComeOutSeparately) {
  DRXFrameReader reader;
  std::vector<std::string> frames;
  ASSERT_TRUE(reader.Append(frameOf("abcd") + frameOf("xy"), &frames));
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], frameOf("abcd"));
  EXPECT_EQ(frames[1], frameOf("xy"));
  EXPECT_EQ(reader.buffered(), 0u);
}

TEST(DRXFrameReader, RecordSplitOverThreePiecesComesOutOnce) {
  DRXFrameReader reader;
  std::vector<std::string> frames;
  const std::string frame = frameOf("hello world");
  ASSERT_TRUE(reader.Append(frame.substr(0, 2), &frames));  // inside the length
  // After this piece 7 of the 15 bytes are in, the whole length and three bytes of the body, so
  // nothing may come out yet.
  ASSERT_TRUE(reader.Append(frame.substr(2, 5), &frames));
  EXPECT_TRUE(frames.empty());
  ASSERT_TRUE(reader.Append(frame.substr(7), &frames));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], frame);
}

TEST(DRXFrameReader, LengthsOutsideTheRangeBreakTheStream) {
  // Both ends of the accepted range, 4 to 2048000, are tried along with the value just outside.
  // Only the length is fed, so a refusal must not wait for the body.
  const struct {
    uint32_t length;
    bool ok;
  } cases[] = {{3, false}, {4, true}, {2048000, true}, {2048001, false}, {0, false}};
  for (const auto& c : cases) {
    DRXFrameReader reader;
    std::vector<std::string> frames;
    std::string head;
    for (int i = 3; i >= 0; --i) head.push_back(static_cast<char>((c.length >> (8 * i)) & 0xff));
    EXPECT_EQ(reader.Append(head, &frames), c.ok) << c.length;
    if (!c.ok) {
      EXPECT_EQ(reader.badLength(), c.length);
    }
  }
  // The empty record (length 4) is a record.
  DRXFrameReader reader;
  std::vector<std::string> frames;
  ASSERT_TRUE(reader.Append(std::string("\0\0\0\x04", 4), &frames));
  EXPECT_EQ(frames.size(), 1u);
}

// Linux errno values, as libuv reports them (negative), not the BSD ones.
TEST(DRXTcpErrorState, TranslatesLinuxErrorNumbers) {
  // The direction counts as well as the code: ECONNRESET and EPIPE give different states on a
  // read, but both give kTcpErrWrite on a write.
  const struct {
    int code;
    bool onWrite;
    int32_t state;
  } cases[] = {
      {-ECONNRESET, false, kTcpErrReset},   // 104 on Linux
      {-54, false, kTcpErrRead},            // the BSD reset number is EXFULL here
      {UV_EOF, false, kTcpErrStreamEnd},
      {-ETIMEDOUT, false, kTcpErrStream},
      {-EHOSTUNREACH, false, kTcpErrStream},
      {-ENETDOWN, false, kTcpErrStream},
      {-EPIPE, false, kTcpErrStream},
      {-EIO, false, kTcpErrRead},
      {-ECONNRESET, true, kTcpErrWrite},
      {-EPIPE, true, kTcpErrWrite},
  };
  EXPECT_EQ(ECONNRESET, 104);
  for (const auto& c : cases) {
    EXPECT_EQ(DRXTcpErrorStateOf(c.code, c.onWrite), c.state) << c.code << " " << c.onWrite;
  }
}

}  // namespace
