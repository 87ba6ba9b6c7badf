// WBDrawView: the transparent view on which a whiteboard is drawn and
// shown. A user who may draw (master set) turns touches into strokes;
// the board keeps its history with an undo cursor and sends every change
// through its class room. Received strokes are revealed two points per
// 0.05 s tick in five slots, received undo ids are applied one per tick,
// a clear empties the board and ignores touches and frames for ten ticks,
// a received background is passed on by notification. The tools reach it
// only through notifications of the default centre. Main thread; the two
// locks guard the queues that receiving fills and the tick empties.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/whiteboard/WBRoomActionReceiver.h"
#include "platform/MainLoop.h"
#include "platform/ui/View.h"

class ActionPencil;
class DrawAction;
class WBClassRoom;
namespace plat {
struct Notification;
}

inline constexpr int kWBRevealSlots = 5;
inline constexpr int kWBClearPunishTicks = 10;
inline constexpr double kWBTickSeconds = 0.05;

class WBDrawView : public plat::ui::View, public WBRoomActionReceiver {
 public:
  // The view with its class room (a new one when none is given), ticking
  // and observing, and the current whiteboard view.
  static std::shared_ptr<WBDrawView> create(const plat::ui::Rect& frame);
  static std::shared_ptr<WBDrawView> create(const plat::ui::Rect& frame, std::unique_ptr<WBClassRoom> classroom);
  explicit WBDrawView(const plat::ui::Rect& frame);
  ~WBDrawView() override;

  // The main screen's size in whole points, recorded when a drawing view
  // is created; strokes drawn here carry it as their canvas.
  static int screenWidth();
  static int screenHeight();

  void classBegin(const std::string& gid, const std::string& userid, const std::string& master);
  void close();

  void addRoomAction(std::unique_ptr<RoomMsg> msg, const std::string& senderUser) override;
  void doRoomAction();
  void revocation();
  void refrom();
  void clear();
  void doClear();
  void addActions(std::unique_ptr<DrawAction> action);
  void delActions(const std::string& actionId);

  void drawRect(plat::ui::GraphicsContext& context, const plat::ui::Rect& rect) override;
  void doDrawAction(DrawAction& action, plat::ui::GraphicsContext& context) const;
  void doPencil(ActionPencil& pencil, plat::ui::GraphicsContext& context) const;

  void touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;
  void touchesMoved(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;
  void touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;
  void touchesCancelled(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                        const plat::ui::Event& event) override;

  const std::string& gid() const { return gid_; }
  const std::string& peerid() const { return peerid_; }
  const std::string& master() const { return master_; }
  void setMaster(const std::string& master) { master_ = master; }
  WBClassRoom* classroom() const { return classroom_.get(); }

  // What the board holds, for the screen and for tests.
  const std::vector<std::unique_ptr<DrawAction>>& allActions() const { return allActions_; }
  int currentActionIdx() const { return currentActionIdx_; }
  size_t waitingNetActions() const;
  size_t waitingDelActions() const;
  const DrawAction* revealSlot(int index) const;
  const ActionPencil* currentAction() const { return currentAction_.get(); }
  int currentColorIdx() const { return currentColorIdx_; }
  int currentWidth() const { return currentWidth_; }
  int clearPunishTimeCount() const { return mClearPunishTimeCount_; }
  bool isTicking() const { return mTimer_.isValid(); }

 private:
  void observe();
  void onOperationColorSel(const plat::Notification& n);
  void onOperationPencilWidth(const plat::Notification& n);
  void onOperationClear();
  void onOperationChangeBkgImg(const plat::Notification& n);
  bool mayDraw() const { return classroom_ && !master_.empty(); }
  void send(std::unique_ptr<RoomMsg> msg);

  plat::Timer mTimer_;
  int mClearPunishTimeCount_ = 0;
  std::vector<std::unique_ptr<DrawAction>> allActions_;
  int currentActionIdx_ = 0;
  std::vector<std::unique_ptr<ActionPencil>> netActions_;
  mutable std::mutex netActionLock_;
  std::array<std::unique_ptr<ActionPencil>, kWBRevealSlots> currentNetAction_;
  std::vector<std::string> delActions_;
  mutable std::mutex delActionLock_;
  std::unique_ptr<ActionPencil> currentAction_;
  int currentColorIdx_ = 0;
  int currentWidth_ = 8;
  plat::ui::Point fingerPoint_;
  std::unique_ptr<WBClassRoom> classroom_;
  std::string gid_;
  std::string peerid_;
  std::string master_;
  bool observing_ = false;
};
