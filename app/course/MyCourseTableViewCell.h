// MyCourseTableViewCell: the older compact course row: the day, month and
// clock of the record on an orange timeline, the picture (round with an
// orange ring for a one-to-one lesson), the teacher's name or the title,
// the length and the price in coins, and the evaluation button of a
// one-to-one lesson, whose action is the live cell's. It loads its own
// interface file "MyCourseTableViewCell" (registered here); no list of the
// application makes it. Owned by its table; main thread.
#pragma once

#include <memory>
#include <string>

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

class MyCourseTableViewCell : public plat::ui::TableViewCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "MyCourseTableViewCell";
  static constexpr const char* kReuseIdentifier = "MyCourseTableViewCell";
  static constexpr double kHeight = 184;

  using plat::ui::TableViewCell::TableViewCell;
  ~MyCourseTableViewCell() override;

  static void registerInterfaceFile();
  // The file's last object with selection style none; null when the file
  // yields none.
  static std::shared_ptr<MyCourseTableViewCell> init();

  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void awakeFromNib() override;

  void update(const std::shared_ptr<CourseModel>& model);
  void setLeftTime(double milliseconds);
  void evaluateBtnClick(plat::ui::Control& sender);

  const std::shared_ptr<CourseModel>& cellModel() const { return cellModel_; }
  std::shared_ptr<OneToOneCourseTableView> tableView() const { return tableView_.lock(); }
  void setTableView(const std::shared_ptr<OneToOneCourseTableView>& list) { tableView_ = list; }

  std::shared_ptr<plat::ui::ImageView> line1() const { return line1_.lock(); }
  std::shared_ptr<plat::ui::View> view3() const { return view3_.lock(); }
  std::shared_ptr<plat::ui::Label> day() const { return day_.lock(); }
  std::shared_ptr<plat::ui::Label> month() const { return month_.lock(); }
  std::shared_ptr<plat::ui::Label> time() const { return time_.lock(); }
  std::shared_ptr<plat::ui::ImageView> avatar() const { return avatar_.lock(); }
  std::shared_ptr<plat::ui::Label> duration() const { return duration_.lock(); }
  std::shared_ptr<plat::ui::View> view4() const { return view4_.lock(); }
  std::shared_ptr<plat::ui::Label> lab1() const { return lab1_.lock(); }
  std::shared_ptr<plat::ui::Label> lab2() const { return lab2_.lock(); }
  std::shared_ptr<plat::ui::Button> btn1() const { return btn1_.lock(); }
  std::shared_ptr<plat::ui::Label> lab3() const { return lab3_.lock(); }
  std::shared_ptr<plat::ui::View> bottomLine() const { return bottomLine_.lock(); }

 private:
  std::weak_ptr<plat::ui::ImageView> line1_, avatar_;
  std::weak_ptr<plat::ui::View> view3_, view4_, bottomLine_;
  std::weak_ptr<plat::ui::Label> day_, month_, time_, duration_, lab1_, lab2_, lab3_;
  std::weak_ptr<plat::ui::Button> btn1_;
  std::shared_ptr<CourseModel> cellModel_;
  std::weak_ptr<OneToOneCourseTableView> tableView_;
};
