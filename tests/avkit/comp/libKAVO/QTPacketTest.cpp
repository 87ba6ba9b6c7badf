/*
 * Checks the packet code in both directions: the builders' bytes against literal vectors, and the
 * parser against well-formed, malformed and cut packets. Reading starts with Parse, which fills a
 * descriptor, and goes on with NextFrame, which moves through that descriptor until it returns
 * something other than 0. Writing starts with a builder that puts the header in a caller's buffer,
 * then adds frames and finishes with the closing length. The helpers wrap these two sequences, so
 * most cases come down to a packet, a status and the frames expected. Further cases cover reports,
 * timestamp conversion and the size formula.
 */
#include "avkit/comp/libKAVO/CQTPacket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace qt_packet_test {

using Bytes = std::vector<uint8_t>;

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The bytes of 0x11223344, high byte first, matching the sender that Template sets.
const Bytes kSender = {0x11, 0x22, 0x33, 0x44};

// What one pass over a packet gave: the parse status, the frames in order and the result that
// stopped it. If the guard of 64 calls runs out, `last` stays 0.
struct Walk {
  int32_t parse = 0;
  int32_t last = 0;  // the result that ended the walk
  std::vector<Bytes> frames;
};

// Parses a heap copy of exactly `length` bytes and walks its frames, failing
// the test if a frame reaches outside the copy.
Walk ParseAndWalk(const Bytes& packet, size_t length, QTPacketInfo* infoOut = nullptr) {
  // An allocation of the exact size lets a memory checker notice a read past the end, which spare
  // bytes in a larger vector would hide. Length 0 still allocates one byte, but the parser is then
  // handed a null pointer.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[length > 0 ? length : 1]);
  if (length > 0) std::memcpy(copy.get(), packet.data(), length);
  QTPacketInfo info;
  Walk walk;
  walk.parse = CQTPacket::Parse(length > 0 ? copy.get() : nullptr, static_cast<int32_t>(length), &info);
  // Limits the walk, so a list that failed to end could not hang the test.
  for (int guard = 0; guard < 64; ++guard) {
    const uint8_t* frame = nullptr;
    uint32_t frameLength = 0;
    walk.last = CQTPacket::NextFrame(&info, &frame, &frameLength);
    if (walk.last != 0) break;
    // A result of 0 can come without a frame; the call after it then reports the error, as the
    // layout 1 case with a length beyond its area shows.
    if (frame == nullptr) continue;
    EXPECT_GE(frame, copy.get());
    EXPECT_LE(frame + frameLength, copy.get() + length);
    walk.frames.emplace_back(frame, frame + frameLength);
  }
  // The descriptor is copied after the walk, so it shows the state NextFrame left. The packet copy
  // is freed on return, so callers may read its plain fields but must not continue the walk with
  // it.
  if (infoOut != nullptr) *infoOut = info;
  return walk;
}

Walk ParseAndWalk(const Bytes& packet, QTPacketInfo* info = nullptr) {
  return ParseAndWalk(packet, packet.size(), info);
}

QTHeaderTemplate Template(uint8_t flags, uint8_t version) {
  QTHeaderTemplate t;
  t.flags = flags;
  t.version = version;
  t.senderId = 0x11223344;
  return t;
}

// The bytes written so far, from the packet's start up to the cursor. It works before Finish,
// while the caller's buffer is still alive.
Bytes Written(const QTFrameWriter& writer) { return Bytes(writer.packet, writer.cursor); }

using Builder = int32_t (*)(const QTHeaderTemplate*, uint8_t*, int32_t, QTFrameWriter*);

// A packet of one frame from `build` (BuildV2 or BuildV3); every step must
// succeed.
Bytes OneFramePacket(Builder build, const QTHeaderTemplate& header, const Bytes& frame) {
  uint8_t buffer[64];
  QTFrameWriter writer;
  // The order is fixed: the builder sets up the writer, AddFrame moves it on, and Finish adds the
  // closing zero length and reports the total. These checks do not stop the test, so a failed step
  // is followed by the remaining ones.
  EXPECT_EQ(0, build(&header, buffer, sizeof(buffer), &writer));
  EXPECT_EQ(0, CQTPacket::AddFrame(&writer, frame.data(), static_cast<int32_t>(frame.size())));
  int32_t length = 0;
  EXPECT_EQ(0, CQTPacket::Finish(&writer, &length));
  return Bytes(buffer, buffer + length);
}

