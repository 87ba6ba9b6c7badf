// LiveWatchRoomRightMenu: the bottom sheet of the video players, built from
// the interface file "LiveWatchRoomRightMenu": a white 160-point sheet
// (corner radius 5) along the bottom of the screen with a share and a
// report button, in a window of its own at the alert level over a black
// backdrop at alpha 0.4. show() keeps the course and fades the sheet in
// over 0.2 s; a touch-up on the backdrop closes the menu (cancle), a touch
// on the sheet outside its buttons does not. Share only shows the toast
// "share"; report closes the menu and opens the watch-report list
// ("LiveWatchReportList") for the course.
// Closing fades the sheet out over 0.2 s, gives the key window back to the
// application's main window and lets the menu's window go. The window
// holds the menu while it is open; main thread.
#pragma once

#include <memory>

#include "app/core/BaseView.h"
#include "platform/ui/InterfaceFile.h"

class LiveModel;
namespace plat::ui {
class Button;
class Control;
class Window;
}  // namespace plat::ui

// What the watch-report list of the interface file "LiveWatchReportList"
// answers: shown for the course.
class LiveWatchReportListShow {
 public:
  virtual ~LiveWatchReportListShow() = default;
  virtual void show(const std::shared_ptr<LiveModel>& model) = 0;
};

class LiveWatchRoomRightMenu : public BaseView, public plat::ui::InterfaceFileObject {
 public:
  static constexpr const char* kInterfaceFile = "LiveWatchRoomRightMenu";
  static constexpr const char* kReportListFile = "LiveWatchReportList";
  static constexpr double kFadeSeconds = 0.2;
  static constexpr double kFadeInSeconds = kFadeSeconds;
  static constexpr double kSheetHeight = 160;
  static constexpr double kBackdropAlpha = 0.4;
  static constexpr int kTagShare = 1;
  static constexpr int kTagReport = 2;

  using BaseView::BaseView;
  ~LiveWatchRoomRightMenu() override;
  // Registers the interface file once.
  static void registerInterfaceFile();

  // Shapes the sheet and opens the menu's window over everything.
  void awakeFromNib() override;
  void show(const std::shared_ptr<LiveModel>& model);
  void cancle();
  // The application's main window becomes key again after a sheet of its
  // own window (`own`) closed.
  static void giveBackKeyWindow(const plat::ui::Window* own);
  // Shapes `sheet` as a white bottom sheet `height` high with rounded
  // corners, and makes the clear window at the alert level and the dimmed
  // full-screen backdrop it opens in.
  static void dressSheet(plat::ui::View& sheet, double height, std::shared_ptr<plat::ui::Window>* window,
                         std::shared_ptr<plat::ui::Control>* backdrop);
  void shareClick();
  void reportClick();

  const std::shared_ptr<LiveModel>& model() const { return livemodel_; }
  const std::shared_ptr<plat::ui::Window>& mOriginalWindow() const { return mOriginalWindow_; }
  const std::shared_ptr<plat::ui::Control>& mBackgroundView() const { return mBackgroundView_; }

 private:
  std::shared_ptr<plat::ui::Control> mBackgroundView_;
  std::shared_ptr<plat::ui::Window> mOriginalWindow_;
  std::shared_ptr<LiveModel> livemodel_;
  bool closing_ = false;
};
