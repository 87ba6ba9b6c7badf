// MyNewLiveTableViewCell: a row of the live-class record list: the date
// pill, the course picture, the title (a title over two lines pushes the
// struck price down: `lab3Bottom`), the "live" badge, the price, length and
// teacher's name, the struck-out original price when it was higher, the
// courseware button and, for a record that still owes money, the unpaid
// amount with the pay button and its arrow. Pay (button or bottom strip)
// and courseware taps go to the blocks the list sets; the evaluation
// action reserves a live course not begun and, in a one-to-one list, opens
// the lesson's evaluation. Views come from the interface file
// "MyNewLiveTableViewCell", registered here. Owned by its table; main
// thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableViewCell.h"

class CourseModel;
class OneToOneCourseTableView;
namespace plat::ui {
class Button;
class Control;
class ImageView;
class Label;
}  // namespace plat::ui

class MyNewLiveTableViewCell : public plat::ui::TableViewCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "MyNewLiveTableViewCell";
  static constexpr const char* kReuseIdentifier = "tableCell";
  static constexpr double kHeight = 184;
  static constexpr double kTitleFontSize = 13;
  static constexpr double kTitleMargin = 138;
  static constexpr double kOneLineTitleHeight = 47;
  // The height the title may take beside the badge.
  static constexpr double kTitleRoom = 50;

  using plat::ui::TableViewCell::TableViewCell;
  ~MyNewLiveTableViewCell() override;

  static void registerInterfaceFile();

  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void awakeFromNib() override;

  void update(const std::shared_ptr<CourseModel>& model);
  void setLeftTime(double milliseconds);
  void clickPayBtn();
  void noteBtnClick(plat::ui::Control& sender);
  void evaluateBtnClick(plat::ui::Control& sender);
  void updateCheckBoxImage();

  void setSelected(bool selected, bool animated) override;
  void setHighlighted(bool highlighted, bool animated) override;
  void touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;

  std::function<void()> option;
  std::function<void()> noteBtnClickCallback;

  const std::shared_ptr<CourseModel>& cellModel() const { return cellModel_; }
  std::shared_ptr<OneToOneCourseTableView> tableView() const { return tableView_.lock(); }
  void setTableView(const std::shared_ptr<OneToOneCourseTableView>& list) { tableView_ = list; }

  std::shared_ptr<plat::ui::View> topLine() const { return topLine_.lock(); }
  std::shared_ptr<plat::ui::View> bottomView() const { return bottomView_.lock(); }
  std::shared_ptr<plat::ui::View> avatarView() const { return avatarView_.lock(); }
  std::shared_ptr<plat::ui::View> view4() const { return view4_.lock(); }
  std::shared_ptr<plat::ui::Button> dateBtn() const { return dateBtn_.lock(); }
  std::shared_ptr<plat::ui::ImageView> avatar() const { return avatar_.lock(); }
  std::shared_ptr<plat::ui::ImageView> arrowView() const { return arrowView_.lock(); }
  std::shared_ptr<plat::ui::Label> lab1() const { return lab1_.lock(); }
  std::shared_ptr<plat::ui::Label> lab3() const { return lab3_.lock(); }
  std::shared_ptr<plat::ui::Label> needPayLabel() const { return needPayLabel_.lock(); }
  std::shared_ptr<plat::ui::Label> priceLabel() const { return priceLabel_.lock(); }
  std::shared_ptr<plat::ui::Label> durationLabel() const { return durationLabel_.lock(); }
  std::shared_ptr<plat::ui::Label> nicknameLabel() const { return nicknameLabel_.lock(); }
  // The badge the cell made in place of the layout's own.
  std::shared_ptr<plat::ui::Button> btn1() const { return btn1_; }
  std::shared_ptr<plat::ui::Button> payBtn() const { return payBtn_.lock(); }
  std::shared_ptr<plat::ui::Button> noteBtn() const { return noteBtn_.lock(); }
  double topLineHeight() const { return topLineHeight_; }
  double timeLineHeight() const { return timeLineHeight_; }
  double bottomLineHeight() const { return bottomLineHeight_; }
  // The gap under the title before the struck price: 10 for a title over
  // 47 points high, else 0.
  double lab3Bottom() const { return lab3Bottom_; }

 private:
  void layoutStruckPrice();

  std::weak_ptr<plat::ui::View> topLine_, bottomView_, avatarView_, view4_, timeLine_, bottomLine_;
  std::weak_ptr<plat::ui::Button> dateBtn_, layoutBtn1_, payBtn_, noteBtn_;
  std::shared_ptr<plat::ui::Button> btn1_;
  std::weak_ptr<plat::ui::ImageView> avatar_, arrowView_;
  std::weak_ptr<plat::ui::Label> lab1_, lab3_, needPayLabel_, priceLabel_, durationLabel_, nicknameLabel_;
  double topLineHeight_ = 1, timeLineHeight_ = 1, bottomLineHeight_ = 1, lab3Bottom_ = 0;
  double lab3BaseY_ = 0;
  std::shared_ptr<CourseModel> cellModel_;
  std::weak_ptr<OneToOneCourseTableView> tableView_;
  plat::ui::Image::Ptr checkImg_;
};
