// BQBecomeTeacherViewController: the teacher application form: legal name,
// contact phone with its calling code, teaching direction (labels of the
// tag tree), an introduction with pictures, job title, topics, an
// introduction movie of 10 to 60 seconds recorded with the camera and,
// optionally, the verified-profile data that the verification form
// collects. "Submit" checks the fields in order (the first empty one is
// told in a toast), compresses the movie, uploads the application to
// "v2/account/identify/submit" and then the verified profile to
// "account/vip/identify/submit", under one overlay whose ring follows the
// whole road. An application already under review sends only the
// verified profile. Any failure removes the overlay and leaves the form
// filled; a sign-out on the way (which answers no block) removes it too.
// Pushed; main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseViewController.h"
#include "app/course/MyMainTagsViewController.h"
#include "app/course/VOauthViewController.h"
#include "app/ui/BQActionSheet.h"
#include "app/ui/SingleEditViewController.h"
#include "app/ui/TextViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/TableView.h"

class ShowProgressView;
class TagsCell;
class UserModel;
namespace plat::ui {
class Button;
class MovieExportSession;
}  // namespace plat::ui

class BQBecomeTeacherViewControllerDelegate {
 public:
  virtual ~BQBecomeTeacherViewControllerDelegate() = default;
  virtual void didFinishedCommitBecomeTeacher(const std::shared_ptr<UserModel>& user) { (void)user; }
};

