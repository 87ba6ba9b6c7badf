// CustomHeader: the stretching header of a user's page: blurred
// background, avatar with ring and crown, nickname, ID, gender and place,
// a teacher's job title, rating stars and verified mark, the following
// and fans counts and the follow, chat, call and verified-teacher buttons.
// It fills and styles these views from a user record and passes every tap
// to its delegate; its own requests are the teacher's online status before
// a call is passed on and the record when filled by user id. Touches on
// its background fall through to the scroll view beneath. Owned by the
// user page; main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/BaseView.h"

class UserModel;
namespace plat::ui {
class Button;
class ImageView;
class Label;
}  // namespace plat::ui

class CustomHeaderDelegate {
 public:
  virtual ~CustomHeaderDelegate() = default;
  virtual void customHeadClickAvatar() {}
  virtual void customHeadChat() {}
  virtual void customHeadFollow() {}
  virtual void customHeadFollowList() {}
  virtual void customHeadFansList() {}
  virtual void callTeacher() {}
  virtual void becomeVIPTeacherClick() {}
};

class CustomHeader : public BaseView {
 public:
  static constexpr int kStarCount = 5;
  // The user page's header height (the page's segment bar starts below).
  static constexpr double kHeight = 320;
  using BaseView::BaseView;

  // The header as the user page loads it: laid out, background clear.
  static std::shared_ptr<CustomHeader> create();

  const std::shared_ptr<UserModel>& userModel() const { return userModel_; }
  void setUserModel(std::shared_ptr<UserModel> model);
  void setInfoWithUid(const std::string& uid);
  bool isSelf() const { return isSelf_; }
  void setIsSelf(bool on) { isSelf_ = on; }
  bool isTeacher() const { return isTeacher_; }
  void setIsTeacher(bool on) { isTeacher_ = on; }
  void setDelegate(std::weak_ptr<CustomHeaderDelegate> d) { delegate_ = std::move(d); }

  void setNoOnlineBtn();
  void updateViewForLanguage() override;
  View* hitTest(plat::ui::Point point) override;

  // The taps.
  void followBtn();
  void chatBtn();
  void becomeVipTeacherClick();
  void callTeacher();
  void clickAvatar();
  void clickFollowList();
  void clickFansList();

  std::shared_ptr<plat::ui::ImageView> imageView() const { return imageView_; }
  std::shared_ptr<plat::ui::View> coverView() const { return coverView_; }
  std::shared_ptr<plat::ui::ImageView> avatarView() const { return avatarView_; }
  std::shared_ptr<plat::ui::ImageView> avatarCoverView() const { return avatarCoverView_; }
  std::shared_ptr<plat::ui::ImageView> crownView() const { return crownView_; }
  std::shared_ptr<plat::ui::Label> nicknameLabel() const { return nicknameLabel_; }
  std::shared_ptr<plat::ui::Label> idLabel() const { return idLabel_; }
  std::shared_ptr<plat::ui::Button> localBtn() const { return localBtn_; }
  std::shared_ptr<plat::ui::Label> jobTitle() const { return jobTitle_; }
  std::shared_ptr<plat::ui::ImageView> authImageView() const { return authImageView_; }
  std::shared_ptr<plat::ui::View> bottomContainer() const { return bottomContainer_; }
  std::shared_ptr<plat::ui::View> starView() const { return starView_; }
  const std::vector<std::shared_ptr<plat::ui::Button>>& starCollections() const { return starCollections_; }
  std::shared_ptr<plat::ui::Button> becomeVIPTeacherBtn() const { return becomeVIPTeacherBtn_; }
  std::shared_ptr<plat::ui::Button> chatBtnView() const { return chatBtn_; }
  std::shared_ptr<plat::ui::Button> followBtnView() const { return followBtn_; }
  std::shared_ptr<plat::ui::Button> callTeacherBtn() const { return callTeacherBtn_; }
  std::shared_ptr<plat::ui::View> followView() const { return followView_; }
  std::shared_ptr<plat::ui::View> lineView() const { return lineView_; }
  std::shared_ptr<plat::ui::Label> followingLabel() const { return followingLabel_; }
  std::shared_ptr<plat::ui::Label> followingCountLabel() const { return followingCountLabel_; }
  std::shared_ptr<plat::ui::View> fansView() const { return fansView_; }
  std::shared_ptr<plat::ui::Label> fansLabel() const { return fansLabel_; }
  std::shared_ptr<plat::ui::Label> fansCountLabel() const { return fansCountLabel_; }
  std::shared_ptr<plat::ui::Button> latestFansCountBtn() const { return latestFansCountBtn_; }
  std::shared_ptr<plat::ui::Button> studentChatBtn() const { return studentChatBtn_; }
  std::shared_ptr<plat::ui::Button> studentFollowBtn() const { return studentFollowBtn_; }
  std::shared_ptr<plat::ui::View> studentFollowView() const { return studentFollowView_; }
  std::shared_ptr<plat::ui::Label> studentFollowLabel() const { return studentFollowLabel_; }
  std::shared_ptr<plat::ui::Label> studentFollowCountLabel() const { return studentFollowCountLabel_; }
  std::shared_ptr<plat::ui::View> studentFansView() const { return studentFansView_; }
  std::shared_ptr<plat::ui::Label> studentfansLabel() const { return studentfansLabel_; }
  std::shared_ptr<plat::ui::Label> studentFansCountLabel() const { return studentFansCountLabel_; }
  std::shared_ptr<plat::ui::Button> studentLatestFansCountBtn() const { return studentLatestFansCountBtn_; }
  double crownCenter() const { return crownCenter_; }
  double chatBtnCenterX() const { return chatBtnCenterX_; }
  double followListCenterX() const { return followListCenterX_; }

 private:
  void build();
  void awakeFromNib();
  void fillStars();
  void layoutPositions();

  std::shared_ptr<UserModel> userModel_;
  bool isSelf_ = false;
  bool isTeacher_ = false;
  std::weak_ptr<CustomHeaderDelegate> delegate_;
  std::shared_ptr<plat::ui::ImageView> imageView_, avatarView_, avatarCoverView_, crownView_, authImageView_;
  std::shared_ptr<plat::ui::View> coverView_, bottomContainer_, starView_, followView_, fansView_, lineView_,
      studentFollowView_, studentFansView_;
  std::shared_ptr<plat::ui::Label> nicknameLabel_, idLabel_, jobTitle_, followingLabel_, followingCountLabel_,
      fansLabel_, fansCountLabel_, studentFollowLabel_, studentFollowCountLabel_, studentfansLabel_,
      studentFansCountLabel_;
  std::shared_ptr<plat::ui::Button> localBtn_, becomeVIPTeacherBtn_, chatBtn_, followBtn_, callTeacherBtn_,
      latestFansCountBtn_, studentChatBtn_, studentFollowBtn_, studentLatestFansCountBtn_;
  std::vector<std::shared_ptr<plat::ui::Button>> starCollections_;
  double crownCenter_ = 0;
  double chatBtnCenterX_ = 0, followBtnCenterX_ = 0, followListCenterX_ = 0, fansListCenterX_ = 0;
};
