// BQChatToolBarView: the input bar under a chat: one row (voice toggle,
// text field or hold-to-talk button, emoji toggle, more toggle) and three
// lower panels it raises under the row (the system keyboard, the emoji
// keyboard, the more panel). It hands its host text to send, a picked
// photo, a voice recording with its length and a request to publish a
// live class, and after every change of its geometry its height and top
// edge. It drives the recording overlay (one recording lasts at most 60
// ticks of 1 s) and the system picture picker, which it presents through
// the host's screen. Made with initWithFrame(); owned by its host; main
// thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/chat/BQAudioButton.h"
#include "app/chat/BQEmojBoardView.h"
#include "app/chat/BQMoreView.h"
#include "platform/MainLoop.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

class BQEmojListView;
class BQImAudioRecordView;
namespace plat::ui {
class Button;
class Label;
class ViewController;
}  // namespace plat::ui

inline constexpr double kChatToolRowHeight = 54;
inline constexpr double kChatToolMaxRowHeight = 132;
inline constexpr double kChatToolMaxTextHeight = 112;
inline constexpr double kChatToolTextHeight = 34;
inline constexpr double kChatToolPanelHeight = 216;
inline constexpr size_t kChatToolMaxTextUnits = 2000;
inline constexpr int kChatToolMaxTicks = 60;
// Toggle tags.
inline constexpr int kChatToolEmojTag = 1;
inline constexpr int kChatToolMoreTag = 2;
inline constexpr int kChatToolVoiceTag = 3;

class BQChatToolBarViewDelegate {
 public:
  virtual ~BQChatToolBarViewDelegate() = default;
  virtual void sendText(const std::string& text) { (void)text; }
  virtual void didChangeToolBarHight(double height) { (void)height; }
  // A photo taken or chosen and confirmed; `movieData` is always empty.
  virtual void getImage(const plat::ui::Image::Ptr& image, const std::string& movieData) {
    (void)image;
    (void)movieData;
  }
  virtual void sendAudioData(const std::string& data, uint64_t duration) {
    (void)data;
    (void)duration;
  }
  virtual void goLiving() {}
  virtual void didChangeTextViewY(double y, bool isShow) {
    (void)y;
    (void)isShow;
  }
  virtual void didChangeText(const std::string& text) { (void)text; }
  // The screen the bar presents its picture picker from; none: no picker.
  virtual plat::ui::ViewController* presentingScreen() { return nullptr; }
};

