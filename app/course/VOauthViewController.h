// VOauthViewController: the verification form: certificate type, name on
// the certificate, its number, the serving institution, the job title and
// at least three photos as evidence. Mode 0 (inside the teacher
// application) hands the values and photos to its delegate and leaves;
// mode 1 (on its own) uploads them to "account/vip/identify/submit" under
// an overlay that shows the upload's progress, marks the signed-in user's
// record under review on code 0 and leaves a second later. The values stay
// in the form after any refusal or failure. Pushed; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseViewController.h"
#include "app/course/BQBecomeTeacherCell.h"
#include "app/course/BQTempPhotoViewController.h"
#include "app/ui/BQActionSheet.h"
#include "app/ui/SingleEditViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/TableView.h"

class AuthDescCell;
class MyInfoTableViewCell;
class ShowProgressView;

inline constexpr int32_t kOauthTypeCollect = 0;
inline constexpr int64_t kOauthTypeVerifiedStudent = 1;

class VOauthViewControllerDelegate {
 public:
  virtual ~VOauthViewControllerDelegate() = default;
  virtual void didFinishVOauth(const Json::Value& params,
                               const std::vector<std::shared_ptr<const plat::ui::Image>>& images) {
    (void)params;
    (void)images;
  }
};

class VOauthViewController : public BaseViewController,
                             public plat::ui::TableViewDataSource,
                             public plat::ui::TableViewDelegate,
                             public BQTempPhotoViewControllerDelegate,
                             public BQActionSheetDelegate,
                             public SingleEditViewControllerDelegate,
                             public plat::net::HttpUploadProgressDelegate,
                             public BQBecomeTeacherCellDelegate {
 public:
  using ImagePtr = std::shared_ptr<const plat::ui::Image>;
  static constexpr size_t kMinPhotos = 3;
  static constexpr float kCloseDelaySeconds = 1;
  static constexpr double kRowHeight = 50;
  static constexpr double kPhotoRowHeight = 123;
  // The sections, in order.
  enum Section { kSectionPaper = 0, kSectionTitle = 1, kSectionPhotos = 2, kSectionDesc = 3, kSectionCount = 4 };

  ~VOauthViewController() override;

  int64_t oauth_type() const { return oauthType_; }
  void setOauth_type(int64_t type) { oauthType_ = type; }
  void setOauthDic(const Json::Value& dic) { oauthDic_ = dic.isObject() ? dic : Json::Value(Json::objectValue); }
  void setImages(std::vector<ImagePtr> images) { images_ = std::move(images); }
  void setDelegate(std::weak_ptr<VOauthViewControllerDelegate> d) { delegate_ = std::move(d); }

  const std::string& certificateType() const { return certificateType_; }
  const std::string& certificateTpyeName() const { return certificateTpyeName_; }
  const std::vector<ImagePtr>& imageArray() const { return imageArray_; }
  std::shared_ptr<plat::ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<ShowProgressView> showProgressView() const { return showProgressView_; }
  std::shared_ptr<MyInfoTableViewCell> certificateTypeCell() const { return certificateTypeCell_; }
  std::shared_ptr<BQBecomeTeacherImageCell> photoCell() const { return photoCell_; }

  void viewDidLoad() override;

  // The right bar button: checks, then hands over or uploads.
  void submit();
  // An upload's answer is accepted only with code 0 in an envelope.
  static bool uploadAccepted(const Json::Value& reply);
  // The parameters the form's values make.
  Json::Value parameters() const;
  // The certificate-type sheet.
  void chooseCertificateType();
  // The photo grid, with the form's photos.
  void openPhotoGrid();
  // An editor for one of the text rows.
  void editField(int32_t editType);

  // ---- Answers of the screens and cells it opens ----
  void getPhotoArray(const std::vector<ImagePtr>& photos) override;
  void actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) override;
  void singleEditViewEndEdited(const std::string& text, int32_t editType) override;
  void setProgress(double progress) override;
  void didClickBecomeTeacherCellImage() override { openPhotoGrid(); }

  // ---- The table ----
  int numberOfSectionsInTableView(plat::ui::TableView&) override { return kSectionCount; }
  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView&,
                                                                         const plat::ui::IndexPath& path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath& path) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int section) override;
  std::optional<double> tableViewHeightForFooterInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::View> tableViewViewForHeaderInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::View> tableViewViewForFooterInSection(plat::ui::TableView&, int section) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath& path) override;

 private:
  void rebuild();
  void upload(const Json::Value& params);
  void removeProgressView();
  void leave();
  std::string headerText(int section) const;
  std::string footerText(int section) const;

  int64_t oauthType_ = kOauthTypeCollect;
  Json::Value oauthDic_{Json::objectValue};
  std::vector<ImagePtr> images_;
  std::weak_ptr<VOauthViewControllerDelegate> delegate_;
  std::string certificateType_;
  std::string certificateTpyeName_;
  std::string certificateName_;
  std::string certificateNum_;
  std::string organization_;
  std::string titleStr_;
  std::vector<ImagePtr> imageArray_;
  std::shared_ptr<plat::ui::TableView> tableView_;
  std::shared_ptr<MyInfoTableViewCell> certificateTypeCell_;
  std::shared_ptr<MyInfoTableViewCell> certificateNumCell_;
  std::shared_ptr<MyInfoTableViewCell> certificateNameCell_;
  std::shared_ptr<MyInfoTableViewCell> organizationCell_;
  std::shared_ptr<MyInfoTableViewCell> titleCell_;
  std::shared_ptr<BQBecomeTeacherImageCell> photoCell_;
  std::shared_ptr<AuthDescCell> descCell_;
  std::shared_ptr<ShowProgressView> showProgressView_;
  plat::ObserverToken signedOutToken_;
};
