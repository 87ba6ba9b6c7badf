// BQLiveEndViewController: the page of a finished live course: the course
// card (picture, teacher's nickname, description), how long the class ran
// and the money line from the course's bill ("v2/multilive/course/
// getBills": the owner's income, or what the class cost the viewer, with
// the unpaid part in red and an undiscounted price struck through), the
// follow strip for a viewer who does not follow the teacher, the share
// hint for a viewer, the courseware row when the course has courseware,
// and share (the course's static share page) in the navigation bar. The
// page's close button (only outside a tab bar, where it also hears the
// sign-out) runs the close block and never pops the page itself: the rooms
// close themselves through it. The bill and the teacher's record may come
// in either order, each moving only its own rows. Set the course before
// the view loads. Held by std::shared_ptr; main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <json/value.h>

#include "app/core/BaseViewController.h"

class BQLiveEndModel;
class LiveModel;
class UserModel;
namespace plat::ui {
class BarButtonItem;
class Button;
class ImageView;
class Label;
class ScrollView;
class View;
}  // namespace plat::ui

class BQLiveEndViewController : public BaseViewController {
 public:
  static constexpr const char* kTitleImage = "finish2";
  static constexpr const char* kPromptImage = "prompt";
  static constexpr const char* kHeadPlaceholder = "head";
  static constexpr const char* kCoursePlaceholder = "default_head.jpg";
  static constexpr double kBoxHeight = 568;
  static constexpr double kCardHeight = 108;

  ~BQLiveEndViewController() override;

  void setLiveinfo(std::shared_ptr<LiveModel> model) { liveinfo_ = std::move(model); }
  const std::shared_ptr<LiveModel>& liveinfo() const { return liveinfo_; }
  void setClose(std::function<void()> block) { close_ = std::move(block); }

  void viewDidLoad() override;
  void loadData();
  // The bill dictionary (the answer's "content").
  void setData(const Json::Value& dic);
  // Follows the teacher.
  void btnClick();
  // Shares the course (the share button disabled until the page answers).
  void right(plat::ui::BarButtonItem& sender);
  // Runs the close block when there is one.
  void left();
  void logout();
  // Opens the course's courseware.
  void kejian();

  // ---- What tests look at ----
  bool isOwner() const { return isOwner_; }
  int64_t teacher_id() const { return teacher_id_; }
  const std::shared_ptr<BQLiveEndModel>& bill() const { return bill_; }
  const std::shared_ptr<UserModel>& user() const { return user_; }
  const std::shared_ptr<plat::ui::ImageView>& headImageView() const { return _headImageView; }
  const std::shared_ptr<plat::ui::View>& guanzhuView() const { return _guanzhuView; }
  const std::shared_ptr<plat::ui::Label>& guanzhuLabel() const { return _guanzhuLabel; }
  const std::shared_ptr<plat::ui::Button>& guanzhuBtn() const { return _guanzhuBtn; }
  const std::shared_ptr<plat::ui::Label>& nameLabel() const { return _nameLabel; }
  const std::shared_ptr<plat::ui::Label>& timeLabel() const { return _timeLabel; }
  const std::shared_ptr<plat::ui::Label>& msgLabel() const { return _msgLabel; }
  const std::shared_ptr<plat::ui::Label>& moneyLabel() const { return _moneyLabel; }
  const std::shared_ptr<plat::ui::View>& bgView() const { return bgView_; }
  const std::shared_ptr<plat::ui::View>& viewBox() const { return viewBox_; }
  const std::shared_ptr<plat::ui::ImageView>& shareHint() const { return _shareView; }
  const std::shared_ptr<plat::ui::Label>& coursewareLabel() const { return coursewareLabel_; }
  const std::shared_ptr<plat::ui::Button>& coursewareBtn() const { return coursewareBtn_; }
  const std::shared_ptr<plat::ui::Label>& noteLabel() const { return noteLabel_; }
  const std::shared_ptr<plat::ui::ScrollView>& scrollView() const { return scrollView_; }
  // The anchor's bottom: the rows below it are placed from here.
  double anchor() const { return anchor_; }

 private:
  std::shared_ptr<BQLiveEndViewController> self();
  // The card 2 points under the bubble (when shown) and the money line
  // under the card.
  void placeRows();

  std::shared_ptr<plat::ui::ImageView> _headImageView;
  std::shared_ptr<plat::ui::View> _guanzhuView;
  std::shared_ptr<plat::ui::Label> _guanzhuLabel;
  std::shared_ptr<plat::ui::Button> _guanzhuBtn;
  std::shared_ptr<plat::ui::Label> _nameLabel;
  std::shared_ptr<plat::ui::Label> _timeLabel;
  std::shared_ptr<plat::ui::Label> _msgLabel;
  std::shared_ptr<plat::ui::Label> _moneyLabel;
  bool isOwner_ = false;
  int64_t teacher_id_ = 0;
  std::shared_ptr<BQLiveEndModel> bill_;
  std::shared_ptr<plat::ui::View> bgView_;
  std::shared_ptr<UserModel> user_;
  std::shared_ptr<plat::ui::View> viewBox_;
  std::shared_ptr<plat::ui::ImageView> titleImg_;
  std::shared_ptr<plat::ui::ImageView> _shareView;
  std::shared_ptr<plat::ui::Label> shareHintLabel_;
  std::shared_ptr<plat::ui::ScrollView> scrollView_;
  std::shared_ptr<plat::ui::Label> coursewareLabel_;
  std::shared_ptr<plat::ui::Button> coursewareBtn_;
  std::shared_ptr<plat::ui::Label> noteLabel_;
  std::shared_ptr<plat::ui::BarButtonItem> shareItem_;
  double anchor_ = 0;
  bool observesLogout_ = false;
  std::function<void()> close_;
  std::shared_ptr<LiveModel> liveinfo_;
};
