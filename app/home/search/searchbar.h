// searchbar: a 44-point white bar that looks like a search field (grey
// rounded field, magnifier, a placeholder that follows the language) but
// acts as one button over its whole width: a touch sends searchbtn to the
// delegate the bar had when it was built, or, built without one, up the
// responder chain to the first searchbarelegate. Owned by its superview;
// main thread.
#pragma once

#include <memory>

#include "app/core/BaseView.h"

namespace plat::ui {
class Button;
class ImageView;
class TextField;
}  // namespace plat::ui

class searchbarelegate {
 public:
  virtual ~searchbarelegate() = default;
  // The bar was tapped; `sender` is its button.
  virtual void searchbtn(plat::ui::Button& sender) = 0;
};

class searchbar : public BaseView {
 public:
  static constexpr double kHeight = 44;
  static constexpr const char* kPlaceholderFormat = "        %@";
  static constexpr const char* kPlaceholderKey = "search user";

  searchbar();
  // Lays the bar out; its button's target is the delegate set by now.
  void initsearchbar();
  void updateViewForLanguage() override;

  std::shared_ptr<searchbarelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<searchbarelegate> d) { delegate_ = std::move(d); }
  const std::shared_ptr<plat::ui::TextField>& textfiled() const { return textfiled_; }
  const std::shared_ptr<plat::ui::ImageView>& magnifier() const { return magnifier_; }
  const std::shared_ptr<plat::ui::Button>& button() const { return button_; }

 private:
  std::weak_ptr<searchbarelegate> delegate_;
  std::shared_ptr<plat::ui::TextField> textfiled_;
  std::shared_ptr<plat::ui::ImageView> magnifier_;
  std::shared_ptr<plat::ui::Button> button_;
};
