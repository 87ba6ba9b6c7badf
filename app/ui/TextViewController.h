// TextViewController: the full-screen editor of a long text with pictures
// between its lines (an introduction). Pictures travel inside the text as
// markers "[" + name + "]"; the caller pushes the screen with the text and
// a delegate, the user types and inserts pictures from the camera or the
// album, and "done" checks the text, hands it back with its pictures and
// pops the screen. Type 0 texts keep their pictures on the server (stored
// ones are downloaded for display); other types hold them in `files`,
// last picture of the text first. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "app/ui/BQActionSheet.h"
#include "platform/Text.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/InterfaceFile.h"

namespace plat::ui {
class AttributedString;
class Button;
class Label;
class TextView;
}  // namespace plat::ui

class BQTextAttachment;

class TextViewControllerDelegate {
 public:
  virtual ~TextViewControllerDelegate() = default;
  virtual void editTextViewDidFinish(const std::string& text, const std::vector<plat::ui::Image::Ptr>& files,
                                     const std::vector<std::string>& fileNames) = 0;
};

class TextViewController : public BaseViewController,
                           public plat::ui::InterfaceFileOwner,
                           public plat::ui::ImagePickerControllerDelegate,
                           public BQActionSheetDelegate {
 public:
  static constexpr int64_t kDefaultMaxCount = 1000;
  static constexpr size_t kMaxPictures = 10;
  static constexpr int64_t kSheetTag = 1;
  static constexpr double kTipFontSize = 12;
  static constexpr double kTextFontSize = 15;
  static constexpr double kLineSpacing = 5;
  // A marker's picture when its name tells no size.
  static constexpr double kUnknownPictureSide = 100;
  static const char* const kInterfaceFile;  // "TextViewController"
  static const char* const kPlaceholderPicture;  // "head"

  TextViewController();
  ~TextViewController() override;

  // ---- Set by the caller ----
  const std::string& content() const { return content_; }
  void setContent(const std::string& c) { content_ = c; }
  void setDelegate(std::weak_ptr<TextViewControllerDelegate> d) { delegate_ = std::move(d); }
  int64_t type() const { return type_; }
  void setType(int64_t t) { type_ = t; }
  const std::vector<plat::ui::Image::Ptr>& files() const { return files_; }
  void setFiles(std::vector<plat::ui::Image::Ptr> f) { files_ = std::move(f); }
  int64_t maxCount() const { return maxCount_; }
  void setMaxCount(int64_t n) { maxCount_ = n; }
  const std::optional<std::string>& notNullTip() const { return notNullTip_; }
  void setNotNullTip(const std::optional<std::string>& t) { notNullTip_ = t; }
  const std::optional<std::string>& maxLengthTip() const { return maxLengthTip_; }
  void setMaxLengthTip(const std::optional<std::string>& t) { maxLengthTip_ = t; }
  const std::string& rightMenuText() const { return rightMenuText_; }
  void setRightMenuText(const std::string& t) { rightMenuText_ = t; }

  // ---- Views and working state ----
  std::shared_ptr<plat::ui::Label> tipLabel() const { return tipLabel_.lock(); }
  std::shared_ptr<plat::ui::TextView> textView() const { return textView_.lock(); }
  std::shared_ptr<plat::ui::Button> chooseBtn() const { return chooseBtn_.lock(); }
  // The text view's distance from the bottom of the screen.
  double bottomConstraint() const { return bottomConstraint_; }
  const std::vector<std::shared_ptr<BQTextAttachment>>& attachmentArrM() const { return attachmentArrM_; }
  const std::vector<plat::ui::Image::Ptr>& images() const { return images_; }
  const std::vector<std::string>& imageNames() const { return imageNames_; }
  double imageWidth() const { return imageWidth_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;

  // ---- Actions ----
  void done();
  void clickBtn();
  // The picture on a line of its own at the caret.
  void insertImage(const plat::ui::Image::Ptr& image);
  // The shown text with every picture written as its marker; refills
  // imageNames, images and files (last picture first).
  std::string getTextViewText(plat::ui::TextView& textView);
  static std::vector<plat::text::Range> numOfImages(const std::string& text);
  plat::ui::AttributedString stringToAttributeString(const std::string& text) const;
  void setupAttachmentArrM(const std::string& text);
  // Shows `content` again (a download arrived).
  void rereash();
  void resetTextStyle();
  static double heightOftext(const std::string& text);
  // The name of a new picture: getFileName's name, then twice the whole
  // width and height.
  static std::string newPictureName(plat::ui::Size size);
  // The size a marker's name gives its picture, at most imageWidth wide.
  plat::ui::Size pictureSizeForName(const std::string& name) const;

  void actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) override;
  void imagePickerControllerDidFinishPickingMediaWithInfo(plat::ui::ImagePickerController& picker,
                                                          const plat::ui::PickedMediaInfo& info) override;
  void imagePickerControllerDidCancel(plat::ui::ImagePickerController& picker) override;

 private:
  std::shared_ptr<TextViewController> self();
  void onKeyboardNotification(double bottom);
  void layoutTextView();

  std::string content_;
  std::weak_ptr<TextViewControllerDelegate> delegate_;
  int64_t type_ = 0;
  std::vector<plat::ui::Image::Ptr> files_;
  int64_t maxCount_ = 0;
  std::optional<std::string> notNullTip_;
  std::optional<std::string> maxLengthTip_;
  std::string rightMenuText_;

  std::weak_ptr<plat::ui::Label> tipLabel_;
  std::weak_ptr<plat::ui::TextView> textView_;
  std::weak_ptr<plat::ui::Button> chooseBtn_;
  double bottomConstraint_ = 0;
  std::vector<std::shared_ptr<BQTextAttachment>> attachmentArrM_;
  std::vector<plat::ui::Image::Ptr> images_;
  std::vector<std::string> imageNames_;
  double imageWidth_ = 0;
};
