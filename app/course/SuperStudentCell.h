// The rows of the super-student list. SuperStudentCell: one student, a
// round avatar (its "-s" thumbnail) with three badges on the circle (the
// verified mark of a verified teacher lower right, the unread mark of the
// teacher's own list upper right, the crown of a student who may take
// super students himself upper left) and the nickname; interface file
// "SuperStudentCell". SuperHeadCell: the notes for teachers at the head of
// the own list, three bullet lines and a highlighted note; interface file
// "SuperHeadCell". Both files are registered here. Owned by their table;
// main thread.
#pragma once

#include <memory>
#include <string>

#include "app/course/SuperStudentModel.h"
#include "app/ui/BaseCell.h"
#include "platform/ui/InterfaceFile.h"

namespace plat::ui {
class ImageView;
class Label;
}  // namespace plat::ui

class SuperStudentCell : public BaseCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "SuperStudentCell";
  static constexpr double kHeight = 75;
  static constexpr const char* kPlaceholderImage = "head";

  using BaseCell::BaseCell;
  static std::shared_ptr<SuperStudentCell> create();
  static void registerInterfaceFile();
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;

  void setModel(const SuperStudentModel& model);
  void setIsSelf(bool isSelf) { isSelf_ = isSelf; }
  bool isSelf() const { return isSelf_; }

  std::shared_ptr<plat::ui::ImageView> avatar() const { return avatar_.lock(); }
  std::shared_ptr<plat::ui::Label> nameLabel() const { return nameLabel_.lock(); }
  std::shared_ptr<plat::ui::ImageView> vipImage() const { return vipImage_.lock(); }
  std::shared_ptr<plat::ui::ImageView> unreadImage() const { return unreadImage_.lock(); }
  std::shared_ptr<plat::ui::ImageView> crownImage() const { return crownImage_.lock(); }
  std::shared_ptr<plat::ui::View> bottomLine() const { return bottomLine_.lock(); }
  // The address the avatar was asked from; empty for none.
  const std::string& avatarURL() const { return avatarURL_; }

 private:
  bool isSelf_ = false;
  std::string avatarURL_;
  std::weak_ptr<plat::ui::ImageView> avatar_;
  std::weak_ptr<plat::ui::Label> nameLabel_;
  std::weak_ptr<plat::ui::ImageView> vipImage_;
  std::weak_ptr<plat::ui::ImageView> unreadImage_;
  std::weak_ptr<plat::ui::ImageView> crownImage_;
  std::weak_ptr<plat::ui::View> bottomLine_;
};

class SuperHeadCell : public plat::ui::TableViewCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "SuperHeadCell";

  using plat::ui::TableViewCell::TableViewCell;
  // Texts set and laid out.
  static std::shared_ptr<SuperHeadCell> create();
  static void registerInterfaceFile();
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;

  // The row's height: the bottom view's bottom edge.
  double rowHeight() const;
  std::shared_ptr<plat::ui::Label> notesLabel() const { return notes_.lock(); }
  std::shared_ptr<plat::ui::Label> line(int i) const { return lines_[i - 1].lock(); }
  std::shared_ptr<plat::ui::Label> bullet(int i) const { return bullets_[i - 1].lock(); }
  std::shared_ptr<plat::ui::View> bottomView() const { return bottomView_.lock(); }
  std::shared_ptr<plat::ui::Label> bottomLabel() const { return bottomLabel_.lock(); }

 private:
  void layOut();

  std::weak_ptr<plat::ui::Label> notes_;
  std::weak_ptr<plat::ui::Label> lines_[3];
  std::weak_ptr<plat::ui::Label> bullets_[3];
  std::weak_ptr<plat::ui::View> bottomView_;
  std::weak_ptr<plat::ui::Label> bottomLabel_;
  std::weak_ptr<plat::ui::View> topLine_;
  std::weak_ptr<plat::ui::View> bottomLine_;
  double bulletHeight_ = 0;
};