class BQBecomeTeacherViewController : public BaseViewController,
                                      public plat::ui::TableViewDataSource,
                                      public plat::ui::TableViewDelegate,
                                      public SingleEditViewControllerDelegate,
                                      public TextViewControllerDelegate,
                                      public MyMainTagsViewControllerDelegate,
                                      public VOauthViewControllerDelegate,
                                      public BQActionSheetDelegate,
                                      public plat::ui::ImagePickerControllerDelegate,
                                      public plat::net::HttpUploadProgressDelegate {
 public:
  using ImagePtr = std::shared_ptr<const plat::ui::Image>;
  static constexpr const char* kClassName = "BQBecomeTeacherViewController";
  static constexpr int kSectionCount = 6;
  static constexpr double kRowHeight = 50;
  static constexpr double kVideoRowHeight = 135;
  static constexpr int64_t kMinVideoSeconds = 10;
  static constexpr double kMaxVideoSeconds = 60;
  static constexpr int64_t kIntroduceMaxCount = 1000;
  static constexpr float kCloseDelaySeconds = 1;
  static constexpr int64_t kAlreadyAppliedCode = 213;
  static constexpr double kExportTimerSeconds = 0.1;

  ~BQBecomeTeacherViewController() override;

  const std::shared_ptr<UserModel>& userModel() const { return userModel_; }
  void setUserModel(std::shared_ptr<UserModel> model) { userModel_ = std::move(model); }
  void setDelegate(std::weak_ptr<BQBecomeTeacherViewControllerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<BQBecomeTeacherViewControllerDelegate> delegate() const { return delegate_.lock(); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // ---- Actions ----
  void submitRegisterInfo();
  void tea();
  void goPlay();
  void teachingOption();
  void pickerVideoView();
  void uploadVIPInfo();
  void pop();
  void updateExportDisplay();
  void setupTeachingCell();
  // What an upload's answer means: accepted (code 0), an application
  // already under review (213), or refused (any other code, or no
  // envelope).
  enum class UploadAnswer { Accepted, AlreadyApplied, Refused };
  static UploadAnswer readUploadAnswer(const Json::Value& reply);
  // The movie's first frame.
  static ImagePtr getImage(const std::string& movieURL);
  void convertVideoQuailtyWithInputURL(const std::string& inputURL, const std::string& outputURL,
                                       std::function<void(plat::ui::MovieExportSession&)> completeHandler);
  void setProgress(double progress) override;
  // The phone entry's answer.
  void setCode(const std::string& code, const std::string& phone);
  // The row taps, by section.
  void openRealName();
  void openPhone();
  void openIntroduction();
  void openSingleEdit(int32_t editType);
  void showVideoSheet();
  void openVerification();

  // ---- Answers of the screens it opens ----
  void singleEditViewEndEdited(const std::string& text, int32_t editType) override;
  void editTextViewDidFinish(const std::string& text, const std::vector<plat::ui::Image::Ptr>& files,
                             const std::vector<std::string>& fileNames) override;
  void didFinishSelectedMainTags(const std::vector<TagsModel>& groups, int32_t flag) override;
  void didFinishVOauth(const Json::Value& params, const std::vector<ImagePtr>& images) override;
  void actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) override;
  void imagePickerControllerDidFinishPickingMediaWithInfo(plat::ui::ImagePickerController& picker,
                                                          const plat::ui::PickedMediaInfo& info) override;
  // A picked movie at that path: its duration decides.
  void moviePicked(const std::string& path);

  // ---- State, for openers and tests ----
  const std::string& paperName() const { return paperName_; }
  const std::string& phone() const { return phone_; }
  const std::string& nationCode() const { return nationCode_; }
  const std::string& courses() const { return courses_; }
  const std::string& aboutMe() const { return aboutMe_; }
  const std::string& jobTitle() const { return job_title_; }
  const std::string& topic() const { return topic_; }
  const std::string& sourceURL() const { return sourceURL_; }
  const std::string& videoURL() const { return videoURL_; }
  const ImagePtr& vieoImage() const { return vieoImage_; }
  const Json::Value& vipDic() const { return vipDic_; }
  const std::vector<ImagePtr>& imageArray() const { return imageArray_; }
  bool isUploadingTeacherInfo() const { return isUploadingTeacherInfo_; }
  bool isUploadVIPInfoFailed() const { return isUploadVIPInfoFailed_; }
  std::shared_ptr<ShowProgressView> showProgressView() const { return showProgressView_; }
  std::shared_ptr<plat::ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<TagsCell> teachingCell() const { return teachingCell_; }
  double teachingCellHeight() const { return teachingCellHeight_; }
  std::shared_ptr<plat::ui::Button> agreementButton() const { return agreementButton_; }

  // ---- The table ----
  int numberOfSectionsInTableView(plat::ui::TableView&) override { return kSectionCount; }
  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView&,
                                                                         const plat::ui::IndexPath& path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath& path) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int section) override;
  std::optional<double> tableViewHeightForFooterInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::View> tableViewViewForFooterInSection(plat::ui::TableView&, int section) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath& path) override;

 private:
  std::shared_ptr<BQBecomeTeacherViewController> self();
  void showOverlay();
  void removeProgressView();
  void uploadTeacherInfo();
  void teacherInfoAnswered(const Json::Value& reply);
  std::string footerText(int section) const;

  std::string paperName_;
  std::string phone_;
  std::string nationCode_;
  std::string courses_;
  plat::ui::AttributedString coursesText1_;
  plat::ui::AttributedString coursesText2_;
  std::string coursesTextTmp_;
  std::string aboutMe_;
  std::vector<plat::ui::Image::Ptr> introduceFiles_;
  std::vector<std::string> introduceFileNames_;
  std::string job_title_;
  std::string topic_;
  std::string sourceURL_;
  std::string outputURL_;
  std::string videoURL_;
  ImagePtr vieoImage_;
  std::vector<uint8_t> videoData_;
  Json::Value vipDic_{Json::objectValue};
  std::vector<ImagePtr> imageArray_;
  std::shared_ptr<UserModel> userModel_;
  std::weak_ptr<BQBecomeTeacherViewControllerDelegate> delegate_;
  double exportProgress_ = 0;
  double uploadTeacherProgress_ = 0;
  bool isUploadingTeacherInfo_ = false;
  bool isUploadVIPInfoFailed_ = false;
  std::shared_ptr<ShowProgressView> showProgressView_;
  std::shared_ptr<TagsCell> teachingCell_;
  double teachingCellHeight_ = kRowHeight;
  std::shared_ptr<plat::ui::TableView> tableView_;
  std::shared_ptr<plat::ui::Button> agreementButton_;
  std::shared_ptr<plat::ui::MovieExportSession> exportSession_;
  uint64_t exportTimer_ = 0;
  // The upload's parts, built across the movie's export.
  Json::Value params_{Json::objectValue};
  std::vector<std::vector<uint8_t>> files_;
  std::vector<std::string> types_;
  std::vector<std::string> fileNames_;
  std::string videoName_;
  plat::ObserverToken signedOutToken_;
};
