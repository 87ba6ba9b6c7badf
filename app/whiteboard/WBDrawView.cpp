/*
 * Runs the drawing board around one history, allActions_, whose cursor currentActionIdx_ marks how
 * many entries are shown. Local touches build currentAction_, which enters the history and is sent
 * when the finger lifts. Received strokes wait in netActions_ until the timer's doRoomAction
 * reveals them slot by slot and then adds them to the same history; received undos wait for the
 * tick too. A clear starts a countdown that the tick carries out, and strokes begun or received
 * meanwhile are refused. Boards come from create, which supplies the timer, observers and class
 * room.
 */
#include "app/whiteboard/WBDrawView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "app/account/LoginMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/whiteboard/DrawAction.h"
#include "app/whiteboard/GlobalVars.h"
#include "app/whiteboard/RoomMsg.h"
#include "app/whiteboard/WBClassRoom.h"
#include "platform/ConsoleLog.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"

namespace wbdrawview {
// Shared by all boards and 0 until create has run. The size is stamped on local strokes as their
// canvas and is the target when any stroke is scaled for drawing.
int gScreenWidth = 0;
int gScreenHeight = 0;
// A received stroke whose colour lies outside the table is drawn in this
// entry of it.
constexpr int32_t kFallbackColorIndex = 2;
// Received background paths go out as ASCII of at most this many bytes.
constexpr size_t kMaxBackgroundText = 1022;

int16_t truncatedCoordinate(double v) {
  // Only NaN differs from itself. It and values beyond the range are dealt with before the cast,
  // which is undefined for them: 40000.7 becomes 32767 and -3.9 becomes -3.
  if (!(v == v)) return 0;
  const double t = std::trunc(v);
  if (t < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  if (t > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  return static_cast<int16_t>(t);
}

// x × screen ÷ canvas with 16-bit operands, truncated, kept to 16 bits; a
// canvas of 0 gives 0.
int16_t scaled(int16_t v, int screen, int16_t canvas) {
  if (canvas == 0) return 0;
  // The product of two 16-bit values fits in 32 bits. An x of 100 from a canvas 320 wide lands at
  // 37500 / 320 = 117 on a screen 375 wide.
  const int32_t product = static_cast<int32_t>(v) * static_cast<int16_t>(screen);
  return static_cast<int16_t>(product / canvas);
}

Json::Value pointInfo(plat::ui::Point p) {
  Json::Value info(Json::objectValue);
  info["x"] = plat::text::format("%f", p.x);
  info["y"] = plat::text::format("%f", p.y);
  return info;
}

std::optional<std::string> textValue(const Json::Value& info, const char* key) {
  // A missing key or an unsuitable type gives no value, and the callers then leave their setting
  // as it was. Numbers become text, so 3 and "3" read alike.
  if (!info.isObject() || !info.isMember(key)) return std::nullopt;
  const Json::Value& v = info[key];
  if (v.isString()) return v.asString();
  if (v.isNumeric()) return v.isIntegral() ? std::to_string(v.asInt64()) : plat::text::format("%f", v.asDouble());
  return std::nullopt;
}
}  // namespace wbdrawview

std::shared_ptr<WBDrawView> WBDrawView::create(const plat::ui::Rect& frame) { return create(frame, nullptr); }

std::shared_ptr<WBDrawView> WBDrawView::create(const plat::ui::Rect& frame, std::unique_ptr<WBClassRoom> classroom) {
  auto view = plat::ui::make<WBDrawView>(frame);
  view->classroom_ = classroom ? std::move(classroom) : std::make_unique<WBClassRoom>();
  // Needs a finished shared pointer, which a constructor cannot provide; hence this set-up takes
  // place here.
  view->classroom_->setSDrawView(std::weak_ptr<WBDrawView>(view));
  // The timer belongs to the view, so a strong pointer in its callback would keep the view alive
  // for good.
  std::weak_ptr<WBDrawView> weak = view;
  view->mTimer_ = plat::Timer(plat::seconds(kWBTickSeconds), true, [weak] {
    if (std::shared_ptr<WBDrawView> self = weak.lock()) self->doRoomAction();
  });
  const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
  wbdrawview::gScreenWidth = static_cast<int>(screen.size.width);
  wbdrawview::gScreenHeight = static_cast<int>(screen.size.height);
  view->observe();
  GlobalVars& vars = GlobalVars::shareInstance();
  vars.reNilWriteBoard();
  // Hands over a plain pointer, which is why close and the destructor withdraw it while it still
  // names this board.
  vars.setWhiteBoardView(view.get());
  return view;
}

WBDrawView::WBDrawView(const plat::ui::Rect& frame) : plat::ui::View(frame) {
  setBackgroundColor(plat::ui::Color::clearColor());
  setOpaque(false);
}

WBDrawView::~WBDrawView() {
  // Repeats the steps of close for a board that is dropped without being closed.
  mTimer_.invalidate();
  NotificationUtil::removeObserver(this);
  if (GlobalVars::shareInstance().whiteBoardView() == this) GlobalVars::shareInstance().reNilWriteBoard();
  if (classroom_) classroom_->classEnd();
}

int WBDrawView::screenWidth() { return wbdrawview::gScreenWidth; }
int WBDrawView::screenHeight() { return wbdrawview::gScreenHeight; }

void WBDrawView::observe() {
  observing_ = true;
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { onOperationColorSel(n); }, "Wb_Color");
  // The eraser is simply a colour index, so the next colour picked ends erasing without any other
  // state to reset.
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { currentColorIdx_ = kWBEraserColorIndex; }, "Wb_Eraser");
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { onOperationPencilWidth(n); }, "Wb_PencilWidth");
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { revocation(); }, "Wb_Back");
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { onOperationClear(); }, "Wb_Clear");
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { onOperationChangeBkgImg(n); }, "Wb_BackgroundImgUrl");
}