TEST(QTPacketEndOfStreamTest, EveryWriterFormParsesBackAsControlCodeOne) {
  // Sender, timestamp 0, an area length of 4, then the four-byte control code 1: 2 + 4 + 4 + 4 + 4
  // = 18 bytes.
  const Bytes layout1 = Cat({{0x10, 0x01}, kSender, {0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 1}});
  ASSERT_EQ(18u, layout1.size());

  const Bytes layout2 = OneFramePacket(&CQTPacket::BuildV2, Template(0xC0, 1), {0, 0, 0, 1});
  EXPECT_EQ(Cat({{0x10, 0x02, 0xC0}, kSender, {0x04, 0, 0, 0, 1, 0x00}}), layout2);

  uint8_t buffer[64];
  int32_t length = 0;
  const QTHeaderTemplate oneId = Template(0x41, 0);
  // The template says version 0, yet the packet starts with 0x10: the control builder writes
  // version 1 itself.
  ASSERT_EQ(0, CQTPacket::BuildControlPacket(&oneId, buffer, sizeof(buffer), &length));
  const Bytes layout3(buffer, buffer + length);
  EXPECT_EQ(Cat({{0x10, 0x03, 0x41}, kSender, {0x04, 0, 0, 0, 1, 0x00}}), layout3);

  const QTHeaderTemplate twoIds = Template(0x40, 0);
  ASSERT_EQ(0, CQTPacket::BuildControlPacket(&twoIds, buffer, sizeof(buffer), &length));
  const Bytes layout3NoSender(buffer, buffer + length);
  EXPECT_EQ((Bytes{0x10, 0x03, 0x40, 0x04, 0, 0, 0, 1, 0x00}), layout3NoSender);

  for (const Bytes& packet : {layout1, layout2, layout3, layout3NoSender}) {
    QTPacketInfo info;
    const Walk walk = ParseAndWalk(packet, &info);
    EXPECT_EQ(0, walk.parse);
    EXPECT_EQ(1, info.version);
    EXPECT_EQ(1u, info.controlCode);
    EXPECT_EQ(kQTValidMark, info.validMark);
    EXPECT_EQ(1, walk.last);
    // Without the sender flag the descriptor reports all ones for the sender, not 0.
    EXPECT_EQ(packet == layout3NoSender ? 0xFFFFFFFFu : 0x11223344u, info.senderId);
  }
  // The layout 1 area holds nothing but the control code, hence 4.
  EXPECT_EQ(4u, [&] {
    QTPacketInfo info;
    CQTPacket::Parse(layout1.data(), 18, &info);
    return info.areaLength;
  }());
}

TEST(QTPacketMediaTest, PcmLayoutThreePacketParsesBackWithItsFields) {
  QTHeaderTemplate pcm = Template(0x1F, 0);
  pcm.codecIndex = 4;
  pcm.rateIndex = 2;
  pcm.channels = 1;
  pcm.sequence = 0x0102;
  // At 16000 Hz one tick lasts 62.5 microseconds, which is 625 units of 100 ns. A whole multiple
  // of 625 converts to ticks and back without loss.
  const uint64_t capture100ns = 625ull * 123456;
  pcm.timestamp = CQTPacket::TimeToTicks(capture100ns, 2);
  ASSERT_EQ(123456u, pcm.timestamp);
  const Bytes payload = {0xAA, 0xBB, 0xCC, 0xDD};
  const Bytes packet = OneFramePacket(&CQTPacket::BuildV3, pcm, payload);
  // After the flags, 0x24 carries rate index 2 in its high half and codec index 4 in its low half.
  // Then come the sequence 0x0102, the timestamp 0x0001E240 (123456) and the sender. The payload
  // has a two-byte length in front and a two-byte zero behind it.
  EXPECT_EQ(Cat({{0x00, 0x03, 0x1F, 0x24, 0x01, 0x02, 0x00, 0x01, 0xE2, 0x40}, kSender,
                 {0x00, 0x04, 0xAA, 0xBB, 0xCC, 0xDD, 0x00, 0x00}}),
            packet);

  QTPacketInfo info;
  const Walk walk = ParseAndWalk(packet, &info);
  EXPECT_EQ(0, walk.parse);
  EXPECT_EQ(0x1F, info.flags);
  EXPECT_EQ(3, info.layout);
  EXPECT_EQ(0, info.version);
  EXPECT_EQ(4, info.codecIndex);
  EXPECT_EQ(4097, CQTPacket::StreamType(info.codecIndex));
  EXPECT_EQ(2, info.rateIndex);
  EXPECT_EQ(16000, CQTPacket::SampleRate(info.rateIndex));
  EXPECT_EQ(1, info.channels);
  EXPECT_EQ(1, info.framesPerPacket);
  EXPECT_EQ(0x0102, info.sequence);
  EXPECT_EQ(0x11223344u, info.senderId);
  EXPECT_EQ(capture100ns, CQTPacket::TicksToTime(info.timestamp, info.rateIndex));
  ASSERT_EQ(1u, walk.frames.size());
  EXPECT_EQ(payload, walk.frames[0]);
  EXPECT_EQ(1, walk.last);
}

