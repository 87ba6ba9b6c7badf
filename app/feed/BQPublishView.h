// BQPublishView: the entry overlay of the home screens' publish button: a
// dimmed layer over the key window with the row of entries ("Live",
// "Moments") and its own close mark in the button's place. The opener acts
// on the choice: the `back` block hears the entry's index, then the
// overlay closes. A touch outside the entries closes it; the opener's
// button (`btn`) hides while it shows. Held by std::shared_ptr; main
// thread.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace plat::ui {
class Button;
class ImageView;
}  // namespace plat::ui

// The entries' indices.
inline constexpr int kPublishChoiceLive = 0;
inline constexpr int kPublishChoiceMoments = 1;

class BQPublishView : public plat::ui::View {
 public:
  using BackBlock = std::function<void(int index)>;

  BQPublishView();

  std::shared_ptr<plat::ui::Button> btn() const { return btn_.lock(); }
  void setBtn(const std::shared_ptr<plat::ui::Button>& button) { btn_ = button; }
  bool isTeacher() const { return isTeacher_; }
  void setIsTeacher(bool on) { isTeacher_ = on; }
  void setBack(BackBlock back) { back_ = std::move(back); }

  // Over the key window, the row growing out of the close mark.
  void show();
  // Shows the opener's button again and goes, the row shrinking into the
  // mark.
  void close();
  // An entry tapped: `back` with its index, then close.
  void actionBtn(int tag);
  // The user's choice as the entries' buttons make it; nothing while the
  // overlay is not shown.
  void choose(int index);
  bool isShowing() const { return showing_; }

  const std::vector<std::shared_ptr<plat::ui::Button>>& entries() const { return entries_; }
  const std::shared_ptr<plat::ui::View>& bgView() const { return bgView_; }
  const std::shared_ptr<plat::ui::ImageView>& imageView() const { return imageView_; }
  plat::ui::Point restingCenter() const { return center_; }

  void touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches, const plat::ui::Event& event) override;

 private:
  void build();

  std::weak_ptr<plat::ui::Button> btn_;
  bool isTeacher_ = false;
  bool showing_ = false;
  bool built_ = false;
  BackBlock back_;
  std::shared_ptr<plat::ui::ImageView> imageView_;
  std::shared_ptr<plat::ui::View> bgView_;
  std::vector<std::shared_ptr<plat::ui::Button>> entries_;
  plat::ui::Point center_;
};