void WBDrawView::onOperationColorSel(const plat::Notification& n) {
  if (auto v = wbdrawview::textValue(n.userInfo, "pencilColor")) currentColorIdx_ = plat::text::intValue(*v);
}

void WBDrawView::onOperationPencilWidth(const plat::Notification& n) {
  if (auto v = wbdrawview::textValue(n.userInfo, "pencilWidth")) currentWidth_ = plat::text::intValue(*v);
}

void WBDrawView::onOperationClear() {
  // The local board and the peers take the same path: each starts its own countdown, here directly
  // and there on receipt of the message.
  clear();
  send(NewClearMsg());
}

void WBDrawView::onOperationChangeBkgImg(const plat::Notification& n) {
  // Without a master_ the change of background stays on this device.
  if (master_.empty()) return;
  const std::optional<std::string> value = wbdrawview::textValue(n.userInfo, "backgroundImgUrl");
  if (!value) return;
  // The cast matters where char is signed: bytes above 0x7F would be negative there and slip
  // through. A single such byte drops the whole change.
  if (std::any_of(value->begin(), value->end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; })) return;
  send(NewChangeBkgMsg(value->substr(0, wbdrawview::kMaxBackgroundText)));
}

void WBDrawView::send(std::unique_ptr<RoomMsg> msg) {
  if (classroom_ && msg) classroom_->sendWBMessage(std::move(msg));
}

void WBDrawView::classBegin(const std::string& gid, const std::string& userid, const std::string& master) {
  gid_ = gid;
  peerid_ = userid;
  master_ = master;
  if (!classroom_) {
    classroom_ = std::make_unique<WBClassRoom>();
    classroom_->setSDrawView(std::dynamic_pointer_cast<WBDrawView>(shared()));
  }
  classroom_->classBegin(gid, userid, master);
}

void WBDrawView::close() {
  mTimer_.invalidate();
  // Only this board is let go: a board opened since stays the current one.
  if (GlobalVars::shareInstance().whiteBoardView() == this) GlobalVars::shareInstance().reNilWriteBoard();
  NotificationUtil::removeObserver(this);
  observing_ = false;
  if (classroom_) classroom_->classEnd();
}

// ---- History ----

void WBDrawView::addActions(std::unique_ptr<DrawAction> action) {
  if (!action) return;
  if (currentActionIdx_ < 0) currentActionIdx_ = 0;
  // The cursor is the slot to write next. After A, B, C and one undo it stands at 2, so a new D
  // replaces C and the cursor returns to 3; with nothing undone the stroke is appended.
  if (currentActionIdx_ < static_cast<int>(allActions_.size())) {
    allActions_[currentActionIdx_] = std::move(action);
  } else {
    allActions_.push_back(std::move(action));
  }
  ++currentActionIdx_;
}