// A span of 10000 units of 100 ns is 1 ms, so index 4 gives 24 ticks, index 6 gives 32 and index 7
// gives 48. Indexes 1 and 5 pass the time through unscaled.
TEST(QTPacketMediaTest, TimestampFactorsByRateIndex) {
  const struct {
    uint8_t rate;
    uint64_t time;
    uint32_t ticks;
  } cases[] = {{0, 1250 * 8, 8}, {2, 625 * 16, 16}, {4, 1250 * 8, 24}, {6, 625 * 16, 32},
               {7, 625 * 16, 48}, {1, 1250, 1250}, {5, 7, 7}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.ticks, CQTPacket::TimeToTicks(c.time, c.rate)) << int(c.rate);
  }
  EXPECT_EQ(1250u * 8, CQTPacket::TicksToTime(8, 0));
  EXPECT_EQ(10000u, CQTPacket::TicksToTime(24, 4));
  EXPECT_EQ(1250u * 9, CQTPacket::TicksToTime(9, 3));
  EXPECT_EQ(0x9ABCDEF0u, CQTPacket::TimeToTicks(0x123456789ABCDEF0ull, 1));  // cut to 32 bits
}

// Pairs of neighbouring cases pin the limits: a frames byte of 5 is accepted while 0 and 6 are
// refused, and layout 3 takes version 5 but not 6. The length check comes before the layout check,
// so layout 4 gives -2 with two bytes and -3 with three.
TEST(QTPacketParseTest, HeaderCases) {
  const Bytes items16 = {0x80, 0x02, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0x20, 0x00, 0xAA, 0xBB, 0xCC};
  // Three items in 14 bytes: a value item of 4, one with a two-byte length of 2 that takes 6, and
  // one with a one-byte length of 1 that takes 4.
  const Bytes items14 = {0x10, 0x01, 0x00, 0x07, 0x90, 0x00, 0x02, 0x00, 0xAA, 0xBB, 0x80, 0x05, 0x01, 0xCC};
  const struct {
    const char* name;
    Bytes packet;
    int32_t status;
    size_t frames;
  } cases[] = {
      {"two bytes", {0x00, 0x03}, -2, 0},
      {"layout 4 alone", {0x00, 0x04}, -2, 0},
      {"layout 4", {0x00, 0x04, 0x00}, -3, 0},
      {"layout 15", {0x00, 0x0F, 0x00, 0x00}, -3, 0},
      {"size byte 00", {0x00, 0x03, 0x80, 0x00, 0x55}, 0, 1},
      {"size bytes FF 10", Cat({{0x00, 0x03, 0x80, 0xFF, 0x10}, items16, {0x55, 0x66}}), 0, 1},
      {"skipped item forms", Cat({{0x00, 0x03, 0x80, 0x3F}, items14, {0x77}}), 0, 1},
      {"size bytes run out", {0x00, 0x03, 0x80, 0xFF}, -2, 0},
      {"extension past the end", {0x00, 0x03, 0x80, 0x01, 0x10, 0x01}, -2, 0},
      {"item shorter than 3", {0x00, 0x03, 0x81, 0x04, 0, 0, 0, 9, 0xAA, 0xBB, 0x55}, -6, 0},
      {"item past its size", {0x00, 0x03, 0x80, 0x14, 0x10, 0x01, 0x00, 0x55}, -6, 0},
      {"frames byte 6", {0x00, 0x03, 0x20, 0x06, 0x55}, -3, 0},
      {"frames byte 0", {0x00, 0x03, 0x20, 0x00, 0x55}, -3, 0},
      {"frames byte 5", {0x00, 0x03, 0x20, 0x05, 0x55}, 0, 1},
      {"rate index 1", {0x00, 0x03, 0x10, 0x15, 0x55}, -2, 0},
      {"codec index 10", {0x00, 0x03, 0x10, 0x0A, 0x55}, -2, 0},
      {"layout 3 version 6", {0x60, 0x03, 0x00, 0x55}, -2, 0},
      {"layout 3 version 5", {0x50, 0x03, 0x00, 0x55}, 0, 1},
      {"layout 3 one-byte lengths", {0x00, 0x03, 0x40, 2, 0xA, 0xB, 1, 0xC, 0, 9}, 0, 2},
      {"layout 3 length past the end", {0x00, 0x03, 0x40, 2, 0xA, 0xB, 5, 0xC}, 0, 1},
      {"layout 3 half a two-byte length", {0x00, 0x03, 0x08, 0x00, 0x01, 0xA, 0x00}, 0, 1},
      {"layout 3 control frame of 3 bytes", {0x10, 0x03, 0x40, 0x03, 0, 0, 1, 0}, -4, 0},
      {"layout 0 short", {0x00, 0x00, 0, 1, 0, 0, 0}, -2, 0},
      {"layout 0 media", {0x00, 0x00, 0, 1, 0, 0, 0, 2, 0xA, 0xB}, 0, 1},
      {"layout 0 area too large", {0x10, 0x00, 0, 1, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 1}, -4, 0},
      {"layout 0 area 3", {0x10, 0x00, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 1}, -4, 0},
      {"layout 0 version 1 has no frames", {0x10, 0x00, 0, 1, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1}, 0, 0},
      {"layout 0 version 2", {0x20, 0x00, 0, 1, 0, 0, 0, 2, 0xA}, -2, 0},
      {"layout 1 short", {0x00, 0x01, 0, 0, 0, 1, 0, 0, 0}, -2, 0},
      {"layout 1 area short of 8", Cat({{0x10, 0x01}, kSender, {0, 0, 0, 0, 0, 0, 0, 4}}), -4, 0},
      {"layout 2 short of its flags", {0x00, 0x02, 0x80, 0x11, 0x22, 0x33}, -2, 0},
      {"layout 2 version 3", {0x30, 0x02, 0x00, 0x55}, -2, 0},
      {"layout 2 one-byte lengths", {0x00, 0x02, 0x40, 1, 0xA, 2, 0xB, 0xC, 0}, 0, 2},
      {"layout 2 two-byte lengths", {0x00, 0x02, 0x60, 0, 1, 0xA, 0, 0}, 0, 1},
  };
  // The status is the parser's alone. A frame list that breaks off later still parses to 0, and
  // the frame count then shows how many frames came out before the break.
  for (const auto& c : cases) {
    const Walk walk = ParseAndWalk(c.packet);
    EXPECT_EQ(c.status, walk.parse) << c.name;
    EXPECT_EQ(c.frames, walk.frames.size()) << c.name;
  }
}

