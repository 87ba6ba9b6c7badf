// Whiteboard frames from a peer: arbitrary bytes as a frame's body, and the
// same bytes cut at arbitrary points into the elements that a class room
// reassembles. Whatever parses serialises (unless it is one of the kinds a
// frame refuses) and reads back to the same frame. What parses is also
// applied to one drawing view, as from another sender, which then ticks
// and renders: out-of-table colours, zero canvases and full boards.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/whiteboard/RoomMsg.h"
#include "app/whiteboard/WBClassRoom.h"
#include "app/whiteboard/DrawAction.h"
#include "app/whiteboard/WBDrawView.h"
#include "app/whiteboard/WBRoomActionReceiver.h"
#include "platform/MainLoop.h"
#include "platform/ui/GraphicsContext.h"
#include "tests/fuzz/FuzzCheck.h"

namespace whiteboardfuzz {

void checkRoundTrip(const RoomMsg& msg) {
  const std::vector<uint8_t> frame = msg.serialize();
  if (frame.empty()) {
    const auto* bkg = dynamic_cast<const Room_Change_Bkg_Msg*>(&msg);
    const auto* front = dynamic_cast<const Room_Front_Msg*>(&msg);
    FUZZ_CHECK(msg.getSize() > kRoomMsgMaxFrame || (front && front->frame().empty()) ||
               (bkg && (!bkg->path() || bkg->path()->size() > kRoomMsgMaxPath)));
    return;
  }
  FUZZ_CHECK(frame.size() <= static_cast<size_t>(kRoomMsgMaxFrame));
  size_t total = 0;
  FUZZ_CHECK(RoomMsgFrameLength(frame.data(), frame.size(), total) && total == frame.size());
  std::unique_ptr<RoomMsg> again = ParseRoomMsg(frame.data() + RoomMsgHeaderSize(), frame.size() - RoomMsgHeaderSize());
  FUZZ_CHECK(again != nullptr);
  FUZZ_CHECK(again->getType() == msg.getType() && again->getId() == msg.getId());
  FUZZ_CHECK(again->serialize() == frame);
}

class CheckingView : public WBRoomActionReceiver {
 public:
  void addRoomAction(std::unique_ptr<RoomMsg> msg, const std::string& sender) override {
    FUZZ_CHECK(msg != nullptr && !sender.empty());
    checkRoundTrip(*msg);
  }
};

// One board for the whole run, so that strokes pile up; emptied now and
// then to keep the run's memory bounded.
WBDrawView& board() {
  static std::shared_ptr<WBDrawView> view = [] {
    plat::MainLoop::main().bindToCurrentThread();
    return WBDrawView::create(plat::ui::Rect(0, 0, 64, 64));
  }();
  return *view;
}

void applyToBoard(const uint8_t* data, size_t size) {
  std::unique_ptr<RoomMsg> msg = ParseRoomMsg(data, size);
  if (!msg) return;
  WBDrawView& view = board();
  view.addRoomAction(std::move(msg), "peer");
  for (int i = 0; i < 3; ++i) view.doRoomAction();
  plat::ui::GraphicsContext context(plat::ui::Size{64, 64}, false, 1);
  view.drawRect(context, view.bounds());
  for (int i = 0; i < kWBRevealSlots; ++i) {
    if (const auto* slot = static_cast<const ActionPencil*>(view.revealSlot(i))) {
      FUZZ_CHECK(slot->drawnCount >= 0 && slot->drawnCount <= slot->count());
    }
  }
  FUZZ_CHECK(view.currentActionIdx() >= 0 && static_cast<size_t>(view.currentActionIdx()) <= view.allActions().size());
  if (view.allActions().size() > 48 || view.waitingNetActions() > 48) view.doClear();
}

}  // namespace whiteboardfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (std::unique_ptr<RoomMsg> msg = ParseRoomMsg(data, size)) whiteboardfuzz::checkRoundTrip(*msg);
  whiteboardfuzz::applyToBoard(data, size);

  // The first byte seeds the cuts; the rest arrives in pieces.
  if (size == 0) return 0;
  auto view = std::make_shared<whiteboardfuzz::CheckingView>();
  WBClassRoom room;
  room.setSDrawView(view);
  uint32_t seed = data[0] | 1u;
  size_t at = 1;
  while (at < size) {
    seed = seed * 1103515245u + 12345u;
    const size_t piece = 1 + (seed >> 16) % 97;
    const size_t take = piece < size - at ? piece : size - at;
    room.newWBData(std::string(reinterpret_cast<const char*>(data + at), take), (seed & 0x100) ? "a" : "b");
    FUZZ_CHECK(room.heldBytes() <= kWBRecvBufferSize);
    at += take;
  }
  return 0;
}
