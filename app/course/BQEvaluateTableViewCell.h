// BQEvaluateTableViewCell: one row of the evaluation list: the evaluator's
// round avatar, name (its width fitted between the avatar and the stars)
// and teacher badges from the user cache, five stars for the rating, the
// labels as "#a #b " and the relative time. Views come from the interface
// file "BQEvaluateTableViewCell", registered here; an evaluator missing
// from the cache leaves the avatar, name and badges as the reused cell
// showed them. Owned by its table; main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableViewCell.h"

namespace plat::ui {
class Button;
class ImageView;
class Label;
}  // namespace plat::ui

class BQEvaluateTableViewCell : public plat::ui::TableViewCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "BQEvaluateTableViewCell";
  static constexpr const char* kReuseIdentifier = "tableCell";
  static constexpr const char* kPlaceholderImage = "default_head.jpg";
  static constexpr const char* kEmptyStar = "evaluate4.png";
  static constexpr const char* kHalfStar = "evaluate5.png";
  static constexpr const char* kFullStar = "evaluate6.png";
  static constexpr double kHeight = 70;

  using plat::ui::TableViewCell::TableViewCell;
  ~BQEvaluateTableViewCell() override;

  static void registerInterfaceFile();

  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void awakeFromNib() override;
  void layoutSubviews() override;

  // Fills the row from an evaluation item.
  void updateWithDic(const Json::Value& item);
  // A number or a numeric text.
  void setStar(const Json::Value& star);

  std::shared_ptr<plat::ui::ImageView> avatar() const { return avatar_.lock(); }
  std::shared_ptr<plat::ui::Label> name() const { return name_.lock(); }
  std::shared_ptr<plat::ui::Label> tagsLab() const { return tagsLab_.lock(); }
  std::shared_ptr<plat::ui::Label> time() const { return time_.lock(); }
  std::shared_ptr<plat::ui::View> bottomLine() const { return bottomLine_.lock(); }
  std::shared_ptr<plat::ui::View> starView() const { return starView_.lock(); }
  std::shared_ptr<plat::ui::ImageView> vipIcon() const { return vipIcon_.lock(); }
  std::shared_ptr<plat::ui::ImageView> crownIcon() const { return crownIcon_.lock(); }
  const std::vector<std::shared_ptr<plat::ui::Button>>& starList() const { return starList_; }
  // The width the name is given (the layout's constraint).
  double nameWidth() const { return nameWidth_; }
  double bottomLineHeight() const { return bottomLineHeight_; }

 private:
  std::weak_ptr<plat::ui::ImageView> avatar_;
  std::weak_ptr<plat::ui::Label> name_;
  std::weak_ptr<plat::ui::Label> tagsLab_;
  std::weak_ptr<plat::ui::Label> time_;
  std::weak_ptr<plat::ui::View> bottomLine_;
  std::weak_ptr<plat::ui::View> starView_;
  std::weak_ptr<plat::ui::ImageView> vipIcon_;
  std::weak_ptr<plat::ui::ImageView> crownIcon_;
  std::vector<std::shared_ptr<plat::ui::Button>> starList_;
  double nameWidth_ = 0;
  double bottomLineHeight_ = 1;
};