TEST(QTPacketParseTest, ExtensionItemsFillTheDescriptor) {
  QTPacketInfo info;
  const Bytes zeroSize = {0x00, 0x03, 0x80, 0x00, 0x55};
  ASSERT_EQ(0, ParseAndWalk(zeroSize, &info).parse);
  EXPECT_EQ(0, info.sourceCount);
  EXPECT_EQ(0, info.extensionValue);

  // The size bytes FF 10 stand for 15 + 1 = 16. The first item takes 3 + 8 bytes and holds one
  // source, the second takes the other 5, and 0x55 0x66 is left as the payload.
  const Bytes sixteen = {0x00, 0x03, 0x80, 0xFF, 0x10, 0x80, 0x02, 0x08, 1, 2, 3, 4, 5, 6, 7, 8,
                         0x20, 0x00, 0xAA, 0xBB, 0xCC, 0x55, 0x66};
  const Walk walk = ParseAndWalk(sixteen, &info);
  ASSERT_EQ(0, walk.parse);
  EXPECT_EQ(1, info.sourceCount);
  EXPECT_EQ(0, std::memcmp(info.sources, Bytes({1, 2, 3, 4, 5, 6, 7, 8}).data(), 8));
  ASSERT_EQ(1u, walk.frames.size());
  EXPECT_EQ((Bytes{0x55, 0x66}), walk.frames[0]);
  // These flags carry no sequence, sender or codec byte, so the descriptor shows the values used
  // for absent fields.
  EXPECT_EQ(0xFFFF, info.sequence);
  EXPECT_EQ(0xFFFFFFFFu, info.senderId);
  EXPECT_EQ(5, info.codecIndex);

  // A source list whose size is no multiple of 8 is skipped.
  const Bytes oddSources = {0x00, 0x03, 0x80, 0x15, 0x80, 0x02, 0x04, 1, 2, 3, 4, 0x55};
  ASSERT_EQ(0, ParseAndWalk(oddSources, &info).parse);
  EXPECT_EQ(0, info.sourceCount);

  // Malformed items keep the header fields.
  const Bytes malformed = {0x00, 0x03, 0x81, 0x04, 0, 0, 0, 9, 0xAA, 0xBB, 0x55};
  EXPECT_EQ(-6, ParseAndWalk(malformed, &info).parse);
  // The sender is read before the items, so it survives their failure. The descriptor also keeps
  // the status that Parse returned.
  EXPECT_EQ(9u, info.senderId);
  EXPECT_EQ(-6, info.status);
}

