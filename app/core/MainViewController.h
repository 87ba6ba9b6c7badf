// MainViewController: a plain developer screen of grey buttons at fixed
// places that opens other screens (a user page, an album, the live-class
// entry, the teacher application, the registration) and fires single
// requests by hand (a balance top-up, four multipart uploads, a sign-out).
// No screen of the application presents it. Its texts are fixed. Main
// thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/core/BaseViewController.h"
#include "platform/NotificationCenter.h"

namespace plat::ui {
class Button;
class Control;
class TextField;
}  // namespace plat::ui

class MainViewController : public BaseViewController {
 public:
  static constexpr int kUploadTag = 1000;
  static constexpr int kTopUpTag = 10026;
  static constexpr int kProfileTag = 10018;
  static constexpr int kPaypalTag = 2000;
  static constexpr int kLiveTag = 1002;
  static constexpr int kAlbumTag = 1005;
  static constexpr int kTagEditTag = 1006;
  static constexpr int kRequestTag = 1000;
  // The pictures of the upload test, each post carrying them all.
  static constexpr int kUploadPosts = 4;
  static constexpr int kUploadParts = 4;

  ~MainViewController() override;

  bool needTabBar() override { return true; }
  void viewDidLoad() override;
  // Does nothing.
  void viewDidAppear(bool animated) override;

  void btnClick(plat::ui::Control& sender);
  void viewProfile(plat::ui::Control& sender);
  void albumTest(plat::ui::Control& sender);
  void registerClick2(plat::ui::Control& sender);
  void followClick(plat::ui::Control& sender);
  void tagEditTest(plat::ui::Control& sender);
  void logout();
  void loadHttpData();
  void registerClick(plat::ui::Control& sender);
  void testUpload();

 private:
  using Action = std::function<void(MainViewController& self, plat::ui::Control& sender)>;
  std::shared_ptr<plat::ui::Button> addButton(const std::string& title, int tag, double x, double y,
                                              double width, double height, Action action);
  void stopWatchingSignOut();

  std::shared_ptr<plat::ui::TextField> textField_;
  plat::ObserverToken signOutRefusedToken_;
};
