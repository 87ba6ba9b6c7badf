// BQPublishInTextView: the publish screen's input bar, a 45-point strip
// with an emoji button that rides on the system keyboard or on the emoji
// board below it. It drives the screen's text view (handed in): the Done
// key lowers the bar instead of breaking the line, emoji are appended as
// their Unicode text and deleted whole from the end, the caret is kept in
// sight and the placeholder shows only on an empty text. The delegate
// hears the bar's top edge (in screen coordinates) after every move and
// each change the board made. Made with init(); owned by its screen; main
// thread.
#pragma once

#include <memory>

#include "app/chat/BQEmojBoardView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

class BQEmojListView;
namespace plat {
struct Notification;
}
namespace plat::ui {
class Button;
class Label;
}  // namespace plat::ui

inline constexpr double kPublishInTextBarHeight = 45;
inline constexpr double kPublishInTextBoardHeight = 216;
inline constexpr int kPublishInTextEmojTag = 1;

class BQPublishInTextViewDelegate {
 public:
  virtual ~BQPublishInTextViewDelegate() = default;
  virtual void didChangeTextViewY(double y, bool isShow) {
    (void)y;
    (void)isShow;
  }
  virtual void didChange() {}
};

class BQPublishInTextView : public plat::ui::View, public plat::ui::TextViewDelegate, public BQEmojBoardDelegate {
 public:
  // A bar of the screen's width just below the screen's bottom.
  static std::shared_ptr<BQPublishInTextView> init();
  explicit BQPublishInTextView(const plat::ui::Rect& frame);
  ~BQPublishInTextView() override;

  void setTextInputView(const std::shared_ptr<plat::ui::TextView>& textView);
  const std::shared_ptr<plat::ui::TextView>& textInputView() const { return textInputView_; }
  const std::shared_ptr<plat::ui::Label>& placeholder() const { return placeholder_; }
  const std::shared_ptr<plat::ui::Button>& emojButton() const { return emojButton_; }
  const std::shared_ptr<BQEmojListView>& emojView() const { return emojView_; }
  const std::shared_ptr<plat::ui::View>& toolBarView() const { return toolBarView_; }
  void setDelegate(std::weak_ptr<BQPublishInTextViewDelegate> d) { delegate_ = std::move(d); }
  double keyBoardH() const { return keyBoardH_; }
  bool isNeedHidden() const { return isNeedHidden_; }

  void show();
  void hidden();
  void btnAction(int tag);
  void keyboardwillChangeFrame(const plat::Notification& note);

  // ---- The board ----
  void emojSelect(const EmojInfo& emoj) override;
  void emojDelete() override;
  void emojSend() override {}

  // ---- The text view ----
  void textViewDidChangeSelection(plat::ui::TextView& textView) override;
  bool textViewShouldChangeTextInRange(plat::ui::TextView& textView, plat::text::Range range,
                                       const std::string& replacement) override;
  void textViewDidChange(plat::ui::TextView& textView) override;

 private:
  void build();
  void tellDelegate(double y, bool isShow);

  std::shared_ptr<plat::ui::View> toolBarView_;
  std::shared_ptr<plat::ui::View> bottomLine_;
  std::shared_ptr<plat::ui::Button> emojButton_;
  std::shared_ptr<BQEmojListView> emojView_;
  std::shared_ptr<plat::ui::TextView> textInputView_;
  std::shared_ptr<plat::ui::Label> placeholder_;
  std::weak_ptr<BQPublishInTextViewDelegate> delegate_;
  double keyBoardH_ = kPublishInTextBoardHeight;
  plat::ui::Rect mainFrame_;
  bool isNeedHidden_ = false;
};