TEST(QTPacketParseTest, ControlFramesAndFrameListEnds) {
  QTPacketInfo info;
  const Bytes media = {0x10, 0x03, 0x40, 0x04, 0, 0, 0, 2, 0x00};
  Walk walk = ParseAndWalk(media, &info);
  EXPECT_EQ(0, walk.parse);
  EXPECT_EQ(2u, info.controlCode);
  ASSERT_EQ(1u, walk.frames.size());  // the control frame itself
  EXPECT_EQ((Bytes{0, 0, 0, 2}), walk.frames[0]);

  // Layout 1: a length with bit 31 set ends the list.
  const Bytes layout1 = Cat({{0x10, 0x01}, kSender, {0, 0, 0, 9}, {0, 0, 0, 14, 0, 0, 0, 2},
                             {0, 0, 0, 2, 0xAA, 0xBB, 0x80, 0, 0, 0}});
  // Parsed straight from the vector instead of through the helper, because the NextFrame calls
  // below need the packet bytes to stay alive.
  ASSERT_EQ(0, CQTPacket::Parse(layout1.data(), static_cast<int32_t>(layout1.size()), &info));
  EXPECT_EQ(9u, info.timestamp);
  const uint8_t* frame = nullptr;
  uint32_t frameLength = 0;
  ASSERT_EQ(0, CQTPacket::NextFrame(&info, &frame, &frameLength));
  EXPECT_EQ((Bytes{0xAA, 0xBB}), Bytes(frame, frame + frameLength));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(1, CQTPacket::NextFrame(&info, &frame, &frameLength));

  // Layout 1: a length beyond the area sets -4 once no frame is given.
  const Bytes tooLong = Cat({{0x10, 0x01}, kSender, {0, 0, 0, 9}, {0, 0, 0, 10, 0, 0, 0, 2}, {0, 0, 0, 9, 0xAA, 0xBB}});
  ASSERT_EQ(0, CQTPacket::Parse(tooLong.data(), static_cast<int32_t>(tooLong.size()), &info));
  EXPECT_EQ(0, CQTPacket::NextFrame(&info, &frame, &frameLength));
  EXPECT_EQ(nullptr, frame);
  // The area of 10 leaves 2 bytes after the code and the length field, but the length asks for 9.
  // Once set, the error is repeated on later calls.
  EXPECT_EQ(-4, CQTPacket::NextFrame(&info, &frame, &frameLength));
  EXPECT_EQ(-4, CQTPacket::NextFrame(&info, &frame, &frameLength));

  // Layout 1: two bytes left are an error.
  const Bytes ragged = Cat({{0x10, 0x01}, kSender, {0, 0, 0, 9}, {0, 0, 0, 6, 0, 0, 0, 2}, {0, 0}});
  ASSERT_EQ(0, CQTPacket::Parse(ragged.data(), static_cast<int32_t>(ragged.size()), &info));
  // The area of 6 leaves 2 bytes after the code, too few for a four-byte length.
  EXPECT_EQ(-2, CQTPacket::NextFrame(&info, &frame, &frameLength));

  // Layout 0 version 1 has no frames to give.
  const Bytes control0 = {0x10, 0x00, 0, 1, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1};
  ASSERT_EQ(0, CQTPacket::Parse(control0.data(), static_cast<int32_t>(control0.size()), &info));
  EXPECT_EQ(1u, info.controlCode);
  EXPECT_EQ(-1, CQTPacket::NextFrame(&info, &frame, &frameLength));

  // After the terminator every call answers 1.
  const Bytes framed = {0x00, 0x02, 0x40, 1, 0xA, 0, 0xEE};
  ASSERT_EQ(0, CQTPacket::Parse(framed.data(), static_cast<int32_t>(framed.size()), &info));
  ASSERT_EQ(0, CQTPacket::NextFrame(&info, &frame, &frameLength));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(1, CQTPacket::NextFrame(&info, &frame, &frameLength));

  // An unframed payload is given once.
  const Bytes whole = {0x00, 0x03, 0x00, 0xA, 0xB};
  walk = ParseAndWalk(whole);
  ASSERT_EQ(1u, walk.frames.size());
  EXPECT_EQ((Bytes{0xA, 0xB}), walk.frames[0]);
  EXPECT_EQ(1, walk.last);

  // Nothing to parse: 0 and no frames.
  EXPECT_EQ(0, CQTPacket::Parse(nullptr, 0, &info));
  EXPECT_EQ(kQTValidMark, info.validMark);
  EXPECT_EQ(1, CQTPacket::NextFrame(&info, &frame, &frameLength));
}

// Every cut of every vector parses to a negative status or no more frames
// than the whole, each frame inside the bytes given.
TEST(QTPacketParseTest, VersionFiveHandsOutWhatFollowsItsFrameList) {
  // Two frames under two-byte lengths, of 2 bytes and 1 byte, then the closing zero length.
  const Bytes list = {0x00, 0x02, 0xAA, 0xBB, 0x00, 0x01, 0xCC, 0x00, 0x00};
  const Bytes appended = {0x20, 0x03, 0x0D, 0x01};
  QTPacketInfo info;
  Walk walk = ParseAndWalk(Cat({{0x50, 0x03, 0x08}, list, appended}), &info);
  ASSERT_EQ(walk.parse, 0);
  EXPECT_EQ(walk.last, 1);
  ASSERT_EQ(walk.frames.size(), 3u);
  EXPECT_EQ(walk.frames[0], Bytes({0xAA, 0xBB}));
  EXPECT_EQ(walk.frames[1], Bytes({0xCC}));
  // From the closing zero length on.
  EXPECT_EQ(walk.frames[2], Cat({{0x00, 0x00}, appended}));
  // The extra frame keeps the closing length at its front. LengthPrefixBytes gives the number of
  // bytes to step over to reach what was appended, 2 here and 1 with one-byte lengths.
  EXPECT_EQ(info.appendedPart, 1);
  EXPECT_EQ(CQTPacket::LengthPrefixBytes(info), 2);
  // One-byte lengths; nothing after the list but its end.
  walk = ParseAndWalk({0x50, 0x03, 0x40, 0x01, 0xAA, 0x00}, &info);
  // With nothing appended, the closing length still comes out as a last frame of its own, so a
  // caller must expect one that holds no more than the prefix.
  ASSERT_EQ(walk.frames.size(), 2u);
  EXPECT_EQ(walk.frames[1], Bytes({0x00}));
  EXPECT_EQ(CQTPacket::LengthPrefixBytes(info), 1);
  // The same bytes as version 0 end at the list.
  walk = ParseAndWalk(Cat({{0x00, 0x03, 0x08}, list, appended}), &info);
  EXPECT_EQ(walk.frames.size(), 2u);
  EXPECT_EQ(info.appendedPart, 0);
}

