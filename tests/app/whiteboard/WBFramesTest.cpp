// Whiteboard frames against vectors worked out by hand from the frame
// layout: the undo and stroke frames of one stroke, its redo, the limits
// of ids, points and paths, the codec's bounds and the ids of new strokes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/account/LoginMgr.h"
#include "app/whiteboard/DrawAction.h"
#include "app/whiteboard/RoomMsg.h"
#include "app/whiteboard/WBBuffer.h"
#include "platform/Clock.h"
#include "tests/app/core/AppClientTestSupport.h"

namespace wbframestest {

using Bytes = std::vector<uint8_t>;

// Fourteen characters, so 15 bytes in a frame with the NUL. The lengths written out in the vectors
// below depend on that.
const std::string kStrokeId = "7-1450000000-3";

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Strings in a frame end with a NUL, so an empty one still takes one byte.
Bytes text(const std::string& s) {
  Bytes b(s.begin(), s.end());
  b.push_back(0);
  return b;
}

// Marker 1100, body length 19, type 201, then the id. The length leaves out the 8 bytes of marker
// and length: 4 for the type and 15 for the id.
Bytes undoFrame() { return concat({{0x4c, 0x04, 0, 0, 0x13, 0, 0, 0, 0xc9, 0, 0, 0}, text(kStrokeId)}); }

// Body length 47 is 4 for the type, 15 for the id and 28 for the stroke: width 8, a reserved 0,
// colour 2, canvas 375 by 667, a count of 2 and two points of two 16-bit values each.
Bytes strokeFrame() {
  return concat({{0x4c, 0x04, 0, 0, 0x2f, 0, 0, 0, 0x64, 0, 0, 0},
                 text(kStrokeId),
                 {0x08, 0, 0, 0, 0, 0, 0, 0, 0x02, 0, 0, 0, 0x77, 0x01, 0x9b, 0x02, 0x02, 0, 0, 0, 0x0a, 0, 0x14,
                  0, 0x0b, 0, 0x16, 0}});
}

// These values are the ones spelled out in strokeFrame(), so the two have to change together.
ActionPencil exampleStroke() {
  ActionPencil stroke;
  stroke.setId(kStrokeId);
  stroke.width = 8;
  stroke.colorIndex = 2;
  stroke.canvasWidth = 375;
  stroke.canvasHeight = 667;
  stroke.addPoint(10, 20);
  stroke.addPoint(11, 22);
  return stroke;
}

// Skips the header without looking at marker or length, so it suits frames known to be whole.
std::unique_ptr<RoomMsg> parseFrame(const Bytes& frame) {
  // Without this check the subtraction below would wrap round to a huge size for a short frame.
  if (frame.size() < RoomMsgHeaderSize()) return nullptr;
  return ParseRoomMsg(frame.data() + RoomMsgHeaderSize(), frame.size() - RoomMsgHeaderSize());
}

// A failed ASSERT leaves only this helper, and the calling test goes on. The message is borrowed;
// a temporary passed with get() lives until the call's statement ends.
void expectExampleStroke(const RoomMsg* msg) {
  ASSERT_NE(msg, nullptr);
  ASSERT_EQ(msg->getType(), kRoomMsgPencil);
  const auto* stroke = dynamic_cast<const ActionPencil*>(msg->getAction());
  ASSERT_NE(stroke, nullptr);
  EXPECT_EQ(msg->getId(), kStrokeId);
  EXPECT_EQ(stroke->id(), kStrokeId);
  EXPECT_EQ(stroke->width, 8);
  EXPECT_EQ(stroke->reserved, 0);
  EXPECT_EQ(stroke->colorIndex, 2);
  EXPECT_EQ(stroke->canvasWidth, 375);
  EXPECT_EQ(stroke->canvasHeight, 667);
  EXPECT_EQ(stroke->points(), (std::vector<WBPoint>{{10, 20}, {11, 22}}));
}

// A stroke body with `declared` points of which `present` follow.
Bytes strokeBody(int32_t declared, int32_t present) {
  // The 20 bytes that precede the points are these 16, with width 2, colour 1 and a canvas of 320
  // by 640, and the 4 of the count.
  Bytes body = {2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0x40, 0x01, 0x80, 0x02};
  // The cast to unsigned makes the shifts well defined for -1, which comes out as four bytes of
  // 0xff.
  for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(static_cast<uint32_t>(declared) >> (8 * i)));
  for (int32_t i = 0; i < present; ++i) {
    // Point i is (i, -1), so the last point kept tells where a list was cut.
    body.insert(body.end(), {static_cast<uint8_t>(i & 0xff), static_cast<uint8_t>(i >> 8), 0xff, 0xff});
  }
  return body;
}

