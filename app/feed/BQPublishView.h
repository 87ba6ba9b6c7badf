// BQPublishView: the publish chooser over the whole screen, started from a
// button: 0 a live course, 1 a post. The chooser's panel comes with the
// feed's screens; until then it keeps what it is given, `show` marks it
// shown, and the user's choice (`choose`, played by the host or a test)
// hands the index to the `back` block and closes it. Main thread.
#pragma once

#include <functional>
#include <memory>

namespace plat::ui {
class Button;
}

// The chooser's indices.
inline constexpr int kPublishChoiceLive = 0;
inline constexpr int kPublishChoiceMoments = 1;

class BQPublishView {
 public:
  using BackBlock = std::function<void(int index)>;

  std::shared_ptr<plat::ui::Button> btn() const { return btn_.lock(); }
  void setBtn(const std::shared_ptr<plat::ui::Button>& button) { btn_ = button; }
  bool isTeacher() const { return isTeacher_; }
  void setIsTeacher(bool on) { isTeacher_ = on; }
  void setBack(BackBlock back) { back_ = std::move(back); }
  void show() { showing_ = true; }
  bool isShowing() const { return showing_; }
  // The user's choice: the chooser closes, then the block hears the index.
  // Nothing while it is not shown.
  void choose(int index) {
    if (!showing_) return;
    showing_ = false;
    if (back_) back_(index);
  }

 private:
  std::weak_ptr<plat::ui::Button> btn_;
  bool isTeacher_ = false;
  bool showing_ = false;
  BackBlock back_;
};