// Cuts each vector at every length from 0 up to one byte short. The bounds checks inside
// ParseAndWalk do the main work; the condition here adds that a cut must fail or give no more
// frames than the whole packet did.
TEST(QTPacketParseTest, CutVectorsNeverReachPastTheirEnd) {
  const std::vector<Bytes> vectors = {
      Cat({{0x10, 0x01}, kSender, {0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 1}}),
      Cat({{0x10, 0x01}, kSender, {0, 0, 0, 9}, {0, 0, 0, 14, 0, 0, 0, 2}, {0, 0, 0, 2, 0xAA, 0xBB, 0x80, 0, 0, 0}}),
      Cat({{0x10, 0x02, 0xC0}, kSender, {0x04, 0, 0, 0, 1, 0x00}}),
      Cat({{0x10, 0x03, 0x41}, kSender, {0x04, 0, 0, 0, 1, 0x00}}),
      {0x10, 0x03, 0x40, 0x04, 0, 0, 0, 1, 0x00},
      Cat({{0x00, 0x03, 0x1F, 0x24, 0x01, 0x02, 0x00, 0x01, 0xE2, 0x40}, kSender,
           {0x00, 0x04, 0xAA, 0xBB, 0xCC, 0xDD, 0x00, 0x00}}),
      {0x00, 0x03, 0x80, 0xFF, 0x10, 0x80, 0x02, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0x20, 0x00, 0xAA, 0xBB, 0xCC, 0x55},
      {0x00, 0x03, 0x80, 0x3F, 0x10, 0x01, 0x00, 0x07, 0x90, 0x00, 0x02, 0x00, 0xAA, 0xBB, 0x80, 0x05, 0x01, 0xCC, 0x77},
      {0x00, 0x02, 0xFC, 1, 2, 3, 4, 0, 0, 0, 9, 0x24, 0, 1, 0xA, 0, 0},
      {0x00, 0x02, 0x76, 0, 9, 0x24, 2, 0, 1, 0xA, 0, 2, 0xB, 0xC, 0, 0},
      {0x00, 0x00, 0, 1, 0, 0, 0, 2, 0xA, 0xB},
      {0x10, 0x00, 0, 1, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1},
  };
  for (size_t v = 0; v < vectors.size(); ++v) {
    const Walk whole = ParseAndWalk(vectors[v]);
    // The uncut packet has to parse, or its frame count would be no measure for the cuts.
    ASSERT_EQ(0, whole.parse) << v;
    for (size_t length = 0; length < vectors[v].size(); ++length) {
      const Walk cut = ParseAndWalk(vectors[v], length);
      EXPECT_TRUE(cut.parse < 0 || cut.last < 0 || cut.frames.size() <= whole.frames.size())
          << "vector " << v << " cut at " << length;
    }
  }
}

// The first two bytes must be 0x10 0x01 and the next two hold the version, which must be 1. Four
// bytes are enough for a valid report.
TEST(QTPacketReportTest, ReadsValueWordsAndTime) {
  QTReport report;
  const Bytes wrongVersion = {0x10, 0x01, 0x00, 0x02};
  EXPECT_EQ(-1, CQTPacket::ParseReport(wrongVersion.data(), 4, &report));
  const Bytes wrongMagic = {0x10, 0x02, 0x00, 0x01};
  EXPECT_EQ(-1, CQTPacket::ParseReport(wrongMagic.data(), 4, &report));
  const Bytes bare = {0x10, 0x01, 0x00, 0x01};
  EXPECT_EQ(-1, CQTPacket::ParseReport(bare.data(), 3, &report));
  EXPECT_EQ(-1, CQTPacket::ParseReport(nullptr, 4, &report));
  EXPECT_EQ(0, CQTPacket::ParseReport(bare.data(), 4, &report));
  EXPECT_EQ(1, report.version);

  // Tag 0x3004 carries two four-byte words and 0x3006 one eight-byte value. The unknown tag is
  // passed over together with 8 bytes, which puts the reader on 0x3006. The last item has 2 bytes
  // where more are needed, so its value stays 0 and the report still succeeds.
  const Bytes full = {0x10, 0x01, 0x00, 0x01,                                      //
                      0x00, 0x02, 0x03,                                            //
                      0x30, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02,  //
                      0x77, 0x77, 9, 9, 9, 9, 9, 9, 9, 9,                          // skipped
                      0x30, 0x06, 0, 0, 0, 1, 0, 0, 0x30, 0x39,                    //
                      0x30, 0x05, 0, 0};                                           // does not fit
  ASSERT_EQ(0, CQTPacket::ParseReport(full.data(), static_cast<int32_t>(full.size()), &report));
  EXPECT_EQ(1, report.version);
  EXPECT_EQ(3, report.value);
  EXPECT_EQ(1u, report.firstWord);
  EXPECT_EQ(2u, report.secondWord);
  EXPECT_EQ(0x0000000100003039ull, report.value3006);
  EXPECT_EQ(0u, report.value3005);
}

