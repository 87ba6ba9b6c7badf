// EditProfileViewController: the signed-in user's profile editor: avatar,
// nickname, age (by the birthday), gender, region and nationality for every
// user, and for teachers the introduction video and text, title, good-at
// topic, teaching tags and price. Each change goes at once into the record
// the screen holds, the table is rebuilt, and the change is sent to the
// application server as one pair (the region, avatar, introduction and
// video through requests of their own); a successful save swaps the record
// for the cached one. The media side (pickers, conversion, uploads with the
// progress overlay, playback) is in EditProfileMedia.cpp, the teaching-tags
// row in EditProfileTags.cpp. Pushed by the user's own page; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/account/CountryListViewController.h"
#include "app/account/LocalModel.h"
#include "app/account/LocalViewController.h"
#include "app/account/SelectGenderViewController.h"
#include "app/core/BaseViewController.h"
#include "app/course/MyMainTagsViewController.h"
#include "app/money/SetPriceViewController.h"
#include "app/ui/BQActionSheet.h"
#include "app/ui/BQToolBar.h"
#include "app/ui/BQableModel.h"
#include "app/ui/SingleEditViewController.h"
#include "app/ui/TextViewController.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/TableView.h"

// These types appear below only behind shared_ptr or as reference parameters, which incomplete
// types allow. Code that calls into a cell, the date picker or the record obtained from a getter
// has to include that type's own header.
class MyInfoTableViewCell;
class MyLogoTableViewCell;
class MyVideoTableViewCell;
class ShowProgressView;
class SimpleModel;
class BaseCell;
class TagsCell;
class UserModel;
namespace plat::ui {
class DatePicker;
class MovieExportSession;
class TextField;
}  // namespace plat::ui

// Held weakly by the screen, so the implementer must be kept alive by someone else. The method has
// an empty body, so a class that does not care about the result need not override it.
class EditProfileDelegate {
 public:
  virtual ~EditProfileDelegate() = default;
  virtual void editProfileDidFinish(const std::shared_ptr<UserModel>& userModel) { (void)userModel; }
};

// Tags of the pickers' views and of the progress overlay's modes.
inline constexpr int64_t kEditProfileAvatarPickerTag = 1;
// The tag groups reuse the same small numbers: 2 is the record picker here, convert-and-upload
// among the overlay modes and the video sheet among the sheets. A tag therefore has meaning only
// within its own group, so compare a picker's tag with picker constants and a sheet's with sheet
// constants.
inline constexpr int64_t kEditProfileRecordPickerTag = 2;
inline constexpr int64_t kEditProfileAlbumVideoPickerTag = 3;
inline constexpr int64_t kEditProfileUploadOnly = 1;
inline constexpr int64_t kEditProfileConvertAndUpload = 2;
// Tags of the two sheets.
inline constexpr int64_t kEditProfileAvatarSheetTag = 1;
inline constexpr int64_t kEditProfileVideoSheetTag = 2;
// Whole seconds an introduction video may last.
inline constexpr int64_t kEditProfileVideoMinSeconds = 10;
inline constexpr int64_t kEditProfileVideoMaxSeconds = 60;

