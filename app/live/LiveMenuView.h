// LiveMenuView: the teacher's menu at the bottom right of the broadcast
// room, built from the interface file "LiveMenuView": a whiteboard button
// (tag 1002), a private-letter button (tag 1005) that shakes when a
// one-to-one chat message arrives, at most once in 3 s, and a clear-screen
// switch (tag 1006). The whiteboard button rests 1.5 s after a tap, the
// switch 0.5 s. Owned by its superview; the blocks hold the room weakly.
// Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/live/LiveLetterShake.h"
#include "app/live/LiveViewBox.h"
#include "platform/ui/InterfaceFile.h"

namespace plat {
struct Notification;
}
namespace plat::ui {
class Button;
}
class ZELMessage;

class LiveMenuView : public LiveViewBox, public plat::ui::InterfaceFileObject {
 public:
  static constexpr const char* kInterfaceFile = "LiveMenuView";
  static constexpr int kTagSketchpad = 1002;
  static constexpr int kTagPrivateLetter = 1005;
  static constexpr int kTagClose = 1006;
  static constexpr double kWidth = 90;
  static constexpr double kHeight = 207;
  static constexpr float kSketchpadRestSeconds = 1.5f;
  static constexpr float kCloseRestSeconds = 0.5f;
  static constexpr int32_t kShakeGapSeconds = LiveLetterShake::kGapSeconds;
  static constexpr const char* kShakeKey = LiveLetterShake::kAnimationKey;

  using Block = std::function<void()>;
  using CloseBlock = std::function<void(plat::ui::Button& button)>;

  explicit LiveMenuView(const plat::ui::Rect& frame = plat::ui::Rect());
  ~LiveMenuView() override;

  static void registerInterfaceFile();
  // The menu from its interface file.
  static std::shared_ptr<LiveMenuView> loadFromInterfaceFile();

  void awakeFromNib() override;
  void showWithSketchpad(Block sketchpad, Block privateLetter, CloseBlock close);
  void handleRecMsg(const plat::Notification& notification);
  void handlerMsg(const ZELMessage& message);
  void btnSketchpadClick(plat::ui::Button& button);
  void btnPrivateLetterClick(plat::ui::Button& button);
  void btnCloseClick(plat::ui::Button& button);
  void toggleAnima(bool hide);
  void cancleView();
  bool viewEnabled() const;

  std::shared_ptr<plat::ui::Button> btnSketchpad() const { return btnSketchpad_; }
  std::shared_ptr<plat::ui::Button> btnPrivateLetter() const { return btnPrivateLetter_; }
  std::shared_ptr<plat::ui::Button> btnClose() const { return btnClose_; }
  int32_t lastShakeTime() const { return letterShake_.lastShakeTime(); }

 private:

  std::shared_ptr<plat::ui::Button> btnSketchpad_;
  std::shared_ptr<plat::ui::Button> btnPrivateLetter_;
  std::shared_ptr<plat::ui::Button> btnClose_;
  Block bSketchpad_;
  Block bPrivateLetter_;
  CloseBlock bClose_;
  LiveLetterShake letterShake_;
  bool hooked_ = false;
};