TEST(WBFramesTest, TheExampleStrokeAndItsUndoAndRedoAreByteExact) {
  const ActionPencil stroke = exampleStroke();
  const Bytes undo = NewBackMsg(stroke)->serialize();
  EXPECT_EQ(undo, undoFrame());
  EXPECT_EQ(undo.size(), 27u);

  const auto pencil = NewPencilMsg(stroke);
  ASSERT_NE(pencil, nullptr);
  EXPECT_EQ(pencil->getSize(), 55);
  EXPECT_EQ(pencil->serialize(), strokeFrame());

  const Bytes redo = NewFrontMsg(stroke)->serialize();
  // A redo carries the whole stroke frame, header included, after its own id: 8 + 4 + 15 + 55 = 82
  // bytes, with a body length of 74.
  ASSERT_EQ(redo.size(), 82u);
  const Bytes redoHead = concat({{0x4c, 0x04, 0, 0, 0x4a, 0, 0, 0, 0xca, 0, 0, 0}, text(kStrokeId)});
  EXPECT_EQ(redo, concat({redoHead, strokeFrame()}));

  expectExampleStroke(parseFrame(strokeFrame()).get());
  const auto back = parseFrame(undoFrame());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getType(), kRoomMsgBack);
  EXPECT_EQ(back->getId(), kStrokeId);

  const auto front = parseFrame(redo);
  ASSERT_NE(front, nullptr);
  ASSERT_EQ(front->getType(), kRoomMsgFront);
  EXPECT_EQ(front->getId(), kStrokeId);
  // The type was asserted above, which is what makes this unchecked cast valid.
  const Bytes embedded = static_cast<const Room_Front_Msg&>(*front).frame();
  EXPECT_EQ(embedded, strokeFrame());
  expectExampleStroke(parseFrame(embedded).get());
}

TEST(WBFramesTest, ClearAndBackgroundFramesCarryAnEmptyId) {
  // Length 5 is the type and the lone NUL of the empty id. The background frame adds 8 bytes of
  // path for a length of 13.
  EXPECT_EQ(NewClearMsg()->serialize(), (Bytes{0x4c, 0x04, 0, 0, 0x05, 0, 0, 0, 0xcb, 0, 0, 0, 0}));
  const Bytes bkg = NewChangeBkgMsg(std::string("a/b.png"))->serialize();
  EXPECT_EQ(bkg, concat({{0x4c, 0x04, 0, 0, 0x0d, 0, 0, 0, 0xcc, 0, 0, 0, 0}, text("a/b.png")}));
  const auto parsed = parseFrame(bkg);
  ASSERT_NE(parsed, nullptr);
  ASSERT_EQ(parsed->getType(), kRoomMsgChangeBkg);
  EXPECT_EQ(static_cast<const Room_Change_Bkg_Msg&>(*parsed).path(), std::optional<std::string>("a/b.png"));
  EXPECT_EQ(parseFrame(NewClearMsg()->serialize())->getType(), kRoomMsgClear);
  EXPECT_TRUE(NewChangeBkgMsg(std::nullopt)->serialize().empty()) << "no path, no frame";
}

