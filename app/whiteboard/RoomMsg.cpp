/*
 * Turns whiteboard actions into frames and received bytes back into messages. Sending goes from a
 * New...Msg function to serialize, which writes the common head and calls the kind's writeBody.
 * Receiving starts with RoomMsgFrameLength; ParseRoomMsg then takes the bytes after the 8-byte
 * header and picks the kind by type. A change to a writeBody needs the same change in its parser.
 */
#include "app/whiteboard/RoomMsg.h"

#include <array>

#include "app/whiteboard/WBBuffer.h"

namespace roommsg {
constexpr size_t kBodyLengthOffset = 4;
constexpr size_t kPencilFixedBody = 20;
constexpr size_t kPointBytes = 4;
}  // namespace roommsg

void RoomMsg::setId(const std::string& id) {
  if (id.size() > kWBIdMaxLength) return;
  id_ = id;
}

std::vector<uint8_t> RoomMsg::serialize() const {
  // hasBody must pass before writeBody runs, since the background's writeBody dereferences its
  // optional path. A full stroke with the longest id fits the limit: 33 + 47 + 4 × 2400 = 9680
  // bytes.
  if (getSize() > kRoomMsgMaxFrame || !hasBody()) return {};
  std::array<uint8_t, kRoomMsgMaxFrame> work;
  size_t off = 0;
  // The second int32 is a placeholder, as the body length is known only after the body is written.
  const bool written = BufWriteInt32(work.data(), work.size(), off, kRoomMsgMarker) &&
                       BufWriteInt32(work.data(), work.size(), off, 0) &&
                       BufWriteInt32(work.data(), work.size(), off, getType()) &&
                       BufWriteString(work.data(), work.size(), off, getId()) &&
                       writeBody(work.data(), work.size(), off);
  if (!written) return {};
  // Fills in the body length at offset 4: a clear message with an empty id ends at 13, so 5 is
  // stored.
  size_t at = roommsg::kBodyLengthOffset;
  BufWriteInt32(work.data(), work.size(), at, static_cast<int32_t>(off - RoomMsgHeaderSize()));
  return std::vector<uint8_t>(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(off));
}

void Room_Pencil_Msg::setId(const std::string& id) {
  RoomMsg::setId(id);
  pencil_.setId(id);
}

int32_t Room_Pencil_Msg::getSize() const {
  // 33 is the header's 8, the type's 4, the id's NUL and 20 fixed body bytes; a 10-character id
  // and 2 points give 51.
  return 33 + static_cast<int32_t>(getId().size()) + 4 * pencil_.count();
}

bool Room_Pencil_Msg::writeBody(uint8_t* buf, size_t size, size_t& off) const {
  bool ok = BufWriteInt32(buf, size, off, pencil_.width) && BufWriteInt32(buf, size, off, pencil_.reserved) &&
            BufWriteInt32(buf, size, off, pencil_.colorIndex) &&
            BufWriteInt16(buf, size, off, pencil_.canvasWidth) &&
            BufWriteInt16(buf, size, off, pencil_.canvasHeight) && BufWriteInt32(buf, size, off, pencil_.count());
  for (const WBPoint& p : pencil_.points()) {
    ok = ok && BufWriteInt16(buf, size, off, p.x) && BufWriteInt16(buf, size, off, p.y);
  }
  return ok;
}

bool Room_Front_Msg::writeBody(uint8_t* buf, size_t size, size_t& off) const {
  return BufWriteBytes(buf, size, off, frame_.data(), frame_.size());
}

bool Room_Change_Bkg_Msg::writeBody(uint8_t* buf, size_t size, size_t& off) const {
  return BufWriteString(buf, size, off, *path_);
}

bool RoomMsgFrameLength(const uint8_t* buf, size_t available, size_t& total) {
  size_t off = roommsg::kBodyLengthOffset;
  int32_t body = 0;
  if (available < RoomMsgHeaderSize() || !BufReadInt32(buf, available, off, body) || body < 0) return false;
  const size_t whole = RoomMsgHeaderSize() + static_cast<size_t>(body);
  // An incomplete frame also gives false and leaves total untouched: a body length of 43 needs 51
  // bytes.
  if (whole > available) return false;
  total = whole;
  return true;
}

