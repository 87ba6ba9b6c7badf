// HeadView: the foldable header of a friend-list section: a full-width
// button with the section's name (and an optional icon), the member count
// on the right, the "skip" arrow turned a quarter for an unfolded section
// and a thin bottom line. A tap folds or unfolds the group and tells the
// delegate. The platform's tables keep no header pool, so every call of
// headViewWithTableView makes a new header. Owned by its table; main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

class FriendGroup;
namespace plat::ui {
class Button;
class ImageView;
class Label;
class TableView;
}  // namespace plat::ui

class HeadViewDelegate {
 public:
  virtual ~HeadViewDelegate() = default;
  virtual void clickHeadView() {}
};

class HeadView : public plat::ui::View {
 public:
  static constexpr const char* kReuseIdentifier = "header";

  HeadView(std::string reuseIdentifier, const std::string& headIcon);

  static std::shared_ptr<HeadView> headViewWithTableView(plat::ui::TableView& tableView);
  static std::shared_ptr<HeadView> headViewWithTableView(plat::ui::TableView& tableView, const std::string& headIcon);

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  const std::shared_ptr<FriendGroup>& friendGroup() const { return friendGroup_; }
  void setFriendGroup(std::shared_ptr<FriendGroup> group);
  void setDelegate(std::weak_ptr<HeadViewDelegate> d) { delegate_ = std::move(d); }

  void headBtnClick();

  std::shared_ptr<plat::ui::Button> bgButton() const { return bgButton_; }
  std::shared_ptr<plat::ui::Label> numLabel() const { return numLabel_; }
  std::shared_ptr<plat::ui::ImageView> arrowImage() const { return arrowImage_; }
  std::shared_ptr<plat::ui::View> line() const { return line_; }

  void didMoveToSuperview() override;
  void layoutSubviews() override;

 private:
  std::string reuseIdentifier_;
  std::shared_ptr<FriendGroup> friendGroup_;
  std::weak_ptr<HeadViewDelegate> delegate_;
  std::shared_ptr<plat::ui::Button> bgButton_;
  std::shared_ptr<plat::ui::Label> numLabel_;
  std::shared_ptr<plat::ui::ImageView> arrowImage_;
  std::shared_ptr<plat::ui::View> line_;
};
