// BQDynamicDetailTopCell: the first row of a post's page: a grey panel
// saying how many people rewarded the post ("58 rewarded") over a grid of
// the avatars of up to 21 of them, seven to a row. The panel is hidden
// while the list is empty. Its height for a list comes from one sizing
// cell kept for the whole run. Owned by the page's table; main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/ui/BaseCell.h"

class BQHeadView;

namespace plat::ui {
class Label;
class View;
}  // namespace plat::ui

class BQDynamicDetailTopCell : public BaseTableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "BQDynamicDetailTopCell";
  // The grid: seven 30-point columns 36 points apart, at most three rows.
  static constexpr int kColumns = 7;
  static constexpr int kMostRows = 3;
  static constexpr double kAvatarSide = 30;
  static constexpr double kAvatarPitch = 36;
  static constexpr double kGridWidth = 246;
  static constexpr double kTitleHeight = 25;
  static constexpr double kPanelBottom = 12;

  explicit BQDynamicDetailTopCell(plat::ui::TableViewCellStyle style = plat::ui::TableViewCellStyle::Default,
                                  std::string reuseIdentifier = kReuseIdentifier);

  // Fills the panel with the users of `list` (their ids) under the title
  // of `count` (the post's reward count, which may differ from the list's
  // length); an empty list hides the panel and changes nothing else.
  void userList(const Json::Value& list, int64_t count);
  // The row's height for a list of users, from this cell's title.
  double getHWithUserList(const Json::Value& list) const;
  // The same on the sizing cell.
  static double heightWithUserList(const Json::Value& list);

  const std::shared_ptr<plat::ui::View>& bgView() const { return bgView_; }
  const std::shared_ptr<plat::ui::Label>& title() const { return title_; }
  const std::shared_ptr<plat::ui::View>& imageBgView() const { return imageBgView_; }
  const std::shared_ptr<plat::ui::View>& line() const { return line_; }
  // The avatars shown, in list order.
  std::vector<std::shared_ptr<BQHeadView>> avatars() const;

 private:
  void initViews();

  std::shared_ptr<plat::ui::View> bgView_;
  std::shared_ptr<plat::ui::Label> title_;
  std::shared_ptr<plat::ui::View> imageBgView_;
  std::shared_ptr<plat::ui::View> line_;
};