std::unique_ptr<RoomMsg> ParseRoomMsg(const uint8_t* bytes, size_t count) {
  size_t off = 0;
  int32_t type = 0;
  std::string id;
  if (!BufReadInt32(bytes, count, off, type) || !BufReadString(bytes, count, off, id)) return nullptr;
  // Rejected here because setId would silently ignore such an id and leave the message without
  // one.
  if (id.size() > kWBIdMaxLength) return nullptr;
  const uint8_t* rest = bytes + off;
  const size_t restSize = count - off;
  std::unique_ptr<RoomMsg> msg;
  switch (type) {
    case kRoomMsgPencil:
      msg = ParsePencilMsg(rest, restSize);
      break;
    case kRoomMsgBack:
      msg = std::make_unique<Room_Back_Msg>();
      break;
    case kRoomMsgFront:
      // Kept as raw bytes, its own header included; the embedded stroke is not parsed here.
      msg = std::make_unique<Room_Front_Msg>(std::vector<uint8_t>(rest, rest + restSize));
      break;
    case kRoomMsgClear:
      msg = std::make_unique<Room_Clear_Msg>();
      break;
    case kRoomMsgChangeBkg: {
      std::string path;
      size_t at = 0;
      if (!BufReadString(rest, restSize, at, path)) return nullptr;
      msg = ParseChangeBkgMsg(path);
      break;
    }
    default:
      return nullptr;
  }
  if (msg) msg->setId(id);
  return msg;
}

std::unique_ptr<Room_Pencil_Msg> ParsePencilMsg(const uint8_t* body, size_t length) {
  // With 20 bytes present the six reads below cannot run short, so their results are not tested.
  if (length < roommsg::kPencilFixedBody) return nullptr;
  auto msg = std::make_unique<Room_Pencil_Msg>();
  ActionPencil& pencil = msg->pencil();
  size_t off = 0;
  int32_t count = 0;
  BufReadInt32(body, length, off, pencil.width);
  BufReadInt32(body, length, off, pencil.reserved);
  BufReadInt32(body, length, off, pencil.colorIndex);
  BufReadInt16(body, length, off, pencil.canvasWidth);
  BufReadInt16(body, length, off, pencil.canvasHeight);
  BufReadInt32(body, length, off, count);
  // Dividing avoids overflow with a huge count: a length of 28 leaves 8 bytes, enough for 2
  // points, so a count of 3 is refused.
  if (count < 0 || (length - off) / roommsg::kPointBytes < static_cast<size_t>(count)) return nullptr;
  for (int32_t i = 0; i < count; ++i) {
    int16_t x = 0;
    int16_t y = 0;
    BufReadInt16(body, length, off, x);
    BufReadInt16(body, length, off, y);
    pencil.addPoint(x, y);
  }
  return msg;
}

std::unique_ptr<Room_Change_Bkg_Msg> ParseChangeBkgMsg(const std::optional<std::string>& path) {
  return std::make_unique<Room_Change_Bkg_Msg>(path);
}

std::unique_ptr<Room_Pencil_Msg> NewPencilMsg(const DrawAction& action) {
  const auto* pencil = dynamic_cast<const ActionPencil*>(&action);
  if (pencil == nullptr) return nullptr;
  auto msg = std::make_unique<Room_Pencil_Msg>();
  msg->pencil() = *pencil;
  msg->setId(pencil->id());
  return msg;
}

std::unique_ptr<Room_Back_Msg> NewBackMsg(const DrawAction& action) {
  auto msg = std::make_unique<Room_Back_Msg>();
  msg->setId(action.id());
  return msg;
}

std::unique_ptr<Room_Front_Msg> NewFrontMsg(const DrawAction& action) {
  std::unique_ptr<Room_Pencil_Msg> stroke = NewPencilMsg(action);
  // Without a stroke, or when its serialize refuses, the frame is empty; hasBody then fails and
  // this message serializes to nothing.
  auto msg = std::make_unique<Room_Front_Msg>(stroke ? stroke->serialize() : std::vector<uint8_t>());
  msg->setId(action.id());
  return msg;
}

std::unique_ptr<Room_Clear_Msg> NewClearMsg() { return std::make_unique<Room_Clear_Msg>(); }

std::unique_ptr<Room_Change_Bkg_Msg> NewChangeBkgMsg(const std::optional<std::string>& path) {
  // A missing or overlong path is accepted here and refused only by serialize.
  return std::make_unique<Room_Change_Bkg_Msg>(path);
}