// With no item to write, 0x81 goes out as 0x01 and no size byte is added. With a value, the flag
// stays and the size byte 0x01 announces the 4-byte item.
TEST(QTPacketBuildTest, ExtensionFlagWithoutItemsIsCleared) {
  QTHeaderTemplate t = Template(0x81, 0);
  uint8_t buffer[32];
  QTFrameWriter writer;
  EXPECT_EQ(0, CQTPacket::BuildV3(&t, buffer, sizeof(buffer), &writer));
  EXPECT_EQ(Cat({{0x00, 0x03, 0x01}, kSender}), Written(writer));

  t.flags = 0x80;
  t.hasExtensionValue = 1;
  t.extensionValue = 7;
  EXPECT_EQ(0, CQTPacket::BuildV3(&t, buffer, sizeof(buffer), &writer));
  EXPECT_EQ((Bytes{0x00, 0x03, 0x80, 0x01, 0x10, 0x01, 0x00, 0x07}), Written(writer));
}

TEST(QTPacketBuildTest, ExtensionItemsRoundTripAndSizeBytes) {
  QTHeaderTemplate t = Template(0xC9, 0);
  t.hasExtensionValue = 1;
  t.extensionValue = 0x0A0B;
  t.sourceCount = 2;
  for (int i = 0; i < 16; ++i) t.sources[i] = static_cast<uint8_t>(i + 1);
  uint8_t buffer[512];
  QTFrameWriter writer;
  ASSERT_EQ(0, CQTPacket::BuildV3(&t, buffer, sizeof(buffer), &writer));
  // S = 4 + 16 + 3 = 23: FF, then the byte for 8.
  EXPECT_EQ(0xFF, buffer[3]);
  EXPECT_EQ(0x03, buffer[4]);
  uint8_t frame[300];
  for (int i = 0; i < 300; ++i) frame[i] = static_cast<uint8_t>(i);
  ASSERT_EQ(0, CQTPacket::AddFrame(&writer, frame, 300));
  int32_t length = 0;
  ASSERT_EQ(0, CQTPacket::Finish(&writer, &length));
  // For a single frame the upper limit is exact: 3 header bytes, 2 size bytes, 4 for the sender,
  // 23 for the items, two lengths of 2 and 300 of payload make 336.
  EXPECT_EQ(CQTPacket::GetMaxPacketSize(&t, 1, 300), length);

  QTPacketInfo info;
  const Walk walk = ParseAndWalk(Bytes(buffer, buffer + length), &info);
  ASSERT_EQ(0, walk.parse);
  EXPECT_EQ(0x0A0B, info.extensionValue);
  EXPECT_EQ(2, info.sourceCount);
  EXPECT_EQ(0, std::memcmp(info.sources, t.sources, 16));
  EXPECT_EQ(0x11223344u, info.senderId);
  ASSERT_EQ(1u, walk.frames.size());
  EXPECT_EQ(Bytes(frame, frame + 300), walk.frames[0]);
}

TEST(QTPacketBuildTest, SizeBytesOfEveryRemainder) {
  // The value item alone is 4 bytes; with n sources S = 4 + 8n + 3.
  const struct {
    uint8_t sources;
    Bytes sizeBytes;
  } cases[] = {{0, {0x01}}, {1, {0x7F}}, {2, {0xFF, 0x03}}, {3, {0xFF, 0xFF, 0x10}}, {6, {0xFF, 0xFF, 0xFF, 0x07}}};
  // Each FF stands for 15 and says that another size byte follows. Three sources give S = 31, so
  // two FF cover 30 and 0x10 the last 1; six give 55, so three FF cover 45 and 0x07 the other 10.
  // A total of exactly 15 ends with 0x7F.
  for (const auto& c : cases) {
    QTHeaderTemplate t = Template(0x80, 0);
    t.hasExtensionValue = 1;
    t.sourceCount = c.sources;
    uint8_t buffer[128];
    QTFrameWriter writer;
    ASSERT_EQ(0, CQTPacket::BuildV3(&t, buffer, sizeof(buffer), &writer));
    EXPECT_EQ(c.sizeBytes, Bytes(buffer + 3, buffer + 3 + c.sizeBytes.size())) << int(c.sources);
    QTPacketInfo info;
    EXPECT_EQ(0, CQTPacket::Parse(buffer, static_cast<int32_t>(writer.cursor - buffer), &info)) << int(c.sources);
    EXPECT_EQ(c.sources, info.sourceCount);
  }
}