class BQChatToolBarView : public plat::ui::View,
                          public plat::ui::TextViewDelegate,
                          public BQEmojBoardDelegate,
                          public BQMoreViewDelegate,
                          public plat::ui::ImagePickerControllerDelegate,
                          public BQAudioButtonDelegate {
 public:
  // A bar of the screen's width, 54 high.
  static std::shared_ptr<BQChatToolBarView> init();
  static std::shared_ptr<BQChatToolBarView> initWithFrame(const plat::ui::Rect& frame);
  explicit BQChatToolBarView(const plat::ui::Rect& frame);
  ~BQChatToolBarView() override;

  void setDelegate(std::weak_ptr<BQChatToolBarViewDelegate> delegate) { delegate_ = std::move(delegate); }
  int64_t from_type() const { return from_type_; }
  void setFrom_type(int64_t type) { from_type_ = type; }

  // Collapses the bar: panels away, keyboard resigned.
  void hidden();
  void hiddenKeyBoard() { hidden(); }
  // For hosts without the more panel.
  void hiddenMore();
  // Leaves voice mode and raises the keyboard.
  void inToText();
  bool endEditing(bool force);
  void btnAction(int tag);

  bool isShow() const { return isShow_; }
  double keyBoardH() const { return keyBoardH_; }
  double toolBarViewH() const { return toolBarViewH_; }
  int32_t times() const { return times_; }
  bool isTicking() const { return timer_.isValid(); }
  const std::shared_ptr<plat::ui::TextView>& textInputView() const { return textInputView_; }
  const std::shared_ptr<plat::ui::Label>& placeholder() const { return placeholder_; }
  const std::shared_ptr<plat::ui::View>& toolBarView() const { return toolBarView_; }
  const std::shared_ptr<BQMoreView>& moreView() const { return moreView_; }
  const std::shared_ptr<BQEmojListView>& emojView() const { return emojView_; }
  const std::shared_ptr<BQImAudioRecordView>& imARView() const { return imARView_; }
  const std::shared_ptr<BQAudioButton>& voiceBtn() const { return voiceBtn_; }
  const std::shared_ptr<plat::ui::Button>& emojBtn() const { return emojBtn_; }
  const std::shared_ptr<plat::ui::Button>& moreBtn() const { return moreBtn_; }
  const std::shared_ptr<plat::ui::Button>& yyBtn() const { return yyBtn_; }
  const std::shared_ptr<plat::ui::ImagePickerController>& imagePicker() const { return imagePicker_; }
  const std::string& audioData() const { return audioData_; }
  uint64_t duration() const { return duration_; }
  const std::string& filePath() const { return filePath_; }

  // ---- Text field ----
  bool textViewShouldBeginEditing(plat::ui::TextView& view) override;
  void textViewDidBeginEditing(plat::ui::TextView& view) override;
  bool textViewShouldChangeTextInRange(plat::ui::TextView& view, plat::text::Range range,
                                       const std::string& replacement) override;
  void textViewDidChange(plat::ui::TextView& view) override;
  void textViewDidChangeSelection(plat::ui::TextView& view) override;

  // ---- Emoji keyboard ----
  void emojSelect(const EmojInfo& emoj) override;
  void emojDelete() override;
  void emojSend() override;

  // ---- More panel ----
  void moreViewPhotoAction() override;
  void moreViewCameraAction() override;
  void moreViewFileAction() override;

  // ---- Picker ----
  void imagePickerControllerDidFinishPickingMediaWithInfo(plat::ui::ImagePickerController& picker,
                                                          const plat::ui::PickedMediaInfo& info) override;
  void imagePickerControllerDidCancel(plat::ui::ImagePickerController& picker) override;

  // ---- Hold-to-talk ----
  void beginRecord() override;
  void readyOutUp() override;
  void readyInUp() override;
  void outUp() override;
  void inUp() override;
  bool startRecord();
  void stopRecord();

  void layoutSubviews() override;

 private:
  void build();
  std::shared_ptr<plat::ui::Button> toggle(int tag, const char* image);
  void placeRow();
  void refreshMainFrame();
  void show();
  void updateMyHeight();
  void willShowInputTextViewToHeight();
  void setRowHeight(double height);
  // Row height from the text (textViewDidChange's work).
  void fitText();
  void sendCurrentText();
  void sendAudio();
  void audioPowerChange();
  void keyboardwillChangeFrame(const plat::Notification& note);
  void choosePicker(plat::ui::ImagePickerSourceType source);
  BQChatToolBarViewDelegate* delegate() const { return delegate_.lock().get(); }

  plat::ui::Rect mainFrame_;
  bool isShow_ = false;
  double keyBoardH_ = kChatToolPanelHeight;
  std::shared_ptr<BQEmojListView> emojView_;
  std::shared_ptr<plat::ui::Button> btn_;
  plat::Timer timer_;
  int32_t times_ = 0;
  double toolBarViewH_ = kChatToolRowHeight;
  std::weak_ptr<BQChatToolBarViewDelegate> delegate_;
  std::shared_ptr<plat::ui::TextView> textInputView_;
  std::shared_ptr<plat::ui::Label> placeholder_;
  std::shared_ptr<plat::ui::View> toolBarView_;
  std::shared_ptr<plat::ui::Button> emojBtn_;
  std::shared_ptr<plat::ui::Button> moreBtn_;
  std::shared_ptr<plat::ui::Button> yyBtn_;
  std::shared_ptr<BQAudioButton> voiceBtn_;
  std::shared_ptr<plat::ui::ImagePickerController> imagePicker_;
  std::string audioData_;
  uint64_t duration_ = 0;
  std::string filePath_;
  std::shared_ptr<BQMoreView> moreView_;
  std::shared_ptr<BQImAudioRecordView> imARView_;
  int64_t from_type_ = 1;
  // A recording is under way: a release after the automatic stop at the
  // last tick finds none and is ignored.
  bool recording_ = false;
  bool moreHidden_ = false;
};
