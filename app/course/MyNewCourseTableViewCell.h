// MyNewCourseTableViewCell: a row of the one-to-one lesson list: the date
// pill, the teacher's round avatar with its badges (from the user record,
// when it arrives), the teacher's name with the evaluation state, the
// length, the price with a struck-out original price when it was higher,
// the courseware button and, for a lesson that still owes money, the
// unpaid amount with the pay button and its arrow. Taps go to the blocks
// the list sets (pay on the button or anywhere on the bottom strip,
// courseware, evaluation); a missing block makes the tap do nothing. A
// record of another kind shows its title without the evaluation state.
// Views come from the interface file "MyNewCourseTableViewCell",
// registered here. Owned by its table; main thread.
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

class MyNewCourseTableViewCell : public plat::ui::TableViewCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "MyNewCourseTableViewCell";
  static constexpr const char* kReuseIdentifier = "tableCell";
  static constexpr double kHeight = 184;

  using plat::ui::TableViewCell::TableViewCell;
  ~MyNewCourseTableViewCell() override;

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
  void layoutSubviews() override;

  std::function<void()> option;
  std::function<void()> noteBtnClickCallback;
  std::function<void()> evaluateBtnClickCallback;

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
  std::shared_ptr<plat::ui::ImageView> vipIcon() const { return vipIcon_.lock(); }
  std::shared_ptr<plat::ui::ImageView> crownIcon() const { return crownIcon_.lock(); }
  std::shared_ptr<plat::ui::Label> lab1() const { return lab1_.lock(); }
  std::shared_ptr<plat::ui::Label> lab2() const { return lab2_.lock(); }
  std::shared_ptr<plat::ui::Label> lab3() const { return lab3_.lock(); }
  std::shared_ptr<plat::ui::Label> needPayLabel() const { return needPayLabel_.lock(); }
  std::shared_ptr<plat::ui::Label> costLabel() const { return costLabel_.lock(); }
  std::shared_ptr<plat::ui::Button> btn1() const { return btn1_.lock(); }
  std::shared_ptr<plat::ui::Button> payBtn() const { return payBtn_.lock(); }
  std::shared_ptr<plat::ui::Button> noteBtn() const { return noteBtn_.lock(); }
  // The layout's constraints.
  double topLineHeight() const { return topLineHeight_; }
  double timeLineHeight() const { return timeLineHeight_; }
  double bottomLineHeight() const { return bottomLineHeight_; }
  double view4Width() const { return view4Width_; }
  const plat::ui::Image::Ptr& checkImg() const { return checkImg_; }

 private:
  void showTeacher(const std::string& uid);
  // The name, then the evaluation state, in the name line's width.
  void layoutNameLine();

  std::weak_ptr<plat::ui::View> topLine_, bottomView_, avatarView_, view4_, timeLine_, bottomLine_;
  std::weak_ptr<plat::ui::Button> dateBtn_, btn1_, payBtn_, noteBtn_;
  std::weak_ptr<plat::ui::ImageView> avatar_, arrowView_, vipIcon_, crownIcon_;
  std::weak_ptr<plat::ui::Label> lab1_, lab2_, lab3_, needPayLabel_, costLabel_;
  double topLineHeight_ = 1, timeLineHeight_ = 1, bottomLineHeight_ = 1, view4Width_ = 0;
  std::shared_ptr<CourseModel> cellModel_;
  std::weak_ptr<OneToOneCourseTableView> tableView_;
  plat::ui::Image::Ptr checkImg_;
};
