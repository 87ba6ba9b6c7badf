// BecomeSuperStudent: the confirmation card of a super-student purchase
// over a dimmed window: the teacher's name, what a super student gets, the
// price in coins on the confirm button. Confirming sends the purchase
// through SuperStudentMgr (one request at a time), hands every reply to
// `option`, and then closes, except on 306 (balance too low): the card
// only turns invisible and stays in the window so that it can show again
// after a recharge. The dimming view and the card live in the key window
// from creation until hide(). From the interface file "BecomeSuperStudent"
// (registered here). Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <json/value.h>

#include "app/core/BaseView.h"
#include "platform/ui/InterfaceFile.h"

class BaseViewController;
namespace plat::ui {
class Button;
class Label;
class ScrollView;
}  // namespace plat::ui

class BecomeSuperStudent : public BaseView, public plat::ui::InterfaceFileOwner {
 public:
  using Option = std::function<void(const Json::Value& reply)>;
  static constexpr const char* kInterfaceFile = "BecomeSuperStudent";
  static constexpr const char* kClassName = "BecomeSuperStudent";
  // The server's "balance too low".
  static constexpr int kBalanceTooLowCode = 306;
  static constexpr double kSideMargin = 50;

  using BaseView::BaseView;
  // The card built, its texts set, laid out, transparent in its dimming
  // view in the key window.
  static std::shared_ptr<BecomeSuperStudent> initWithVC(const std::shared_ptr<BaseViewController>& vc,
                                                        const std::string* nickname, int32_t coins,
                                                        int32_t productId, const std::string& teacherUid);
  // The card without texts or values, laid out the same way.
  static std::shared_ptr<BecomeSuperStudent> create();
  static void registerInterfaceFile();
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;

  void setOption(Option block) { option_ = std::move(block); }
  const Option& option() const { return option_; }
  // Fades the card and its dimming view in (0.25 s).
  void show();
  // Clears the option and the opener and takes both out of the window.
  void hide();
  void showViaAlpha();
  void hideViaAlpha();
  void confirmClick();
  void cancelClick();

  std::shared_ptr<plat::ui::Label> topLabel() const { return topLabel_.lock(); }
  std::shared_ptr<plat::ui::Label> label(int i) const { return labels_[i - 1].lock(); }
  std::shared_ptr<plat::ui::Label> dot(int i) const { return dots_[i - 1].lock(); }
  std::shared_ptr<plat::ui::Label> bottomLabel() const { return bottomLabel_.lock(); }
  std::shared_ptr<plat::ui::Button> confirmBtn() const { return confirmBtn_.lock(); }
  std::shared_ptr<plat::ui::Button> cancelBtn() const { return cancelBtn_.lock(); }
  std::shared_ptr<plat::ui::ScrollView> scrollView() const { return scrollView_.lock(); }
  std::shared_ptr<plat::ui::View> contentView() const { return contentView_.lock(); }
  std::shared_ptr<plat::ui::View> background() const { return background_.lock(); }
  double dotHeight(int i) const { return dotHeights_[i - 1]; }
  double contentViewHeight() const { return contentViewHeight_; }
  std::shared_ptr<BaseViewController> superVC() const { return superVC_.lock(); }
  const std::string& nickname() const { return nickname_; }
  int32_t coins() const { return coins_; }
  int32_t product_id() const { return productId_; }
  const std::string& teacher_uid() const { return teacherUid_; }
  bool isRequesting() const { return isRequesting_; }

 private:
  void setTexts();
  void layOut();
  void replied(const Json::Value& reply);

  std::weak_ptr<plat::ui::Label> topLabel_;
  std::weak_ptr<plat::ui::Label> labels_[6];
  std::weak_ptr<plat::ui::Label> dots_[6];
  std::weak_ptr<plat::ui::Label> bottomLabel_;
  std::weak_ptr<plat::ui::Button> confirmBtn_;
  std::weak_ptr<plat::ui::Button> cancelBtn_;
  std::weak_ptr<plat::ui::View> contentView_;
  std::weak_ptr<plat::ui::ScrollView> scrollView_;
  double dotHeights_[6] = {0, 0, 0, 0, 0, 0};
  double contentViewHeight_ = 0;
  std::weak_ptr<BaseViewController> superVC_;
  std::string nickname_;
  int32_t coins_ = 0;
  int32_t productId_ = 0;
  std::string teacherUid_;
  Option option_;
  // The window holds the dimming view, which holds the card.
  std::weak_ptr<plat::ui::View> background_;
  bool isRequesting_ = false;
};