// One object receives the callbacks of the table, the pickers, the sheets and the editors. Where
// several sources share a callback, the tag or edit type has to tell them apart, so a new picker
// or sheet needs a number not yet used in its group.
class EditProfileViewController : public BaseViewController,
                                  public plat::ui::TableViewDataSource,
                                  public plat::ui::TableViewDelegate,
                                  public plat::ui::ImagePickerControllerDelegate,
                                  public plat::net::HttpUploadProgressDelegate,
                                  public BQActionSheetDelegate,
                                  public BQToolBarDelegate,
                                  public LocalViewControllerDelegate,
                                  public CountryListViewDelegate,
                                  public SetPriceViewControllerDelegate,
                                  public SelectGenderViewControllerDelegate,
                                  public SingleEditViewControllerDelegate,
                                  public TextViewControllerDelegate,
                                  public MyMainTagsViewControllerDelegate {
 public:
  static constexpr double kDefaultRowHeight = 50;
  static constexpr double kVideoRowHeight = 120;
  static constexpr double kPriceRowHeight = 60;
  static constexpr double kToolBarHeight = 40;
  static constexpr double kCoverAlpha = 0.2;
  static constexpr double kTagsFontSize = 16;

  EditProfileViewController();
  ~EditProfileViewController() override;

  // ---- Set by the creator ----
  // Created empty on first read when none was set.
  std::shared_ptr<UserModel> userModel();
  // Stores the pointer without copying the record, so the creator and the screen share one object
  // and an in-place edit is visible to both. It rebuilds no rows. Passing null puts the screen
  // back to having no record, and the next userModel() call makes an empty one.
  void setUserModel(std::shared_ptr<UserModel> m) { userModel_ = std::move(m); }
  void setDelegate(std::weak_ptr<EditProfileDelegate> d) { delegate_ = std::move(d); }
  bool isEdit() const { return isEdit_; }
  // Like the other two flag setters, this only stores the value and does not rebuild the table, so
  // set the flags before the rows are built.
  void setIsEdit(bool on) { isEdit_ = on; }
  bool isSelf() const { return isSelf_; }
  void setIsSelf(bool on) { isSelf_ = on; }
  bool isTeacher() const { return isTeacher_; }
  void setIsTeacher(bool on) { isTeacher_ = on; }

  // ---- What the screen shows ----
  // One section of the editor's table: its row cells themselves.
  struct Section {
    // Shares ownership with the named cell fields below: dropping a row from the list does not
    // destroy its cell while the field still points to it.
    std::vector<std::shared_ptr<BaseCell>> items;
    std::string header;
    std::string footer;
  };
  // Returns the live list, not a copy. References and iterators into it do not survive a rebuild,
  // so copy whatever has to outlast one.
  const std::vector<Section>& dataList() const { return dataList_; }
  std::shared_ptr<plat::ui::TableView> tableView() const { return tableView_; }
  // This and the getters after it return null until the object concerned has been made, because
  // the fields behind them start empty. Check the pointer before using it.
  std::shared_ptr<MyLogoTableViewCell> logoCell() const { return logoCell_; }
  std::shared_ptr<MyInfoTableViewCell> nameCell() const { return nameCell_; }
  std::shared_ptr<MyInfoTableViewCell> genderCell() const { return genderCell_; }
  std::shared_ptr<MyInfoTableViewCell> ageCell() const { return ageCell_; }
  std::shared_ptr<MyInfoTableViewCell> cityCell() const { return cityCell_; }
  std::shared_ptr<MyInfoTableViewCell> nationalityCell() const { return nationalityCell_; }
  std::shared_ptr<MyInfoTableViewCell> introduceCell() const { return introduceCell_; }
  std::shared_ptr<MyInfoTableViewCell> topicCell() const { return topicCell_; }
  std::shared_ptr<MyInfoTableViewCell> titleCell() const { return titleCell_; }
  std::shared_ptr<MyInfoTableViewCell> priceCell() const { return priceCell_; }
  std::shared_ptr<TagsCell> teachingCell() const { return teachingCell_; }
  std::shared_ptr<MyVideoTableViewCell> myVideoCell() const { return myVideoCell_; }
  std::shared_ptr<plat::ui::DatePicker> datePicker() const { return datePicker_; }
  // Returns textField_, the only text field this class keeps a pointer to; the field's name does
  // not mention the date.
  std::shared_ptr<plat::ui::TextField> dateField() const { return textField_; }
  std::shared_ptr<BQToolBar> toolBar() const { return toolBar_; }
  std::shared_ptr<plat::ui::View> cover() const { return cover_; }
  std::shared_ptr<ShowProgressView> showProgressView() const { return showProgressView_; }
  const std::vector<BQableModel>& tagsList() const { return tagsList_; }
  const Json::Value& serviceTagsList() const { return serviceTagsList_; }
  // The region text of the region row.
  std::string regionText();
  std::optional<std::string> nation() const { return nation_; }
  // A plain string cannot tell a missing text from an empty one, whereas nation() can, as it
  // returns an optional. The class keeps that difference for the text in hasNationText_.
  const std::string& nationText() const { return nationText_; }

  // ---- Media state ----
  const std::string& sourceURL() const { return sourceURL_; }
  const std::string& outputURL() const { return outputURL_; }
  const std::string& videoURL() const { return videoURL_; }
  // Tests whether a buffer is present, not whether it has content: an engaged optional holding
  // zero bytes still gives true. Only resetting videoData_ turns this false; clearing the vector
  // inside does not.
  bool hasVideoData() const { return videoData_.has_value(); }
  plat::ui::Image::Ptr videoImage() const { return videoImage_; }
  float exportProgress() const { return exportProgress_; }

  // ---- Operations ----
  void setupInfo();
  void doneClick(const SimpleModel& change);
  void selectDate();
  void hideDatePicker();
  void magnifyImage();
  void logoClick();
  void pickerVideoView();
  void pickerSelectVideoView();
  // Being static, it has no access to the screen's sourceURL_, outputURL_ or videoImage_. It works
  // on the address passed in, and the caller has to store the returned picture.
  static plat::ui::Image::Ptr getImage(const std::string& movieURL);
  // The handler gets the session by reference and so no share in its ownership; it should read
  // what it needs during the call. A handler that captures the screen strongly also keeps the
  // screen alive for as long as the handler itself is stored, so a weak capture suits it better.
  void convertVideoQuailtyWithInputURL(const std::string& inputURL, const std::string& outputURL,
                                       std::function<void(plat::ui::MovieExportSession&)> completeHandler);
  void updateExportDisplay();
  void modifyAvatar();
  void modifyVideo();
  void goPlay();

  // ---- Screen ----
  void viewDidLoad() override;
  bool needTitleBar() override { return true; }
  void updateViewForLanguage() override;

  // ---- Results of the editors and pickers ----
  using SingleEditViewControllerDelegate::singleEditViewEndEdited;
  // The using-declaration above is needed because an override hides the other base overloads of
  // the same name; without it, calls through this class would not find them. editType says which
  // value the text belongs to.
  void singleEditViewEndEdited(const std::string& text, int32_t editType) override;
  void selectGenderDidFinish(const std::string& gender) override;
  void localViewPickerResults(const NowLocalModel& model) override;
  void countryListDidSelected(const LocalModel& country) override;
  void priceChangeDidFinish(const std::string& price) override;
  void clickTabBarLeftButton() override;
  void clickTabBarRightButton() override;
  void editTextViewDidFinish(const std::string& text, const std::vector<plat::ui::Image::Ptr>& files,
                             const std::vector<std::string>& fileNames) override;
  void didFinishSelectedMainTags(const std::vector<TagsModel>& groups, int32_t flag) override;
  // The index means something only together with the sheet's tag: button 0 of the avatar sheet and
  // button 0 of the video sheet arrive here as the same number.
  void actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) override;
  void imagePickerControllerDidFinishPickingMediaWithInfo(plat::ui::ImagePickerController& picker,
                                                          const plat::ui::PickedMediaInfo& info) override;
  void imagePickerControllerDidCancel(plat::ui::ImagePickerController& picker) override;
  // The upload's share sent, 0 to 1.
  void setProgress(double progress) override;

  // ---- Table ----
  int numberOfSectionsInTableView(plat::ui::TableView& tableView) override;
  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                         const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int) override;
  std::optional<double> tableViewHeightForFooterInSection(plat::ui::TableView&, int) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  void scrollViewWillBeginDragging(plat::ui::ScrollView& scrollView) override;

 private:
  // A shared_ptr to this object must come from its existing owner. A second one built from the raw
  // pointer would delete the object twice, and during the constructor there is no owner yet.
  std::shared_ptr<EditProfileViewController> self();
  bool networkOrToast() const;
  // The record's changes saved: the delegate told, the cached record in.
  void didSave();
  void addGroup();
  void setupLogoCell();
  void setupNameCell();
  void setupGenderCell();
  void setupAgeCell();
  void setupCityCell();
  void setupNationalityCell();
  void setupIntroduceCell();
  void setupTopicCell();
  void setupTitleCell();
  void setupTeachingCell();
  void setupPriceCell();
  void setupMyVideoCell();
  void setupTeachingTagsList();
  void openTagsPicker();
  void pushTagsPicker();
  void makeDatePicker();
  void openDatePicker();
  void openTitleEditor();
  void openRegionPicker();
  void showVideoSheet();
  void handleVideoResult(plat::ui::ImagePickerController& picker, const plat::ui::PickedMediaInfo& info);
  // A new progress overlay over the key window in the mode (1 upload
  // only, 2 conversion and upload).
  void showOverlay(int64_t mode);
  void removeProgressView();
  void presentPicker(const std::shared_ptr<plat::ui::ImagePickerController>& picker);
  // Takes the cell as a parameter, so one routine can serve all nine MyInfoTableViewCell fields.
  // The two bools stand side by side, and the compiler accepts them swapped, so mind their order:
  // line first, then arrow.
  void decorateInfoCell(MyInfoTableViewCell& cell, bool bottomLine, bool arrow);

  // A successful save puts another object here, so a pointer obtained earlier from userModel() may
  // still name the previous record. Ask again after a save instead of keeping it.
  std::shared_ptr<UserModel> userModel_;
  std::weak_ptr<EditProfileDelegate> delegate_;
  bool isEdit_ = false;
  bool isSelf_ = false;
  bool isTeacher_ = false;
  // Has neither setter nor getter, unlike the three flags above, so only this class's own methods
  // can change it.
  bool isChinese_ = false;
  std::vector<Section> dataList_;
  std::shared_ptr<plat::ui::TableView> tableView_;
  std::shared_ptr<MyLogoTableViewCell> logoCell_;
  std::shared_ptr<MyInfoTableViewCell> nameCell_, genderCell_, ageCell_, cityCell_, nationalityCell_,
      introduceCell_, topicCell_, titleCell_, priceCell_;
  std::shared_ptr<TagsCell> teachingCell_;
  std::shared_ptr<MyVideoTableViewCell> myVideoCell_;
  // An empty optional means that no value is set, which differs from a value that is an empty
  // string. Test has_value() before reading.
  std::optional<std::string> nation_, province_, city_;
  std::string nationText_, provinceText_, cityText_;
  bool hasNationText_ = false;
  // The nationality has its own pair of fields, separate from the similarly named nation_ and
  // nationText_, which belong to the region.
  std::string nationality_;
  std::string nationalityText_;
  std::vector<BQableModel> tagsList_;
  // Starts as a JSON array rather than JSON null, so isArray() holds and size() is 0 before
  // anything has been stored.
  Json::Value serviceTagsList_{Json::arrayValue};
  std::shared_ptr<plat::ui::DatePicker> datePicker_;
  std::shared_ptr<plat::ui::View> cover_;
  std::shared_ptr<plat::ui::TextField> textField_;
  std::shared_ptr<BQToolBar> toolBar_;
  // Media.
  std::shared_ptr<ShowProgressView> showProgressView_;
  std::string sourceURL_;
  std::string outputURL_;
  plat::ui::Image::Ptr videoImage_;
  // The bytes stay in memory for as long as the optional is engaged, so reset it once they are no
  // longer needed.
  std::optional<std::vector<uint8_t>> videoData_;
  std::string videoURL_;
  // This share keeps the session alive after the method that created it has returned.
  std::shared_ptr<plat::ui::MovieExportSession> exportSession_;
  // A bare number owns nothing: destroying the screen or overwriting this field does not stop a
  // timer. Cancel the running one explicitly before the handle is lost.
  uint64_t exportProgressBarTimer_ = 0;
  // A float, while the upload's share reaches setProgress as a double. Avoid testing the two for
  // equality: 0.1f widened to double is not 0.1.
  float exportProgress_ = 0;
};
