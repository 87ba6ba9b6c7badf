// BQCreateLiveViewController: "马上开课" / "预约开课", the teacher's form for
// a new live course: a cover picked from the camera or the album (cut to a
// 1.6:1 band and kept as a file in the temporary folder), the start time
// (now or later), a title of at most 15 characters, the themes, the length
// in minutes and the fee in coins. Submitting checks the form in order,
// shows the first failed check's text, and uploads the cover with the
// fields in one multipart request; a course that starts now counts down
// 3 s and is entered through LiveUtil, a booked one is confirmed and the
// screen closes. Both post "40001". Presented in a navigation screen of
// its own; main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseViewController.h"
#include "app/ui/BQActionSheet.h"
#include "app/ui/BQCustomAlertView.h"
#include "platform/ui/ImagePickerController.h"

class BQDateTimePicker;
class BQLMultiSelectViewController;

namespace plat {
struct Notification;
}  // namespace plat
namespace plat::ui {
class ImageView;
class Label;
class ScrollView;
class TextField;
}  // namespace plat::ui

class BQCreateLiveViewController : public BaseViewController,
                                   public BQActionSheetDelegate,
                                   public BQCustomAlertViewDelegate,
                                   public plat::ui::ImagePickerControllerDelegate {
 public:
  static constexpr int kSubmitTag = 101;
  static constexpr double kCoverAreaHeight = 120;
  static constexpr double kRowPitch = 64;
  static constexpr double kSubmitAreaHeight = 65;
  static constexpr size_t kTitleLimit = 15;
  static constexpr const char* kNowTitle = "马上开课";
  static constexpr const char* kBookTitle = "预约开课";
  static constexpr const char* kAddCoverText = "添加封面";

  ~BQCreateLiveViewController() override;
  void viewDidLoad() override;

  void clickBtn(int tag);
  void submit();
  void left();
  void tapGesture();
  void handleGesture();
  void keyboardwillChangeFrame(const plat::Notification& notification);
  void setTimeText(const std::string& text);
  void setThemeArray(const std::vector<std::string>& themes);
  // A message in an alert of one "确定" button.
  void showAlert(const std::string& message);

  // ---- Sheet, alert and picker ----
  void actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) override;
  void clickedButtonAtIndexView(BQCustomAlertView& alert, int64_t buttonIndex) override;
  void imagePickerControllerDidFinishPickingMediaWithInfo(plat::ui::ImagePickerController& picker,
                                                          const plat::ui::PickedMediaInfo& info) override;
  void imagePickerControllerDidCancel(plat::ui::ImagePickerController& picker) override;

  const std::vector<std::shared_ptr<plat::ui::TextField>>& setData() const { return setData_; }
  const std::shared_ptr<plat::ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<plat::ui::ImageView>& headImageView() const { return headImageView_; }
  const std::shared_ptr<plat::ui::Label>& headImageViewTitle() const { return headImageViewTitle_; }
  const std::shared_ptr<BQDateTimePicker>& picker() const { return picker_; }
  const std::shared_ptr<BQLMultiSelectViewController>& selvc() const { return selvc_; }
  const std::string& path() const { return path_; }
  bool isNow() const { return isNow_; }
  const std::string& timeText() const { return timeText_; }
  const std::string& timeStamp() const { return timeStamp_; }
  const std::string& theme() const { return theme_; }
  // The caption strip and button of each row, in order.
  const std::vector<std::shared_ptr<plat::ui::Button>>& rowButtons() const { return rowButtons_; }
  const std::shared_ptr<plat::ui::Button>& submitButton() const { return submitButton_; }

 private:
  void openPicker(plat::ui::ImagePickerSourceType source, const std::string& unavailableText);
  void created(const Json::Value& answer);

  std::vector<std::string> data_;
  std::vector<std::shared_ptr<plat::ui::TextField>> setData_;
  std::shared_ptr<plat::ui::ScrollView> scrollView_;
  std::shared_ptr<plat::ui::ImageView> headImageView_;
  std::shared_ptr<BQDateTimePicker> picker_;
  std::string path_;
  std::shared_ptr<BQLMultiSelectViewController> selvc_;
  std::shared_ptr<plat::ui::View> midView_;
  std::shared_ptr<plat::ui::Label> headImageViewTitle_;
  bool isNow_ = false;
  std::string timeText_;
  std::string timeStamp_;
  std::string theme_;
  std::vector<std::shared_ptr<plat::ui::Button>> rowButtons_;
  std::shared_ptr<plat::ui::Button> submitButton_;
  std::shared_ptr<BQActionSheet> sheet_;
};
