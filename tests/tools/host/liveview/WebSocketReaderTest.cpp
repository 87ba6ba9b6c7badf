// The WebSocket protocol against the byte vectors of RFC 6455: the
// handshake's accept key (1.3), the example frames of 5.7 written and
// read, fragments joined around a control frame, and each breach of the
// protocol failing the stream with the close code the RFC names.
#include "tools/host/liveview/WebSocketReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace websocketreadertest {

using host::WebSocketReader;

// Takes ints because 0x81 and above would be a narrowing error in a list of chars where char is
// signed; the cast keeps the low eight bits. Pushing byte by byte also keeps zeros, where a string
// built from a literal would end at the first one.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (const int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// RFC 6455 5.7's mask for its masked examples.
constexpr uint32_t kRfcMask = 0x37fa213d;

// A key is sixteen bytes in base64, which makes 24 characters ending in "==". The accept key is
// compared as text, so padding and letter case count.
TEST(WebSocketReaderTest, TheHandshakeAcceptsTheRfcsSampleKey) {
  EXPECT_EQ(host::webSocketAccept("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
  EXPECT_TRUE(host::isWebSocketKey("dGhlIHNhbXBsZSBub25jZQ=="));
  // Each string breaks one side of that form: empty, padding missing, five bytes only, a line end
  // left on, characters outside the alphabet. The last has the right 24 characters, but without
  // padding they decode to 18 bytes, so a check of length alone would let it through.
  for (const char* notAKey : {"", "dGhlIHNhbXBsZSBub25jZQ", "c2hvcnQ=", "dGhlIHNhbXBsZSBub25jZQ==\r\n",
                              "not base64 at all!!!!==", "dGhlIHNhbXBsZSBub25jZXNz"}) {
    EXPECT_FALSE(host::isWebSocketKey(notAKey)) << notAKey;
  }
}

TEST(WebSocketReaderTest, FramesAreWrittenAsTheRfcsExamples) {
  // A single-frame unmasked text message, and the same masked.
  EXPECT_EQ(host::webSocketFrame(host::kWebSocketText, "Hello"), bytes({0x81, 0x05, 0x48, 0x65, 0x6c, 0x6c, 0x6f}));
  // The mask goes out high byte first after the length, whose top bit marks it: 0x80 | 5 = 0x85.
  // Payload byte i is XORed with mask byte i % 4, so 'H' gives 0x48 ^ 0x37 = 0x7f, and the fifth
  // byte starts the mask again: 0x6f ^ 0x37 = 0x58.
  EXPECT_EQ(host::webSocketFrame(host::kWebSocketText, "Hello", kRfcMask),
            bytes({0x81, 0x85, 0x37, 0xfa, 0x21, 0x3d, 0x7f, 0x9f, 0x4d, 0x51, 0x58}));
  // A fragmented unmasked text message.
  EXPECT_EQ(host::webSocketFragment(host::kWebSocketText, false, "Hel"), bytes({0x01, 0x03, 0x48, 0x65, 0x6c}));
  // The first byte joins the final bit, 0x80, with the opcode. The opening fragment has the text
  // opcode without that bit, 0x01; the last has the bit with opcode 0, 0x80.
  EXPECT_EQ(host::webSocketFragment(host::kWebSocketContinuation, true, "lo"), bytes({0x80, 0x02, 0x6c, 0x6f}));
  // An unmasked ping and a masked pong.
  EXPECT_EQ(host::webSocketFrame(host::kWebSocketPing, "Hello"), bytes({0x89, 0x05, 0x48, 0x65, 0x6c, 0x6c, 0x6f}));
  EXPECT_EQ(host::webSocketFrame(host::kWebSocketPong, "Hello", kRfcMask),
            bytes({0x8a, 0x85, 0x37, 0xfa, 0x21, 0x3d, 0x7f, 0x9f, 0x4d, 0x51, 0x58}));
  // 256 bytes and 64 KiB of binary in one unmasked frame: the 16- and the
  // 64-bit lengths.
  const std::string kb256 = host::webSocketFrame(host::kWebSocketBinary, std::string(256, 'x'));
  // A length field of 126 (0x7e) says that two bytes of length follow, high byte first: 0x0100 =
  // 256. The header is thus four bytes.
  EXPECT_EQ(kb256.substr(0, 4), bytes({0x82, 0x7e, 0x01, 0x00}));
  EXPECT_EQ(kb256.size(), 4u + 256u);
  const std::string kb64 = host::webSocketFrame(host::kWebSocketBinary, std::string(65536, 'x'));
  // 65536 is one more than two bytes can hold, so the field is 127 (0x7f) and eight bytes follow,
  // making a header of ten.
  EXPECT_EQ(kb64.substr(0, 10), bytes({0x82, 0x7f, 0, 0, 0, 0, 0, 0x01, 0x00, 0x00}));
  EXPECT_EQ(kb64.size(), 10u + 65536u);
  // 125 bytes still fit the first length; 65535 the 16-bit one.
  EXPECT_EQ(host::webSocketFrame(host::kWebSocketBinary, std::string(125, 'x')).substr(0, 2), bytes({0x82, 0x7d}));
  EXPECT_EQ(host::webSocketFrame(host::kWebSocketBinary, std::string(65535, 'x')).substr(0, 4),
            bytes({0x82, 0x7e, 0xff, 0xff}));
  // A close with its code before its reason.
  EXPECT_EQ(host::webSocketCloseFrame(1000, "bye"), bytes({0x88, 0x05, 0x03, 0xe8, 'b', 'y', 'e'}));
}

TEST(WebSocketReaderTest, TheRfcsExamplesAreReadBackOnTheirSide) {
  struct Case {
    const char* what;
    // The side the reader itself stands on, not the sender's: a Server reader takes masked frames
    // and a Client reader unmasked ones.
    WebSocketReader::Side side;
    std::string stream;
    std::vector<WebSocketReader::Message> want;
  };
  const std::string kb64(65536, '\x5a');
  // The third value of a wanted message is its close code, 0 for anything but a close. A close
  // with an empty payload is reported as 1005, a code that stands for "none given" and never
  // travels in a frame.
  const std::vector<Case> cases = {
      {"a client's masked text", WebSocketReader::Side::Server,
       bytes({0x81, 0x85, 0x37, 0xfa, 0x21, 0x3d, 0x7f, 0x9f, 0x4d, 0x51, 0x58}), {{host::kWebSocketText, "Hello", 0}}},
      {"a server's unmasked text", WebSocketReader::Side::Client, bytes({0x81, 0x05, 0x48, 0x65, 0x6c, 0x6c, 0x6f}),
       {{host::kWebSocketText, "Hello", 0}}},
      {"fragments joined", WebSocketReader::Side::Client, bytes({0x01, 0x03, 0x48, 0x65, 0x6c, 0x80, 0x02, 0x6c, 0x6f}),
       {{host::kWebSocketText, "Hello", 0}}},
      {"a ping between fragments comes first", WebSocketReader::Side::Client,
       bytes({0x01, 0x03, 0x48, 0x65, 0x6c, 0x89, 0x02, 'h', 'i', 0x80, 0x02, 0x6c, 0x6f}),
       {{host::kWebSocketPing, "hi", 0}, {host::kWebSocketText, "Hello", 0}}},
      {"a masked pong", WebSocketReader::Side::Server,
       bytes({0x8a, 0x85, 0x37, 0xfa, 0x21, 0x3d, 0x7f, 0x9f, 0x4d, 0x51, 0x58}), {{host::kWebSocketPong, "Hello", 0}}},
      {"64 KiB of binary", WebSocketReader::Side::Client,
       bytes({0x82, 0x7f, 0, 0, 0, 0, 0, 0x01, 0x00, 0x00}) + kb64, {{host::kWebSocketBinary, kb64, 0}}},
      {"a close with its code and reason", WebSocketReader::Side::Client, bytes({0x88, 0x05, 0x03, 0xe8, 'b', 'y', 'e'}),
       {{host::kWebSocketClose, "bye", 1000}}},
      {"a close without a code", WebSocketReader::Side::Client, bytes({0x88, 0x00}), {{host::kWebSocketClose, "", 1005}}},
      {"a close to try again later (registered since the RFC)", WebSocketReader::Side::Client,
       bytes({0x88, 0x04, 0x03, 0xf5, 'f', 'u'}), {{host::kWebSocketClose, "fu", 1013}}},
      {"an empty binary message", WebSocketReader::Side::Client, bytes({0x82, 0x00}), {{host::kWebSocketBinary, "", 0}}},
  };
  for (const Case& c : cases) {
    // Whole, and a byte at a time: a frame may come in any pieces.
    for (const bool byByte : {false, true}) {
      // A new reader for each pass, since it carries buffered bytes and open fragments from one
      // feed to the next. The limit of 1 MiB leaves room for the 64 KiB case.
      WebSocketReader reader(c.side, 1 << 20);
      std::vector<WebSocketReader::Message> got;
      if (byByte) {
        // True here means only that the stream has not failed; most of these calls complete no
        // message. Messages are appended to the same vector across calls.
        for (const char b : c.stream) ASSERT_TRUE(reader.feed(std::string(1, b), &got)) << c.what;
      } else {
        ASSERT_TRUE(reader.feed(c.stream, &got)) << c.what;
      }
      // Must stop the test on a mismatch, as the loop below indexes both vectors by the same i.
      ASSERT_EQ(got.size(), c.want.size()) << c.what;
      for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].opcode, c.want[i].opcode) << c.what;
        EXPECT_EQ(got[i].payload, c.want[i].payload) << c.what;
        EXPECT_EQ(got[i].closeCode, c.want[i].closeCode) << c.what;
      }
      EXPECT_EQ(reader.buffered(), 0u) << c.what;
    }
  }
}