TEST(QTPacketBuildTest, FramesAndItemsThatDoNotFitAreRefused) {
  uint8_t buffer[400];
  QTFrameWriter writer;
  const uint8_t frame[300] = {};
  const QTHeaderTemplate oneByte = Template(0x40, 0);
  CQTPacket::BuildV2(&oneByte, buffer, sizeof(buffer), &writer);
  // A one-byte length cannot express 300, so the frame is refused although the buffer has room.
  // The writer remembers the refusal in its status.
  EXPECT_EQ(-1, CQTPacket::AddFrame(&writer, frame, 300));
  EXPECT_EQ(-1, writer.status);
  const QTHeaderTemplate twoByte = Template(0x60, 0);
  CQTPacket::BuildV2(&twoByte, buffer, sizeof(buffer), &writer);
  EXPECT_EQ(0, CQTPacket::AddFrame(&writer, frame, 300));
  EXPECT_EQ(0, CQTPacket::AddFrame(&writer, frame, 90));
  EXPECT_EQ(-1, CQTPacket::AddFrame(&writer, frame, 4));  // 2 + 4 > 3 bytes left
  int32_t length = 0;
  // The earlier refusal decides the result, yet the closing length is still written and counted:
  // 399 of the 400 bytes are used.
  EXPECT_EQ(-1, CQTPacket::Finish(&writer, &length));
  EXPECT_EQ(3 + 2 + 300 + 2 + 90 + 2, length);

  QTHeaderTemplate ext = Template(0x80, 0);
  ext.hasExtensionValue = 1;
  QTFrameWriter tight;
  // The header, one size byte and the value item need 3 + 1 + 4 = 8 bytes, one more than given. On
  // refusal `left` shows the room after the header and size byte.
  EXPECT_EQ(-5, CQTPacket::BuildV3(&ext, buffer, 4 + 3, &tight));
  EXPECT_EQ(3, tight.left);

  ext.sourceCount = 1;
  // One source needs 3 + 8 = 11 bytes, and 10 remain.
  EXPECT_EQ(-5, CQTPacket::BuildV3(&ext, buffer, 4 + 4 + 10, &tight));
  EXPECT_EQ(10, tight.left);  // the value item went in, the source list did not
}

// Whatever the capacity, nothing is written past it.
TEST(QTPacketBuildTest, BuildersNeverWritePastTheCapacity) {
  QTHeaderTemplate t = Template(0xFF, 1);
  t.hasExtensionValue = 1;
  t.sourceCount = 6;
  for (int32_t capacity = 0; capacity < 90; ++capacity) {
    // Eight marker bytes sit behind the stated capacity, so a write past it changes one of them.
    // The added frame below takes its 5 bytes from these markers.
    std::vector<uint8_t> buffer(static_cast<size_t>(capacity) + 8, 0xEE);
    int32_t length = 0;
    const int32_t result = CQTPacket::BuildControlPacket(&t, buffer.data(), capacity, &length);
    for (size_t i = static_cast<size_t>(capacity); i < buffer.size(); ++i) ASSERT_EQ(0xEE, buffer[i]) << capacity;
    QTFrameWriter writer;
    CQTPacket::BuildV2(&t, buffer.data(), capacity, &writer);
    CQTPacket::AddFrame(&writer, buffer.data() + capacity, 5);
    CQTPacket::Finish(&writer, &length);
    EXPECT_LE(length, capacity);
    for (size_t i = static_cast<size_t>(capacity); i < buffer.size(); ++i) ASSERT_EQ(0xEE, buffer[i]) << capacity;
    if (result == 0) {
      QTPacketInfo info;
      EXPECT_EQ(0, CQTPacket::Parse(buffer.data(), capacity, &info)) << capacity;
    }
  }
}

// The header counts 3 bytes plus the fields its flags ask for: 0x3F adds 1 + 1 + 2 + 4 + 4 and
// reaches 15. Ten frames need 11 lengths, the closing one included. A single frame without length
// flags needs none, while ten frames without them are still counted with two-byte lengths. A frame
// count of 0 is sized like 1.
TEST(QTPacketBuildTest, MaxPacketSizeFormula) {
  QTHeaderTemplate sources = Template(0xC8, 0);
  sources.hasExtensionValue = 1;
  sources.sourceCount = 2;
  const struct {
    QTHeaderTemplate header;
    int32_t frames;
    int32_t payload;
    int32_t expected;
  } cases[] = {
      {Template(0x3F, 0), 10, 12750, 12750 + 15 + 2 * 11},
      {Template(0x1F, 0), 10, 12750, 12750 + 14 + 2 * 11},
      {Template(0x57, 0), 10, 12750, 12750 + 14 + 1 * 11},
      {Template(0x01, 0), 10, 100, 100 + 7 + 2 * 11},
      {Template(0x01, 0), 1, 100, 100 + 7},
      {Template(0x41, 0), 0, 100, 100 + 7 + 1 * 2},
      {sources, 3, 50, 50 + 3 + 23 + 2 + 2 * 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, CQTPacket::GetMaxPacketSize(&c.header, c.frames, c.payload)) << int(c.header.flags);
  }
}

}  // namespace qt_packet_test