TEST(WBFramesTest, LimitsOfIdsPointsPathsAndTypes) {
  struct Case {
    const char* name;
    Bytes body;  // from the type on
    bool parses;
  };
  const Bytes fine = strokeBody(2, 2);
  // The cases sit on either side of a limit. An id may take 48 bytes with its NUL, a stroke body
  // needs 20 bytes before its points, and 204 is the highest type that parses. A count must be
  // matched by the points that follow, while 0 is allowed.
  const Case cases[] = {
      {"id of 47", concat({{0xc9, 0, 0, 0}, text(std::string(47, 'a'))}), true},
      {"id of 48", concat({{0xc9, 0, 0, 0}, text(std::string(48, 'a'))}), false},
      {"10 points declared, 9 present", concat({{0x64, 0, 0, 0}, text("s"), strokeBody(10, 9)}), false},
      {"no points", concat({{0x64, 0, 0, 0}, text("s"), strokeBody(0, 0)}), true},
      {"negative point count", concat({{0x64, 0, 0, 0}, text("s"), strokeBody(-1, 0)}), false},
      {"stroke body of 19 bytes", concat({{0x64, 0, 0, 0}, text("s"), Bytes(fine.begin(), fine.begin() + 19)}), false},
      {"type 205", concat({{0xcd, 0, 0, 0}, text("")}), false},
      {"id without its NUL", Bytes{0xc9, 0, 0, 0, 'a', 'b'}, false},
      {"type cut short", Bytes{0xc9, 0, 0}, false},
      {"path without its NUL", Bytes{0xcc, 0, 0, 0, 0, 'p', 'q'}, false},
      {"redo of nothing", concat({{0xca, 0, 0, 0}, text("r")}), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseRoomMsg(c.body.data(), c.body.size()) != nullptr, c.parses) << c.name;
  }

  // 3,000 points received keep the first 2,400; so does drawing them.
  const Bytes many = strokeBody(3000, 3000);
  // Takes the stroke body alone, without the type and id that ParseRoomMsg expects in front.
  const auto stroke = ParsePencilMsg(many.data(), many.size());
  ASSERT_NE(stroke, nullptr);
  ASSERT_EQ(stroke->pencil().count(), 2400);
  EXPECT_EQ(stroke->pencil().points().back(), (WBPoint{2399, -1}));
  ActionPencil drawn;
  // The 2,401st point is dropped without an error, and the count stays at the limit.
  for (int i = 0; i < 2401; ++i) drawn.addPoint(static_cast<int16_t>(i), 0);
  EXPECT_EQ(drawn.count(), 2400);
  EXPECT_EQ(drawn.clone()->id(), drawn.id());
  EXPECT_EQ(static_cast<ActionPencil&>(*drawn.clone()).points(), drawn.points());

  // A background path of 979 characters makes a 993-byte frame; 980 none.
  EXPECT_EQ(NewChangeBkgMsg(std::string(979, 'p'))->serialize().size(), 993u);
  EXPECT_TRUE(NewChangeBkgMsg(std::string(980, 'p'))->serialize().empty());
  // setId keeps the old id for one of 48.
  auto back = NewClearMsg();
  back->setId("kept");
  // The long id is ignored as a whole, not shortened to fit.
  back->setId(std::string(48, 'x'));
  EXPECT_EQ(back->getId(), "kept");
}

TEST(WBFramesTest, FramesOverTheLimitAreRefused) {
  // The 13 bytes are header, type and the id's NUL, and "ab" adds 2. A payload of 10,226 bytes
  // thus makes 10,241, one too many, and 10,225 makes exactly 10,240. getSize still reports the
  // size of a frame that serialize refuses.
  auto front = std::make_unique<Room_Front_Msg>(Bytes(10240 - 13 - 1, 0x11));
  front->setId("ab");
  EXPECT_EQ(front->getSize(), 10241);
  EXPECT_TRUE(front->serialize().empty());
  auto fits = std::make_unique<Room_Front_Msg>(Bytes(10240 - 13 - 2, 0x11));
  fits->setId("ab");
  EXPECT_EQ(fits->serialize().size(), 10240u);
  EXPECT_TRUE(std::make_unique<Room_Front_Msg>()->serialize().empty()) << "an empty redo";
}

TEST(WBFramesTest, TheCodecIsLittleEndianAndBoundsChecked) {
  uint8_t buf[16] = {};
  size_t off = 0;
  // Each call moves `off` past what it wrote, here 2 + 8 + 4 = 14 bytes, and a refused call leaves
  // it alone. The reads below must follow the same order.
  ASSERT_TRUE(BufWriteInt16(buf, sizeof buf, off, -2));
  ASSERT_TRUE(BufWriteInt64(buf, sizeof buf, off, 0x0102030405060708LL));
  ASSERT_TRUE(BufWriteInt32(buf, sizeof buf, off, 1100));
  EXPECT_EQ(off, 14u);
  EXPECT_EQ(Bytes(buf, buf + 14), (Bytes{0xfe, 0xff, 8, 7, 6, 5, 4, 3, 2, 1, 0x4c, 0x04, 0, 0}));
  EXPECT_FALSE(BufWriteInt32(buf, sizeof buf, off, 1)) << "two bytes left";
  EXPECT_EQ(off, 14u);
  off = 0;
  int16_t s = 0;
  int64_t l = 0;
  int32_t i = 0;
  ASSERT_TRUE(BufReadInt16(buf, sizeof buf, off, s));
  ASSERT_TRUE(BufReadInt64(buf, sizeof buf, off, l));
  ASSERT_TRUE(BufReadInt32(buf, sizeof buf, off, i));
  EXPECT_EQ(s, -2);
  EXPECT_EQ(l, 0x0102030405060708LL);
  EXPECT_EQ(i, 1100);
  EXPECT_FALSE(BufReadInt32(buf, sizeof buf, off, i));
  EXPECT_EQ(off, 14u);

  // Blobs: a length of 8,093 is refused and the offset stays.
  uint8_t blob[8200] = {};
  size_t at = 0;
  ASSERT_TRUE(BufWriteInt32(blob, sizeof blob, at, 8093));
  at = 0;
  Bytes got;
  EXPECT_EQ(BufReadBlob(blob, sizeof blob, at, got), 0);
  EXPECT_EQ(at, 0u);
  at = 0;
  const uint8_t payload[3] = {9, 8, 7};
  ASSERT_TRUE(BufWriteBlob(blob, sizeof blob, at, payload, 3));
  at = 0;
  EXPECT_EQ(BufReadBlob(blob, sizeof blob, at, got), 3);
  EXPECT_EQ(got, (Bytes{9, 8, 7}));
  EXPECT_EQ(at, 7u);
  at = 0;
  // The same blob, but with a stated size of 6 there is room for the length and just two of the
  // three bytes.
  EXPECT_EQ(BufReadBlob(blob, 6, at, got), 0) << "the bytes are not all there";
  EXPECT_EQ(at, 0u);
}