TEST(WebSocketReaderTest, WhatWasWrittenMaskedReadsBackThroughAServersReader) {
  WebSocketReader reader(WebSocketReader::Side::Server, 1 << 20);
  std::vector<WebSocketReader::Message> got;
  const std::string big(70000, '\x01');
  // Four frames, each with its own mask, in one feed. 70000 bytes need the 64-bit length. The mask
  // of 0 leaves the payload unchanged, yet the frame must still be marked as masked, or the Server
  // reader would refuse it.
  const std::string stream = host::webSocketFrame(host::kWebSocketBinary, big, 0x01020304) +
                             host::webSocketFragment(host::kWebSocketText, false, "中", 0xdeadbeef) +
                             host::webSocketFragment(host::kWebSocketContinuation, true, "文", 0) +
                             host::webSocketCloseFrame(1001, "going", 0x11111111);
  ASSERT_TRUE(reader.feed(stream, &got));
  // Three messages from four frames: the two text fragments come out as one, under the first one's
  // opcode.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].payload, big);
  EXPECT_EQ(got[1].opcode, host::kWebSocketText);
  EXPECT_EQ(got[1].payload, "中文");
  EXPECT_EQ(got[2].closeCode, 1001);
  EXPECT_EQ(got[2].payload, "going");
}

