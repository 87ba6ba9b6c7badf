// The live event file against byte vectors worked out from its tables:
// record layouts, the time fields' 32-bit form, the readers' handling of
// headers, truncation, unknown types, refused bodies and the order of
// play-video records.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/live/BaseRecord.h"
#include "app/live/IMMsgRecord.h"
#include "app/live/LiveRecorder.h"
#include "app/whiteboard/DrawAction.h"
#include "app/whiteboard/RoomMsg.h"
#include "platform/FileManager.h"

namespace liveeventfiletest {

using Bytes = std::vector<uint8_t>;

// Appends the low `width` bytes of `value`, lowest byte first, so 1100 (0x44C) in 4 bytes goes out
// as 4C 04 00 00. `width` must not exceed 8, since a shift by 64 or more is undefined.
void le(Bytes& out, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A record by hand: type, length, then the body as given.
Bytes rec(int32_t type, const Bytes& body) {
  Bytes out;
  le(out, static_cast<uint32_t>(type), 4);
  // The length counts the body alone, not the 8 bytes of type and length before it. A record with
  // just a begin time therefore has length 8 and takes 16 bytes, the step behind the offsets
  // expected further down.
  le(out, static_cast<uint32_t>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// The begin time opens every valid body, so the blob and url bodies start from this one and add
// their own fields behind it.
Bytes timeBody(uint64_t begin) {
  Bytes body;
  le(body, begin, 8);
  return body;
}

// `n` is written as given and never compared with the blob's size. That lets a case claim 13 bytes
// and supply 12, which a well-behaved writer would not produce.
Bytes blobBody(uint64_t begin, int32_t n, const Bytes& blob) {
  Bytes body = timeBody(begin);
  le(body, static_cast<uint32_t>(n), 4);
  body.insert(body.end(), blob.begin(), blob.end());
  return body;
}

// The url carries no length of its own; the closing NUL marks its end, so an empty url still takes
// one byte and the body is 9 bytes.
Bytes urlBody(uint64_t begin, const std::string& url) {
  Bytes body = timeBody(begin);
  body.insert(body.end(), url.begin(), url.end());
  body.push_back(0);
  return body;
}

// The clear frame of the whiteboard: marker, body length 5, type 203 and
// an empty id.
Bytes clearFrame() {
  Bytes frame;
  le(frame, 1100, 4);
  // The 5 covers the 4 type bytes and the id's single NUL. With the marker and the length itself
  // the frame is 13 bytes, the number the callers pass along with it.
  le(frame, 5, 4);
  le(frame, 203, 4);
  frame.push_back(0);
  return frame;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// `offset` is where the reader stopped, in bytes from the start of the data. It moves past skipped
// records too, so it can reach the end although `records` holds fewer entries than the data.
struct Read {
  bool ok = false;
  LiveRecorder::Records records;
  size_t offset = 0;
};

// Each call starts with an empty list and offset 0, because the reader fills both through
// references and one case must not see the results of another.
Read readAll(const Bytes& bytes, uint64_t version) {
  Read read;
  read.ok = LiveRecorder::readRecords(bytes.data(), bytes.size(), version, read.records, read.offset);
  return read;
}

std::vector<uint64_t> types(const LiveRecorder::Records& records) {
  std::vector<uint64_t> out;
  for (const auto& record : records) out.push_back(record->type());
  return out;
}

// Begin times are compared as signed values, since a stored time with its low 32 bits all set
// comes back as -1.
std::vector<int64_t> times(const LiveRecorder::Records& records) {
  std::vector<int64_t> out;
  for (const auto& record : records) out.push_back(record->beginMS());
  return out;
}

TEST(LiveEventFile, RecordsSerialiseToTheirByteLayouts) {
  std::vector<uint8_t> blob;
  // A missing sender is written as an empty string, not left out: 4 type bytes, one NUL for the
  // sender, then "hi" with its NUL make the 8 bytes returned.
  EXPECT_EQ(IMMsgRecord::strToBytes(blob, 3, std::nullopt, std::string("hi")), 8u);
  EXPECT_EQ(blob, (Bytes{3, 0, 0, 0, 0, 'h', 'i', 0}));

  Bytes pause;
  le(pause, 1, 4);
  // The body length is 16 because a pause holds two 8-byte values, the begin time and the pause's
  // own duration; with the 8 bytes in front the record is 24 bytes.
  le(pause, 16, 4);
  le(pause, 4000, 8);
  le(pause, 1500, 8);
  EXPECT_EQ(PauseRecord(4000, 1500).serials(), pause);
  EXPECT_EQ(pause.size(), 24u);

  struct Case {
    const char* name;
    std::optional<Bytes> written;
    Bytes expected;
  };
  const std::string longUrl(90, 'u');
  // The two wide times show both signs: 4294967301 is 2^32 + 5, so its low half gives 5, while
  // 4294967295 has all 32 low bits set and becomes -1, eight bytes of FF. The 83 characters kept
  // of the long url do not include the NUL, which makes 84 bytes.
  const Case cases[] = {
      {"resume", ResumeRecord(7).serials(), rec(2, timeBody(7))},
      {"open sketchpad", OpenSketchpadRecord(8).serials(), rec(4, timeBody(8))},
      {"close sketchpad", CloseSketchpadRecord(9).serials(), rec(5, timeBody(9))},
      {"end", EndRecord(10).serials(), rec(8, timeBody(10))},
      // The begin time goes out as the sign-extension of its low 32 bits.
      {"end, wide time", EndRecord(4294967301LL).serials(), rec(8, timeBody(5))},
      {"end, -1", EndRecord(4294967295LL).serials(), rec(8, timeBody(~0ULL))},
      {"play video", PlayVideoRecord(11, "rtmp://a").serials(), rec(3, urlBody(11, "rtmp://a"))},
      {"play video, empty", PlayVideoRecord(12, nullptr).serials(), rec(3, urlBody(12, ""))},
      {"play video, cut to 83", PlayVideoRecord(13, longUrl.c_str()).serials(), rec(3, urlBody(13, longUrl.substr(0, 83)))},
      {"whiteboard", WBDrawRecord(14, clearFrame().data(), 13).serials(), rec(6, blobBody(14, 13, clearFrame()))},
      {"chat", IMMsgRecord(15, blob.data(), 8).serials(), rec(7, blobBody(15, 8, blob))},
  };
  for (const Case& c : cases) {
    // Serialising can yield no value, so this must stop the test before the next line dereferences
    // the optional.
    ASSERT_TRUE(c.written) << c.name;
    EXPECT_EQ(*c.written, c.expected) << c.name;
  }
  // A bare base record has no byte layout of its own, whatever its begin time, and gives no bytes
  // at all.
  EXPECT_FALSE(BaseRecord(1).serials());
  // Ties the hand-built frame to the board's real serialiser; the other cases use that frame as
  // their sample of a valid whiteboard action.
  EXPECT_EQ(NewClearMsg()->serialize(), clearFrame());
}

TEST(LiveEventFile, CustomDataIsCutAndEmptyDataLeavesNone) {
  BaseRecord record;
  const Bytes big(20000, 7);
  record.setCustomData(big.data(), static_cast<int64_t>(big.size()));
  EXPECT_EQ(record.getCustomDataLen(), 16384);
  // Setting zero bytes drops the 16384 held from the call before; it does not leave the old data
  // in place.
  record.setCustomData(big.data(), 0);
  EXPECT_EQ(record.getCustomData(), nullptr);
  EXPECT_EQ(record.getCustomDataLen(), 0);
  // A null pointer counts as no data even when the length given with it is not zero.
  record.setCustomData(nullptr, 5);
  EXPECT_EQ(record.getCustomDataLen(), 0);
  // The base class refuses even a well-formed 8-byte time body; parsing belongs to the derived
  // records.
  EXPECT_FALSE(record.parseData(timeBody(1).data(), 8));
}

TEST(LiveEventFile, HeadersByDataVersion) {
  const Bytes one = rec(8, timeBody(3));
  Bytes headed(std::begin("BQL_100_"), std::end("BQL_100_") - 1);
  headed.insert(headed.end(), one.begin(), one.end());
  struct Case {
    const char* name;
    Bytes bytes;
    uint64_t version;
    bool ok;
    size_t records;
  };
  // Versions 100 and 0 need the 8-byte header and fail on a wrong one, while 200 and 300 read
  // records from the first byte. Empty data under 300 is a success with no records, not a failure.
  const Case cases[] = {
      {"300, empty", {}, 300, true, 0},
      {"100, 7 bytes", Bytes(headed.begin(), headed.begin() + 7), 100, false, 0},
      {"100, other header", cat({Bytes{'B', 'Q', 'L', '_', '2', '0', '0', '_'}, one}), 100, false, 0},
      {"0, other header", cat({Bytes{'B', 'Q', 'L', '_', '2', '0', '0', '_'}, one}), 0, false, 0},
      {"100, headed", headed, 100, true, 1},
      {"0, headed", headed, 0, true, 1},
      {"200, no header", one, 200, true, 1},
      {"300, no header", one, 300, true, 1},
  };
  for (const Case& c : cases) {
    const Read read = readAll(c.bytes, c.version);
    EXPECT_EQ(read.ok, c.ok) << c.name;
    EXPECT_EQ(read.records.size(), c.records) << c.name;
  }
}

// Two outcomes are kept apart. A record cut short or with a negative length ends the reading, and
// the offset stays at its start. A record that is complete but refused is stepped over by its
// stated length, and the next one is still read. The result is true in both.
TEST(LiveEventFile, ReadingSkipsRefusedRecordsAndStopsAtATruncatedOne) {
  const Bytes a = rec(2, timeBody(1));
  const Bytes b = rec(4, timeBody(2));
  Bytes chatBlob;
  IMMsgRecord::strToBytes(chatBlob, 1, std::string("u1"), std::string("hello"));
  Bytes noNul = chatBlob;
  // Overwrites the final NUL and keeps the size at 13, so the missing terminator is the blob's
  // only defect.
  noNul.back() = 'x';
  // One byte more than the 16384 that custom data can hold.
  Bytes overBuffer = rec(5, Bytes(16385, 0));
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<int64_t> times;
    size_t offset;
  };
  // Offsets add up from 16 bytes each for `a` and `b`. The frame of length 7, for example, takes 8
  // + 8 + 4 + 7 = 27 bytes, giving 16 + 27 + 16 = 59. With the negative length `b` is never
  // reached, so just time 1 is listed and the offset stays at 16.
  const Case cases[] = {
      {"truncated in its body", cat({a, b, Bytes{2, 0, 0, 0, 8, 0, 0, 0, 1, 2, 3}}), {1, 2}, 32},
      {"truncated in its length", cat({a, Bytes{2, 0, 0, 0, 8, 0}}), {1}, 16},
      {"negative length", cat({a, Bytes{2, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}, b}), {1}, 16},
      {"type 9 skipped", cat({a, rec(9, timeBody(5)), b}), {1, 2}, 48},
      {"frame of 9000 bytes that is no action", cat({a, rec(6, blobBody(3, 9000, Bytes(9000, 0))), b}), {1, 2}, 32 + 9020},
      {"frame length 7", cat({a, rec(6, blobBody(3, 7, Bytes(7, 0))), b}), {1, 2}, 59},
      {"frame longer than its body", cat({a, rec(6, blobBody(3, 13, Bytes(12, 0))), b}), {1, 2}, 64},
      {"frame that is no action", cat({a, rec(6, blobBody(3, 13, Bytes(13, 0))), b}), {1, 2}, 65},
      {"chat without NUL", cat({a, rec(7, blobBody(3, static_cast<int32_t>(noNul.size()), noNul)), b}), {1, 2}, 32 + 8 + 12 + noNul.size()},
      {"body above the buffer", cat({a, overBuffer, b}), {1, 2}, 32 + overBuffer.size()},
      {"pause body of 8 bytes", cat({a, rec(1, timeBody(3)), b}), {1, 2}, 48},
      {"end body of 4 bytes", cat({a, rec(8, Bytes{1, 0, 0, 0}), b}), {1, 2}, 44},
      {"url without NUL", cat({a, rec(3, cat({timeBody(3), Bytes{'a', 'b'}})), b}), {1, 2}, 50},
      {"wide times", cat({rec(2, timeBody(4294967301ULL)), rec(2, timeBody(4294967295ULL))}), {5, -1}, 32},
  };
  for (const Case& c : cases) {
    // Version 300 has no header, so the offsets count from the first record.
    const Read read = readAll(c.bytes, 300);
    EXPECT_TRUE(read.ok) << c.name;
    EXPECT_EQ(times(read.records), c.times) << c.name;
    EXPECT_EQ(read.offset, c.offset) << c.name;
  }
}

// A stroke of `points` points whose id has `idLength` characters.
ActionPencil bigStroke(int points, size_t idLength) {
  ActionPencil stroke;
  stroke.setId(std::string(idLength, '7'));
  stroke.width = 6;
  stroke.colorIndex = 3;
  // Points run along rows of 300, so number 2399 lies at (299, 7); both coordinates stay well
  // inside 16 bits and no two points coincide.
  for (int i = 0; i < points; ++i) stroke.addPoint(static_cast<int16_t>(i % 300), static_cast<int16_t>(i / 300));
  return stroke;
}

TEST(LiveEventFile, EveryFrameTheBoardWritesReadsBackWhole) {
  const ActionPencil longest = bigStroke(2400, 47);
  const Bytes stroke = NewPencilMsg(longest)->serialize();
  const Bytes redo = NewFrontMsg(longest)->serialize();
  // Pins the sizes so that a change in the stroke or redo layout shows up here first. Both lie
  // below the 10,240-byte limit that the cases probe, the redo being 60 bytes longer than the
  // stroke.
  ASSERT_EQ(stroke.size(), 9680u) << "the longest stroke frame";
  ASSERT_EQ(redo.size(), 9740u) << "the longest redo frame";
  // A frame followed by filler up to `n` bytes: a whole action with bytes
  // the action does not read.
  auto padded = [&](size_t n) {
    Bytes frame = stroke;
    // Growing fills with zeros and leaves the stroke's bytes alone; an `n` below 9680 would cut
    // the stroke instead.
    frame.resize(n, 0);
    return frame;
  };
  Bytes bigChat;
  // 4 type bytes, "u1" with its NUL and 9,000 characters with theirs make 9,008 bytes.
  IMMsgRecord::strToBytes(bigChat, 1, std::string("u1"), std::string(9000, 'x'));
  // Follows the record under test in every case, so reading it back proves that the reader moved
  // on by exactly the right number of bytes.
  const Bytes after = rec(4, timeBody(2));
  struct Case {
    const char* name;
    uint64_t type;
    Bytes blob;
    bool read;
  };
  const Case cases[] = {
      {"stroke of 2,400 points and a 47-character id", 6, stroke, true},
      {"its redo", 6, redo, true},
      {"frame of 10,240 bytes", 6, padded(10240), true},
      {"frame of 10,241 bytes", 6, padded(10241), false},
      {"chat blob of 9,008 bytes", 7, bigChat, true},
  };
  for (const Case& c : cases) {
    const Bytes record = rec(static_cast<int32_t>(c.type), blobBody(1, static_cast<int32_t>(c.blob.size()), c.blob));
    const Read read = readAll(cat({record, after}), 300);
    EXPECT_TRUE(read.ok) << c.name;
    EXPECT_EQ(read.offset, record.size() + after.size()) << c.name;
    // A refused record leaves the one behind it as the sole entry. The assertion also keeps
    // `back()` and `front()` from being called on an empty list.
    ASSERT_EQ(read.records.size(), c.read ? 2u : 1u) << c.name;
    EXPECT_EQ(read.records.back()->type(), kLiveRecordOpenSketchpad) << c.name << ": the record after it";
    // After a refusal the front entry is the following record, so the field checks below would
    // compare the wrong one.
    if (!c.read) continue;
    const BaseRecord& got = *read.records.front();
    EXPECT_EQ(got.type(), c.type) << c.name;
    // The blob is kept whole, including filler that the action itself never reads; otherwise the
    // rewritten record below would be shorter than the one read.
    EXPECT_EQ(Bytes(got.getCustomData(), got.getCustomData() + got.getCustomDataLen()), c.blob) << c.name;
    EXPECT_EQ(got.serials(), record) << c.name << ": writes the same bytes again";
  }
}

TEST(LiveEventFile, RecordsReadBackWithTheirFields) {
  Bytes chatBlob;
  IMMsgRecord::strToBytes(chatBlob, 11, std::string("u1"), std::string("你好"));
  Bytes pauseBody = timeBody(4000);
  // The pause length is also taken from its low 32 bits: 0x600 is 1536, and the set upper half has
  // no effect.
  le(pauseBody, 0xFFFFFFFF00000600ULL, 8);
  const Bytes file = cat({rec(3, urlBody(10, "A")), rec(3, urlBody(20, "B")), rec(4, timeBody(30)),
                          rec(1, pauseBody), rec(6, blobBody(40, 13, clearFrame())),
                          rec(7, blobBody(50, static_cast<int32_t>(chatBlob.size()), chatBlob))});
  const Read read = readAll(file, 300);
  ASSERT_TRUE(read.ok);
  // The casts below are unchecked at run time, so each index used there has to agree with this
  // order of types.
  EXPECT_EQ(types(read.records), (std::vector<uint64_t>{3, 3, 4, 1, 6, 7}));
  ASSERT_EQ(read.records.size(), 6u);
  // Play-video records go to the front, each before those already there.
  EXPECT_EQ(static_cast<PlayVideoRecord&>(*read.records[0]).url(), "B");
  EXPECT_EQ(static_cast<PlayVideoRecord&>(*read.records[1]).url(), "A");
  EXPECT_EQ(read.records[2]->beginMS(), 30);
  EXPECT_EQ(static_cast<PauseRecord&>(*read.records[3]).pauseMs(), 1536);
  EXPECT_EQ(Bytes(read.records[4]->getCustomData(), read.records[4]->getCustomData() + 13), clearFrame());
  const auto& chat = static_cast<IMMsgRecord&>(*read.records[5]);
  EXPECT_EQ(chat.c_type(), 11);
  EXPECT_EQ(chat.sender(), "u1");
  EXPECT_EQ(chat.text(), "你好");
  EXPECT_EQ(chat.getCustomDataLen(), static_cast<int32_t>(chatBlob.size()));
}

TEST(LiveEventFile, FileNamesGiveTheirDataVersions) {
  // A version comes out for a known form: one underscore, the version, one dot and an index, with
  // a folder allowed in front. A second underscore, a missing dot or a second dot gives 0, the
  // same answer as for an empty name.
  const std::pair<const char*, uint64_t> cases[] = {
      {"c_200.4", 200}, {"c_d_300.1", 0}, {"c_300", 0}, {"e/x_300.2", 300}, {"x_100.1", 100}, {"x_300.1.2", 0}, {"", 0},
  };
  for (const auto& [name, version] : cases) EXPECT_EQ(LiveRecorder::getServerRecordDataVersionWithUrl(name), version) << name;
  using Parsed = std::optional<std::pair<std::string, int32_t>>;
  EXPECT_EQ(LiveRecorder::parseEventFiles("e/x_300.3"), Parsed(std::make_pair(std::string("e/x_300"), 3)));
  // Index 0 is a valid result; failure is told by the empty optional, not by the number.
  EXPECT_EQ(LiveRecorder::parseEventFiles("x_300.0"), Parsed(std::make_pair(std::string("x_300"), 0)));
  // A dot earlier in the name makes it ambiguous where the index starts, and the name is refused.
  EXPECT_FALSE(LiveRecorder::parseEventFiles("a.b_300.3"));
  EXPECT_FALSE(LiveRecorder::parseEventFiles("x_300"));
  EXPECT_EQ(LiveRecorder::eventFileName("e/x_300", 2), "e/x_300.2");
}

TEST(LiveEventFile, BackgroundPathOfAWhiteboardFrame) {
  // Just the background change yields a path. The stroke and the clear frame are valid actions
  // without one, and three bytes are too few even for the marker; all of these give an empty
  // optional.
  EXPECT_EQ(LiveRecorder::getWbBgUrlWithMsg(NewChangeBkgMsg(std::string("pic/one.png"))->serialize()), "pic/one.png");
  ActionPencil stroke;
  stroke.setId("s1");
  stroke.addPoint(1, 2);
  EXPECT_FALSE(LiveRecorder::getWbBgUrlWithMsg(NewPencilMsg(stroke)->serialize()));
  EXPECT_FALSE(LiveRecorder::getWbBgUrlWithMsg(NewClearMsg()->serialize()));
  EXPECT_FALSE(LiveRecorder::getWbBgUrlWithMsg(Bytes{1, 2, 3}));
  Bytes text;
  // The count returned includes the closing NUL, hence 3 for two characters.
  EXPECT_EQ(LiveRecorder::charToBytesWithStr("ab", text), 3u);
  EXPECT_EQ(text, (Bytes{'a', 'b', 0}));
}

}  // namespace liveeventfiletest