TEST(WBFramesTest, FrameLengthNeedsTheWholeFrame) {
  const Bytes frame = strokeFrame();
  size_t total = 0;
  // Seven bytes don't make a header and 54 are one short of the frame. With 60 the answer is still
  // 55, as it comes from the header and not from the bytes at hand.
  EXPECT_FALSE(RoomMsgFrameLength(frame.data(), 7, total));
  EXPECT_FALSE(RoomMsgFrameLength(frame.data(), 54, total));
  ASSERT_TRUE(RoomMsgFrameLength(frame.data(), 60, total));
  EXPECT_EQ(total, 55u);
  const Bytes negative = {0x4c, 0x04, 0, 0, 0xff, 0xff, 0xff, 0xff};
  EXPECT_FALSE(RoomMsgFrameLength(negative.data(), negative.size(), total));
}

class WBActionIdTest : public apptest::ClientTest {};

TEST_F(WBActionIdTest, StrokeIdsNameTheUserTheSecondAndACounter) {
  apptest::signIn("5001", "token");
  // A clock that stands still keeps the second the same for all the strokes, so their ids can
  // differ in the counter alone.
  auto clock = std::make_shared<plat::ManualClock>(plat::WallTime(std::chrono::seconds(1450000000)));
  plat::Clock::setCurrent(clock);
  ActionPencil first;
  ActionPencil second;
  InitActionId(first);
  InitActionId(second);
  EXPECT_NE(first.id(), second.id()) << "one user, one second";
  // Finding the text at position 0 makes this a test of the prefix.
  EXPECT_EQ(first.id().rfind("5001-1450000000-", 0), 0u) << first.id();
  // The counter runs up to 1000, then starts again at 0.
  std::string id;
  // The counter's value at this point depends on the ids made before, so the loop steps until it
  // reaches 1000. A full round has 1,001 values, 0 to 1000, so the 1,002 tries allowed are enough
  // from any start.
  for (int i = 0; i <= 1001 && id != "5001-1450000000-1000"; ++i) {
    ActionPencil stroke;
    InitActionId(stroke);
    id = stroke.id();
  }
  ASSERT_EQ(id, "5001-1450000000-1000");
  ActionPencil next;
  InitActionId(next);
  EXPECT_EQ(next.id(), "5001-1450000000-0");
  plat::Clock::setCurrent(nullptr);
}

TEST(WBFramesTest, TheColourTableHasSixteenSwatchesAndTheEraser) {
  struct Case {
    int32_t index;
    int r, g, b;
  };
  for (const Case& c : {Case{0, 255, 255, 255}, Case{2, 0, 0, 0}, Case{9, 0x07, 0xab, 0x39}, Case{15, 0x78, 0xe4, 0xe4}}) {
    const auto color = WBColorForIndex(c.index);
    // Has to hold before the next line may dereference the optional.
    ASSERT_TRUE(color) << c.index;
    EXPECT_EQ(*color, plat::ui::Color::fromBytes(c.r, c.g, c.b)) << c.index;
  }
  // Index 16 is the eraser, a real entry with alpha 0. The indexes just outside the table, 17 and
  // -1, give no colour at all.
  ASSERT_TRUE(WBColorForIndex(16));
  EXPECT_EQ(WBColorForIndex(16)->alpha, 0);
  EXPECT_FALSE(WBColorForIndex(17));
  EXPECT_FALSE(WBColorForIndex(-1));
}

}  // namespace wbframestest
