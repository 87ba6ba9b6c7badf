// BQLiveListCell: a row of the live-course lists: the teacher's round
// avatar over a thin line on the left, the title, teacher, length and
// start time, the course picture and on it the action button with the
// price above it. The button's title and colour follow whose course it is
// and its live status (start, re-enter, book, booked, live, playback); it
// hands the course to the delegate. The avatar of another teacher calls
// `headViewBlock` with his uid. Owned by its table; main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/TableViewCell.h"

class LiveModel;

namespace plat::ui {
class Button;
class ImageView;
class Label;
}  // namespace plat::ui

class BQLiveListCellDelegate {
 public:
  virtual ~BQLiveListCellDelegate() = default;
  virtual void btnClick(const std::shared_ptr<LiveModel>& model) { (void)model; }
};

class BQLiveListCell : public plat::ui::TableViewCell {
 public:
  static constexpr double kLeftWidth = 56;
  static constexpr double kButtonWidth = 57;
  static constexpr double kButtonHeight = 20;
  static constexpr const char* kFreeText = "免费";
  static constexpr const char* kPlaybackTitle = "回放";

  BQLiveListCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier);
  // The row height: 250 points on a 375-point-wide screen, in proportion.
  static double rowHeight();
  // "免费" for 0, else the charge in coins with two decimals and the coin
  // word (the charge is in hundredths of a coin).
  static std::string priceText(double courseCharge);

  void setContent(const std::shared_ptr<LiveModel>& model);
  void bubblePressed();
  void play();

  void setDelegate(std::weak_ptr<BQLiveListCellDelegate> delegate) { delegate_ = std::move(delegate); }
  void setSelectBlock(std::function<void()> block) { selectBlock_ = std::move(block); }
  void setHeadViewBlock(std::function<void(const std::string& uid)> block) { headViewBlock_ = std::move(block); }
  const std::shared_ptr<LiveModel>& mymodel() const { return mymodel_; }

  const std::shared_ptr<plat::ui::ImageView>& headView() const { return headView_; }
  const std::shared_ptr<plat::ui::Label>& title() const { return title_; }
  const std::shared_ptr<plat::ui::Label>& detail() const { return detail_; }
  const std::shared_ptr<plat::ui::Label>& duration() const { return duration_; }
  const std::shared_ptr<plat::ui::Label>& time() const { return time_; }
  const std::shared_ptr<plat::ui::ImageView>& mianView() const { return mianView_; }
  const std::shared_ptr<plat::ui::View>& rowView() const { return rowView_; }
  const std::shared_ptr<plat::ui::Button>& backPlay() const { return backPlay_; }
  const std::shared_ptr<plat::ui::Label>& price() const { return price_; }

 private:
  void paintButton(const std::string& title, const plat::ui::Color& colour, bool enabled);

  std::weak_ptr<BQLiveListCellDelegate> delegate_;
  std::function<void()> selectBlock_;
  std::function<void(const std::string&)> headViewBlock_;
  std::shared_ptr<LiveModel> mymodel_;
  std::shared_ptr<plat::ui::ImageView> headView_;
  std::shared_ptr<plat::ui::Label> title_;
  std::shared_ptr<plat::ui::Label> detail_;
  std::shared_ptr<plat::ui::Label> duration_;
  std::shared_ptr<plat::ui::Label> time_;
  std::shared_ptr<plat::ui::ImageView> mianView_;
  std::shared_ptr<plat::ui::View> rowView_;
  std::shared_ptr<plat::ui::Button> backPlay_;
  std::shared_ptr<plat::ui::Label> price_;
};
