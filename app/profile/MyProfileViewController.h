// MyProfileViewController: the "profile" page of a user's page: a
// read-only table of a teacher's public facts (super students, video,
// topics, introduction with its pictures, evaluation tags, teaching
// directions, price, level) and, on the own page, the entry rows to the
// wallet, courses, learning notes and becoming a teacher. Its only request
// is the wallet's unread-notice count. It moves the host's call button
// while the table scrolls. Owned by the host's page controller; main
// thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "app/course/ProfileSuperStudentCell.h"
#include "app/course/SuperStudentViewController.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/SegmentedPageController.h"
#include "platform/ui/TableView.h"

class BQTextAttachment;
class IntroduceTextviewCell;
class MyProfileCell;
class MyProfileVideoCell;
class MyViewController;
class ProfileCell;
class UserModel;

class MyProfileViewController : public BaseViewController,
                                public plat::ui::TableViewDataSource,
                                public plat::ui::TableViewDelegate,
                                public ProfileSuperStudentCellDelegate,
                                public SuperStudentViewControllerDelegate,
                                public plat::ui::SegmentPage {
 public:
  // One table section: its prepared cells in display order.
  struct Group {
    std::vector<std::shared_ptr<BaseCell>> items;
  };
  static constexpr double kMinRowHeight = 72;
  static constexpr double kSuperStudentRowHeight = 94;
  static constexpr double kVideoRowHeight = 223;
  static constexpr double kCallOffsetLimit = -364;
  static constexpr double kCallSlide = 100;

  // Made empty on first read.
  const std::shared_ptr<UserModel>& userModel();
  void setUserModel(std::shared_ptr<UserModel> model) { userModel_ = std::move(model); }
  bool isTeacher() const { return isTeacher_; }
  void setIsTeacher(bool on) { isTeacher_ = on; }
  bool isSelf() const { return isSelf_; }
  void setIsSelf(bool on) { isSelf_ = on; }
  std::shared_ptr<MyViewController> superVC() const { return superVC_.lock(); }
  void setSuperVC(const std::shared_ptr<MyViewController>& host) { superVC_ = host; }
  // Rebuilds the rows and reloads the table.
  void setupInfo();
  // Empty on a teacher's own page, else "myprofile".
  std::string segmentTitle() const;
  std::string segmentTitle() override { return static_cast<const MyProfileViewController&>(*this).segmentTitle(); }
  plat::ui::ScrollView* streachScrollView() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void updateViewForLanguage() override;

  int numberOfSectionsInTableView(plat::ui::TableView&) override;
  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView&,
                                                                         const plat::ui::IndexPath& path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath& path) override;
  void scrollViewDidScroll(plat::ui::ScrollView& scrollView) override;

  void clickBecomeSuperStudent() override;
  void clickSuperStudentCell() override;
  void readSuperstudent() override;

  // The row taps.
  void playVideo();
  void becomeTeacher();

  std::shared_ptr<plat::ui::TableView> tableView() const { return tableView_; }
  const std::vector<Group>& dataList() const { return dataList_; }
  std::shared_ptr<ProfileCell> balanceCell() const { return balanceCell_; }
  std::shared_ptr<ProfileCell> tagCell() const { return tagCell_; }
  std::shared_ptr<MyProfileCell> teachingCell() const { return teachingCell_; }
  std::shared_ptr<MyProfileVideoCell> profileVideoCell() const { return profileVideoCell_; }
  std::shared_ptr<IntroduceTextviewCell> introduceCell() const { return introduceCell_; }
  std::shared_ptr<ProfileSuperStudentCell> superStudentCell() const { return superStudentCell_; }
  const std::vector<std::shared_ptr<BQTextAttachment>>& attachmentArrM() const { return attachmentArrM_; }
  const std::vector<std::string>& imageNames() const { return imageNames_; }
  const plat::ui::AttributedString& introduceAttStr() const { return introduceAttStr_; }
  double offY() const { return offY_; }

  // "#" + part + " " for every non-empty comma-separated part.
  static std::string hotTagText(const std::string& hotTag);
  // A placeholder name's picture size: "<stem>.jpg.<W>x<H>.jpg" gives W×H,
  // scaled down to at most screenWidth − 80 wide; anything else 100×100.
  static plat::ui::Size pictureSizeForName(const std::string& name, double screenWidth);

 private:
  std::shared_ptr<MyProfileViewController> self();
  void addGroup();
  void fillWallet();
  void fillCourse();
  void fillNote();
  void fillBecomeTeacher();
  void fillTag();
  void fillTopic();
  void fillTeaching();
  void fillPrice();
  void fillLevel();
  void fillVideo();
  void fillSuperStudent();
  void fillIntroduce();
  void setupAttachments();
  void loadIntroducePictures();
  void updateIntroduceText();
  double introduceRowHeight() const;
  bool isIntroduceRow(size_t row) const;

  std::shared_ptr<UserModel> userModel_;
  bool isTeacher_ = false;
  bool isSelf_ = false;
  std::weak_ptr<MyViewController> superVC_;
  std::vector<Group> dataList_;
  std::shared_ptr<plat::ui::TableView> tableView_;
  std::shared_ptr<ProfileSuperStudentCell> superStudentCell_;
  std::shared_ptr<MyProfileVideoCell> profileVideoCell_;
  std::shared_ptr<ProfileCell> balanceCell_, courseCell_, noteCell_, becomeTeacherCell_, tagCell_, topicCell_,
      levelCell_, priceCell_;
  std::shared_ptr<MyProfileCell> teachingCell_;
  std::shared_ptr<IntroduceTextviewCell> introduceCell_;
  plat::ui::AttributedString introduceAttStr_;
  std::vector<plat::text::Range> images_;
  std::vector<std::shared_ptr<BQTextAttachment>> attachmentArrM_;
  std::vector<std::string> imageNames_;
  std::vector<std::shared_ptr<plat::ui::View>> loadingViews_;
  bool isEnableSetupAtt_ = true;
  double offY_ = 0;
};