TEST(WebSocketReaderTest, BreachesFailTheStreamWithTheirCloseCodes) {
  const uint32_t m = kRfcMask;
  struct Case {
    const char* what;
    std::string stream;  // to a server's reader
    uint16_t code;
  };
  // In the handwritten frames 0x80 as second byte means masked and empty, and four zero mask bytes
  // follow, so the first byte alone is at fault. The top bit of a 64-bit length breaks the format
  // and gives 1002, not 1009, though the length is also past the limit. In the size cases 0x03e9
  // is 1001, and 600 + 401 is 1001 too: one byte over.
  const std::vector<Case> cases = {
      {"an unmasked frame from a client", bytes({0x81, 0x05, 0x48, 0x65, 0x6c, 0x6c, 0x6f}), 1002},
      {"a reserved bit", bytes({0xc1, 0x80, 0, 0, 0, 0}), 1002},
      {"another reserved bit", bytes({0x91, 0x80, 0, 0, 0, 0}), 1002},
      {"a reserved data opcode", bytes({0x83, 0x80, 0, 0, 0, 0}), 1002},
      {"a reserved control opcode", bytes({0x8b, 0x80, 0, 0, 0, 0}), 1002},
      {"a fragmented ping", bytes({0x09, 0x80, 0, 0, 0, 0}), 1002},
      {"a control frame of 126 bytes", host::webSocketFrame(host::kWebSocketPing, std::string(126, 'p'), m), 1002},
      {"a continuation with nothing to continue", host::webSocketFragment(host::kWebSocketContinuation, true, "x", m),
       1002},
      {"a new message inside one",
       host::webSocketFragment(host::kWebSocketText, false, "a", m) + host::webSocketFrame(host::kWebSocketText, "b", m),
       1002},
      {"a 64-bit length with its top bit", bytes({0x82, 0xff, 0x80, 0, 0, 0, 0, 0, 0, 1}), 1002},
      {"a close of one byte", bytes({0x88, 0x81, 0, 0, 0, 0, 0x03}), 1002},
      {"a close with a code nobody sends", host::webSocketCloseFrame(1005, "", m), 1002},
      {"a close with a code of the reserved range", host::webSocketCloseFrame(2000, "", m), 1002},
      {"a close with a code above those registered", host::webSocketCloseFrame(1015, "", m), 1002},
      {"text that is not UTF-8", host::webSocketFrame(host::kWebSocketText, "\xc3\x28", m), 1007},
      {"an overlong UTF-8 form", host::webSocketFrame(host::kWebSocketText, "\xc0\xaf", m), 1007},
      {"a UTF-16 surrogate", host::webSocketFrame(host::kWebSocketText, "\xed\xa0\x80", m), 1007},
      {"past U+10FFFF", host::webSocketFrame(host::kWebSocketText, "\xf4\x90\x80\x80", m), 1007},
      {"UTF-8 broken across fragments' end",
       host::webSocketFragment(host::kWebSocketText, false, "\xe4\xb8", m) +
           host::webSocketFragment(host::kWebSocketContinuation, true, "", m),
       1007},
      {"a close reason that is not UTF-8", host::webSocketCloseFrame(1000, "\xff", m), 1007},
      // The limit is 1000 bytes: refused from the header, before the
      // payload came, and across fragments.
      {"a message over the limit", bytes({0x82, 0xfe, 0x03, 0xe9}), 1009},
      {"a huge 64-bit length", bytes({0x82, 0xff, 0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}), 1009},
      {"fragments over the limit together",
       host::webSocketFragment(host::kWebSocketBinary, false, std::string(600, 'a'), m) +
           host::webSocketFragment(host::kWebSocketContinuation, true, std::string(401, 'b'), m),
       1009},
  };
  for (const Case& c : cases) {
    // The size cases in the table are counted against this limit of 1000, so the two must change
    // together.
    WebSocketReader reader(WebSocketReader::Side::Server, 1000);
    std::vector<WebSocketReader::Message> got;
    EXPECT_FALSE(reader.feed(c.stream, &got)) << c.what;
    EXPECT_TRUE(reader.failed()) << c.what;
    EXPECT_EQ(reader.failCode(), c.code) << c.what;
    // Holds for the two-frame cases too, because their first frame is an unfinished fragment and
    // delivers nothing by itself.
    EXPECT_TRUE(got.empty()) << c.what;
    // Nothing more is read once it failed.
    EXPECT_FALSE(reader.feed(host::webSocketFrame(host::kWebSocketText, "ok", m), &got)) << c.what;
    EXPECT_TRUE(got.empty()) << c.what;
    // A failed reader keeps no bytes, neither those of the bad frame nor those fed afterwards.
    EXPECT_EQ(reader.buffered(), 0u) << c.what;
  }
  // A server's masked frame breaks a client's reader.
  WebSocketReader client(WebSocketReader::Side::Client, 1000);
  std::vector<WebSocketReader::Message> got;
  // The mask is the only fault: the table's Server reader demands what this side refuses.
  EXPECT_FALSE(client.feed(host::webSocketFrame(host::kWebSocketText, "x", m), &got));
  EXPECT_EQ(client.failCode(), 1002);
}

TEST(WebSocketReaderTest, AMessageAtTheLimitPassesAndThePartReadIsKeptOnly) {
  WebSocketReader reader(WebSocketReader::Side::Server, 1000);
  std::vector<WebSocketReader::Message> got;
  // The limit counts payload, not frame: this one is 1008 bytes long, with 2 of header, 2 of
  // length and 4 of mask before the 1000 of payload.
  const std::string frame = host::webSocketFrame(host::kWebSocketBinary, std::string(1000, 'z'), kRfcMask);
  // Half a frame waits, whole.
  ASSERT_TRUE(reader.feed(frame.substr(0, 500), &got));
  EXPECT_TRUE(got.empty());
  // The count is of raw bytes, header included: 8 of header and 492 of payload wait until the
  // other 508 arrive.
  EXPECT_EQ(reader.buffered(), 500u);
  ASSERT_TRUE(reader.feed(frame.substr(500), &got));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].payload, std::string(1000, 'z'));
  EXPECT_EQ(reader.buffered(), 0u);
}

}  // namespace websocketreadertest