void WBDrawView::delActions(const std::string& actionId) {
  // Searches from the newest entry down, and then the queue and the reveal slots, because a stroke
  // may be undone before it has been fully shown. The test lowers i after comparing, so index 0 is
  // visited without the unsigned counter wrapping.
  for (size_t i = allActions_.size(); i-- > 0;) {
    if (allActions_[i]->id() != actionId) continue;
    allActions_.erase(allActions_.begin() + static_cast<std::ptrdiff_t>(i));
    // An entry removed in front of the cursor shifts the shown ones down. With A, B, C and the
    // cursor at 3, removing A leaves 2, so B and C stay visible.
    if (static_cast<int>(i) < currentActionIdx_) --currentActionIdx_;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(netActionLock_);
    auto it = std::find_if(netActions_.begin(), netActions_.end(),
                           [&](const std::unique_ptr<ActionPencil>& a) { return a->id() == actionId; });
    if (it != netActions_.end()) netActions_.erase(it);
  }
  for (std::unique_ptr<ActionPencil>& slot : currentNetAction_) {
    if (slot && slot->id() == actionId) slot.reset();
  }
}

void WBDrawView::revocation() {
  if (!classroom_ || currentActionIdx_ <= 0) return;
  // Lowered first, as the last shown entry lies just before the cursor. The entry itself stays in
  // the history, where refrom can find it.
  --currentActionIdx_;
  if (currentActionIdx_ < static_cast<int>(allActions_.size())) send(NewBackMsg(*allActions_[currentActionIdx_]));
  setNeedsDisplay();
}

void WBDrawView::refrom() {
  if (!classroom_ || currentActionIdx_ < 0 || currentActionIdx_ >= static_cast<int>(allActions_.size())) return;
  const DrawAction& entry = *allActions_[currentActionIdx_];
  ++currentActionIdx_;
  // Passes on the entry and not just its id: a peer erased the stroke when the undo arrived and
  // needs it again in full.
  send(NewFrontMsg(entry));
  setNeedsDisplay();
}

void WBDrawView::clear() {
  // Nothing is wiped here. The full count tells the next tick to call doClear, and asking again
  // during the countdown starts it over.
  if (classroom_) mClearPunishTimeCount_ = kWBClearPunishTicks;
}

void WBDrawView::doClear() {
  // Covers every stage a received stroke can be in, revealing, waiting and shown; one left behind
  // would reappear after the wipe. The two locks are taken one after the other, not nested.
  for (std::unique_ptr<ActionPencil>& slot : currentNetAction_) slot.reset();
  {
    std::lock_guard<std::mutex> lock(netActionLock_);
    netActions_.clear();
  }
  {
    std::lock_guard<std::mutex> lock(delActionLock_);
    delActions_.clear();
  }
  allActions_.clear();
  currentActionIdx_ = 0;
  setNeedsDisplay();
}

size_t WBDrawView::waitingNetActions() const {
  std::lock_guard<std::mutex> lock(netActionLock_);
  return netActions_.size();
}

size_t WBDrawView::waitingDelActions() const {
  std::lock_guard<std::mutex> lock(delActionLock_);
  return delActions_.size();
}

const DrawAction* WBDrawView::revealSlot(int index) const {
  if (index < 0 || index >= kWBRevealSlots) return nullptr;
  return currentNetAction_[index].get();
}

// ---- Received messages and the tick ----

void WBDrawView::addRoomAction(std::unique_ptr<RoomMsg> msg, const std::string& senderUser) {
  if (!msg) return;
  // The user's own strokes are on the board already, so their echo is dropped. Playback uses a
  // sender name of its own, which lets recorded strokes of the same user through.
  if (senderUser == LoginMgr::sharedInstance().getLoginId() || mClearPunishTimeCount_ > 0) return;
  if (msg->getType() == kRoomMsgBack) {
    std::lock_guard<std::mutex> lock(delActionLock_);
    // Only queued here; doRoomAction applies one undo per tick.
    delActions_.push_back(msg->getId());
    return;
  }
  if (msg->getType() == kRoomMsgFront) {
    const std::vector<uint8_t>& frame = static_cast<const Room_Front_Msg&>(*msg).frame();
    // A redo wraps a complete frame. The message inside takes the place of the wrapper and runs
    // through the tests below as if it had just arrived.
    if (frame.size() > RoomMsgHeaderSize()) {
      if (std::unique_ptr<RoomMsg> inner =
              ParseRoomMsg(frame.data() + RoomMsgHeaderSize(), frame.size() - RoomMsgHeaderSize())) {
        msg = std::move(inner);
      }
    }
  }
  if (msg->getType() == kRoomMsgClear) {
    clear();
    return;
  }
  if (msg->getType() == kRoomMsgChangeBkg) {
    Json::Value info(Json::objectValue);
    const auto& path = static_cast<const Room_Change_Bkg_Msg&>(*msg).path();
    if (path) info["backgroundImgUrl"] = *path;
    // Posted under a different name from "Wb_BackgroundImgUrl", which this board answers by
    // sending; using that one would return the background to the peers.
    NotificationUtil::postNotification("Wb_doBackgroundImgUrl", {}, info);
  }
  const DrawAction* action = msg->getAction();
  if (action && action->type() == kDrawActionPencil) {
    // The message keeps its own action, so the queue takes a copy. The type test above is what
    // makes the downcast valid.
    std::unique_ptr<DrawAction> copy = action->clone();
    std::unique_ptr<ActionPencil> pencil(static_cast<ActionPencil*>(copy.release()));
    std::lock_guard<std::mutex> lock(netActionLock_);
    netActions_.push_back(std::move(pencil));
  }
}

