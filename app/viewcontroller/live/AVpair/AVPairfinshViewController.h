// AVPairfinshViewController: the student's page after a one-to-one lesson:
// the lesson's length and charge (struck price and unpaid part when there
// are any), a share button, and the evaluation of the teacher with one to
// five stars and up to seven tags, sent as "singlelive/evaluate/submit".
// The lesson screen opens it on top of the lesson's own presented stack
// (`EntryStyle` YES: leaving dismisses that stack, clears the device busy
// flag and posts "EXITAVPAIRROOM"); the lesson lists push it for a lesson
// not yet evaluated (`EntryStyle` NO: leaving pops it) and refresh their row
// through `voidblock`, run once the server accepted the evaluation. Amounts
// are fen texts read as numbers (missing: 0). Held by std::shared_ptr; main
// thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"

class JHTagEditView;
class UserModel;
namespace plat {
struct Notification;
}
namespace plat::ui {
class Button;
class ImageView;
class Label;
class ScrollView;
class ScrollViewDelegate;
class View;
}  // namespace plat::ui

inline constexpr const char* kEvaluateSubmitApi = "singlelive/evaluate/submit";
inline constexpr const char* kShareUserApi = "/base/share/createStaticUser";
// The star and button tags.
inline constexpr int kFinishSubmitTag = 0;
inline constexpr int kFinishLaterTag = 1;
inline constexpr int kFinishMaxTags = 7;

class AVPairfinshViewController : public BaseViewController {
 public:
  AVPairfinshViewController();
  ~AVPairfinshViewController() override;

  int64_t time() const { return time_; }
  void setTime(int64_t minutes) { time_ = minutes; }
  bool entryStyle() const { return entryStyle_; }
  void setEntryStyle(bool dismisses) { entryStyle_ = dismisses; }
  bool isteacher() const { return isteacher_; }
  void setIsteacher(bool on) { isteacher_ = on; }
  const std::string& teacher_id() const { return teacher_id_; }
  void setTeacher_id(const std::string& uid) { teacher_id_ = uid; }
  const std::string& strroomcode() const { return strroomcode_; }
  void setStrroomcode(const std::string& recordId) { strroomcode_ = recordId; }
  const std::string& payment() const { return payment_; }
  void setPayment(const std::string& fen) { payment_ = fen; }
  const std::string& unpay() const { return unpay_; }
  void setUnpay(const std::string& fen) { unpay_ = fen; }
  const std::string& total_price() const { return total_price_; }
  void setTotal_price(const std::string& fen) { total_price_ = fen; }
  bool needBackBtn() const { return needBackBtn_; }
  void setNeedBackBtn(bool on) { needBackBtn_ = on; }
  const std::shared_ptr<UserModel>& otherusermode() const { return otherusermode_; }
  void setOtherusermode(std::shared_ptr<UserModel> model) { otherusermode_ = std::move(model); }
  // Run after the server accepted the evaluation (code 0).
  const std::function<void()>& voidblock() const { return voidblock_; }
  void setVoidblock(std::function<void()> block) { voidblock_ = std::move(block); }

  bool needTitleBar() override { return true; }
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  // ---- Actions ----
  void right();
  void btnstart(plat::ui::Button& star);
  void tipbtn(plat::ui::Button& tag);
  void btncom(plat::ui::Button& button);
  void logout();
  void tagsReachLimit(int64_t count);
  void keyboardWasChange(const plat::Notification& notification);

  // ---- What the page shows, for tests ----
  const std::string& strstart() const { return strstart_; }
  const std::string& tagtext() const { return tagtext_; }
  const std::vector<std::shared_ptr<plat::ui::Button>>& starButtons() const { return stars_; }
  const std::vector<std::shared_ptr<plat::ui::Button>>& tagButtons() const { return tagButtons_; }
  const std::shared_ptr<JHTagEditView>& tagEditor() const { return editor_; }
  const std::shared_ptr<plat::ui::Button>& submitButton() const { return submit_; }
  const std::shared_ptr<plat::ui::Button>& laterButton() const { return later_; }
  // The speech bubble over the avatar.
  const std::shared_ptr<plat::ui::ImageView>& bubbleView() const { return bubble_; }
  // The charge line, and the red lines under it (none when not shown).
  const std::shared_ptr<plat::ui::Label>& chargeLabel() const { return charge_; }
  const std::shared_ptr<plat::ui::View>& strikeLine() const { return strike_; }
  const std::shared_ptr<plat::ui::Label>& discountLabel() const { return discount_; }
  const std::shared_ptr<plat::ui::Label>& unpaidLabel() const { return unpaid_; }

  // Whether the charge line strikes the price: the price before discount
  // exceeds the charge plus the unpaid part.
  static bool strikesPrice(const std::string& totalPrice, const std::string& payment, const std::string& unpay);

 private:
  void initdata();
  void inituiwith(const std::shared_ptr<UserModel>& model);
  void layoutFees(plat::ui::View& content, double x, double y, double width);
  void leave(bool evaluated);
  std::weak_ptr<AVPairfinshViewController> weakSelf();

  int64_t time_ = 0;
  bool entryStyle_ = false;
  bool isteacher_ = false;
  std::string teacher_id_;
  std::string strroomcode_;
  std::string payment_;
  std::string unpay_;
  std::string total_price_;
  bool needBackBtn_ = false;
  std::shared_ptr<UserModel> otherusermode_;
  std::function<void()> voidblock_;

  std::string strstart_ = "0";
  std::string tagtext_;
  std::vector<std::string> tiparray_;
  std::shared_ptr<plat::ui::ScrollView> scroll_;
  std::shared_ptr<plat::ui::View> content_;
  std::shared_ptr<plat::ui::ImageView> bubble_;
  std::shared_ptr<plat::ui::ImageView> avatar_;
  std::vector<std::shared_ptr<plat::ui::Button>> stars_;
  std::vector<std::shared_ptr<plat::ui::Button>> tagButtons_;
  std::shared_ptr<JHTagEditView> editor_;
  std::shared_ptr<plat::ui::Button> submit_;
  std::shared_ptr<plat::ui::Button> later_;
  std::shared_ptr<plat::ui::Label> charge_;
  std::shared_ptr<plat::ui::View> strike_;
  std::shared_ptr<plat::ui::Label> discount_;
  std::shared_ptr<plat::ui::Label> unpaid_;
  std::shared_ptr<plat::ui::ScrollViewDelegate> scrollDelegate_;
  bool built_ = false;
};
