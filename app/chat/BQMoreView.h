// BQMoreView: the panel the chat input bar raises under its row, with big
// icon buttons for the camera, the photo library and, for a group's owner,
// publishing a live class, spread with equal gaps. A tap goes to the
// delegate (the input bar). Owned by the input bar; main thread.
#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace plat::ui {
class Button;
}

inline constexpr double kMoreViewHeight = 130;
// The buttons' tags.
inline constexpr int kMorePhotoTag = 1;
inline constexpr int kMoreCameraTag = 2;
inline constexpr int kMoreLiveTag = 3;

class BQMoreViewDelegate {
 public:
  virtual ~BQMoreViewDelegate() = default;
  virtual void moreViewPhotoAction() {}
  virtual void moreViewCameraAction() {}
  virtual void moreViewFileAction() {}
};

class BQMoreView : public plat::ui::View {
 public:
  static std::shared_ptr<BQMoreView> initWithFrame(const plat::ui::Rect& frame);
  explicit BQMoreView(const plat::ui::Rect& frame);

  void setDelegate(std::weak_ptr<BQMoreViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // Adds the publish-live button (once) and lays the buttons out again.
  void showLive();
  // Places the buttons in the order they were added.
  void sizeAtuo();

  const std::shared_ptr<plat::ui::View>& btnView() const { return btnView_; }
  std::shared_ptr<plat::ui::Button> cameraBtn();
  std::shared_ptr<plat::ui::Button> photoBtn();
  std::shared_ptr<plat::ui::Button> fileBtn();
  void btnAction(int tag);

 private:
  std::shared_ptr<plat::ui::Button> makeButton(int tag, const char* image, const char* key);

  std::weak_ptr<BQMoreViewDelegate> delegate_;
  std::shared_ptr<plat::ui::View> btnView_;
  std::shared_ptr<plat::ui::Button> cameraBtn_;
  std::shared_ptr<plat::ui::Button> photoBtn_;
  std::shared_ptr<plat::ui::Button> fileBtn_;
};