void WBDrawView::doRoomAction() {
  if (mClearPunishTimeCount_ > 0) {
    // The wipe falls on the first tick of the countdown, while the count is still full. The later
    // ticks just count down, which keeps out strokes sent before the clear but arriving after it.
    if (mClearPunishTimeCount_ == kWBClearPunishTicks) doClear();
    --mClearPunishTimeCount_;
  }
  bool changed = false;
  std::optional<std::string> delId;
  {
    std::lock_guard<std::mutex> lock(delActionLock_);
    if (!delActions_.empty()) {
      // Taken out under the lock and applied after its release, since delActions takes the other
      // lock.
      delId = delActions_.front();
      delActions_.erase(delActions_.begin());
    }
  }
  if (delId) {
    delActions(*delId);
    changed = true;
  }
  for (std::unique_ptr<ActionPencil>& slot : currentNetAction_) {
    if (!slot) continue;
    if (slot->drawnCount < slot->count()) {
      // Reveals two more points per tick. A stroke of 5 points shows 2, 4 and 5, and on the tick
      // after that moves into the history.
      slot->drawnCount = std::min(slot->drawnCount + 2, slot->count());
    } else {
      addActions(std::move(slot));
      slot.reset();
    }
    changed = true;
  }
  // Runs after the reveal loop, so a slot just emptied is refilled in the same tick and the new
  // stroke starts from no points. The oldest waiting stroke goes first.
  for (std::unique_ptr<ActionPencil>& slot : currentNetAction_) {
    if (slot) continue;
    std::lock_guard<std::mutex> lock(netActionLock_);
    if (netActions_.empty()) break;
    slot = std::move(netActions_.front());
    netActions_.erase(netActions_.begin());
    slot->drawnCount = 0;
    changed = true;
  }
  if (changed) setNeedsDisplay();
}

// ---- Touches ----

void WBDrawView::touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                              const plat::ui::Event&) {
  NotificationUtil::postNotification("WBBEGIN");
  if (!mayDraw() || mClearPunishTimeCount_ > 0 || touches.empty()) return;
  fingerPoint_ = touches.front()->locationInView(this);
  NotificationUtil::postNotification("touchbegan", {}, wbdrawview::pointInfo(fingerPoint_));
  auto pencil = std::make_unique<ActionPencil>();
  pencil->colorIndex = currentColorIdx_;
  pencil->width = currentWidth_;
  pencil->reserved = 0;
  // The canvas size travels with the stroke, so that a peer with another screen can scale it.
  pencil->canvasWidth = static_cast<int16_t>(wbdrawview::gScreenWidth);
  pencil->canvasHeight = static_cast<int16_t>(wbdrawview::gScreenHeight);
  InitActionId(*pencil);
  const int16_t x = wbdrawview::truncatedCoordinate(fingerPoint_.x);
  const int16_t y = wbdrawview::truncatedCoordinate(fingerPoint_.y);
  // The first point is added twice, so that a tap without movement still has a line to draw,
  // rounded by the line cap.
  pencil->addPoint(x, y);
  pencil->addPoint(x, y);
  // A local stroke is shown in full at once, while received ones start at 0 and are revealed by
  // the tick.
  pencil->drawnCount = pencil->count();
  currentAction_ = std::move(pencil);
  setNeedsDisplay();
}

void WBDrawView::touchesMoved(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                              const plat::ui::Event&) {
  if (!mayDraw() || touches.empty()) return;
  fingerPoint_ = touches.front()->locationInView(this);
  NotificationUtil::postNotification("touchmove", {}, wbdrawview::pointInfo(fingerPoint_));
  // A touch refused at its start has no stroke, so its moves are announced but add no points.
  if (currentAction_) {
    currentAction_->addPoint(wbdrawview::truncatedCoordinate(fingerPoint_.x),
                             wbdrawview::truncatedCoordinate(fingerPoint_.y));
    currentAction_->drawnCount = currentAction_->count();
  }
  setNeedsDisplay();
}

void WBDrawView::touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>&, const plat::ui::Event&) {
  NotificationUtil::postNotification("touchend");
  if (!mayDraw() || !currentAction_) return;
  // Built before addActions takes the stroke, as the pointer is empty afterwards.
  std::unique_ptr<RoomMsg> msg = NewPencilMsg(*currentAction_);
  addActions(std::move(currentAction_));
  send(std::move(msg));
  currentAction_.reset();
  plat::ConsoleLog::log("touches end");
}

void WBDrawView::touchesCancelled(const std::vector<std::shared_ptr<plat::ui::Touch>>&, const plat::ui::Event&) {
  plat::ConsoleLog::log("touches Canelled");
}

// ---- Rendering ----

void WBDrawView::drawRect(plat::ui::GraphicsContext& context, const plat::ui::Rect&) {
  // The board draws into a layer of its own, so that the eraser's
  // transparent colour (copied, not blended) clears only the board's
  // strokes and lets the background view show through.
  context.saveState();
  context.beginTransparencyLayer();
  context.setBlendMode(plat::ui::BlendMode::Copy);
  context.setLineWidth(10);
  context.setLineCap(plat::ui::LineCap::Round);
  context.setLineJoin(plat::ui::LineJoin::Round);
  // Entries from the cursor on are undone and stay hidden; the bounds keep the loop valid for a
  // negative cursor or one past the end.
  const size_t shown = std::min(allActions_.size(), static_cast<size_t>(std::max(currentActionIdx_, 0)));
  for (size_t i = 0; i < shown; ++i) doDrawAction(*allActions_[i], context);
  // Drawn after the history, with the local stroke last. The order counts, because an eraser
  // stroke clears what was drawn before it.
  for (const std::unique_ptr<ActionPencil>& slot : currentNetAction_) {
    if (slot) doDrawAction(*slot, context);
  }
  if (currentAction_) doDrawAction(*currentAction_, context);
  context.endTransparencyLayer(1);
  context.restoreState();
}

void WBDrawView::doDrawAction(DrawAction& action, plat::ui::GraphicsContext& context) const {
  if (action.type() != kDrawActionPencil) return;
  doPencil(static_cast<ActionPencil&>(action), context);
}

void WBDrawView::doPencil(ActionPencil& pencil, plat::ui::GraphicsContext& context) const {
  const std::vector<WBPoint>& points = pencil.points();
  if (points.empty()) return;
  // Limits the count to the points that exist, as the loop below indexes by it. With 0 or 1 there
  // is no line segment yet.
  const int32_t n = std::max(0, std::min(pencil.drawnCount, pencil.count()));
  pencil.drawnCount = n;
  // Maps from the writer's canvas to this screen. A stroke made at this screen's size comes out
  // unchanged.
  auto at = [&](const WBPoint& p) {
    return plat::ui::Point{
        static_cast<double>(wbdrawview::scaled(p.x, wbdrawview::gScreenWidth, pencil.canvasWidth)),
        static_cast<double>(wbdrawview::scaled(p.y, wbdrawview::gScreenHeight, pencil.canvasHeight))};
  };
  context.beginPath();
  context.moveTo(at(points[0]));
  for (int32_t i = 1; i < n; ++i) context.lineTo(at(points[static_cast<size_t>(i)]));
  // The colour index may come from a peer, so one outside the table falls back to a fixed entry,
  // and to black if that gives no colour either.
  std::optional<plat::ui::Color> color = WBColorForIndex(pencil.colorIndex);
  if (!color) color = WBColorForIndex(wbdrawview::kFallbackColorIndex);
  context.setStrokeColor(color.value_or(plat::ui::Color::blackColor()));
  context.setLineWidth(pencil.width);
  context.strokePath();
}
