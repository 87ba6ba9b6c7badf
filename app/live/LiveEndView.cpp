/*
 * Shows the end of a live course as a view whose layout is built in code and registered under an
 * interface file name. awakeFromNib finds the subviews by tag and hides most of them until data
 * arrives. The owner must call setLiveinfo before loadData, which settles the user's role and then
 * sends two independent requests: the teacher's record picks the note or follow button, and the
 * bill goes to setData, which reveals the content box. btnClick follows the teacher that loadData
 * stored.
 */
#include "app/live/LiveEndView.h"

#include "app/account/LoginMgr.h"
#include "app/account/LoginUserModel.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/AppServerMgr.h"
#include "app/core/JOSN.h"
#include "app/core/LangUtil.h"
#include "app/core/ModelUtils.h"
#include "app/home/follow/FollowMgr.h"
#include "app/live/LiveBillModel.h"
#include "app/live/LiveEndText.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"

namespace {
namespace liveendview {
namespace ui = plat::ui;
constexpr const char* kPlaceholder = "default_head.jpg";
constexpr const char* kImagePath = "user/image/";

// Gives null both for a missing tag and for a view of another type, which is why the members
// filled from it are tested before use.
template <class T>
std::shared_ptr<T> tagged(ui::View& root, int tag) {
  ui::View* v = root.viewWithTag(tag);
  return v ? std::dynamic_pointer_cast<T>(v->shared()) : nullptr;
}

// The tag given here is what awakeFromNib later searches for; the label is returned so that build
// can set its colour.
std::shared_ptr<ui::Label> label(ui::View& parent, int tag, const ui::Rect& frame, double size) {
  auto l = std::make_shared<ui::Label>(frame);
  l->setTag(tag);
  l->setFont(ui::Font::systemFontOfSize(size));
  l->setTextAlignment(ui::TextAlignment::Center);
  parent.addSubview(l);
  return l;
}

// The layout: a dark screen with the course picture in a centred box, the
// texts under it and the ended button at the bottom.
std::vector<std::shared_ptr<ui::View>> build(ui::InterfaceFileLoad&) {
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  const double w = screen.width();
  auto root = std::make_shared<LiveEndView>(screen);
  root->setBackgroundColor(ui::Color::rgba(0.16, 0.16, 0.18));
  auto box = std::make_shared<ui::View>(ui::Rect(20, 80, w - 40, 330));
  box->setTag(LiveEndView::kViewBox);
  root->addSubview(box);
  // Centred in the box, which is 40 narrower than the screen: at a width of 375 the box has 335
  // and the picture starts at (375 - 40 - 120) / 2 = 107.5.
  auto img = std::make_shared<ui::ImageView>(ui::Rect((w - 40 - 120) / 2, 0, 120, 120));
  img->setTag(LiveEndView::kImg);
  box->addSubview(img);
  label(*box, LiveEndView::kLabDesc, ui::Rect(0, 130, w - 40, 40), 14)->setTextColor(ui::Color::whiteColor());
  label(*box, LiveEndView::kLabTime, ui::Rect(0, 180, w - 40, 20), 14)->setTextColor(ui::Color::whiteColor());
  label(*box, LiveEndView::kLabMoney, ui::Rect(0, 210, w - 40, 20), 14)->setTextColor(ui::Color::whiteColor());
  label(*box, LiveEndView::kLab1, ui::Rect(0, 245, w - 40, 20), 13)->setTextColor(ui::Color::lightGrayColor());
  // Shares its frame with the label above, so the two must not be visible together; btnClick hides
  // the first before it shows this one.
  label(*box, LiveEndView::kLab2, ui::Rect(0, 245, w - 40, 20), 13)->setTextColor(ui::Color::lightGrayColor());
  auto add = std::make_shared<ui::Button>(ui::Rect((w - 40 - 100) / 2, 275, 100, 32));
  add->setTag(LiveEndView::kBtnAdd);
  add->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
  box->addSubview(add);
  // Placed from the bottom edge: starting 70 up with a height of 44, it leaves 26 free below on
  // any screen height. It hangs on the root, not in the box, so hiding the box does not hide it.
  auto end = std::make_shared<ui::Button>(ui::Rect(20, screen.height() - 70, w - 40, 44));
  end->setTag(LiveEndView::kBtnEnd);
  end->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
  root->addSubview(end);
  return {root};
}
}  // namespace liveendview
}  // namespace

void LiveEndView::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, liveendview::build);
}

std::shared_ptr<LiveEndView> LiveEndView::loadFromInterfaceFile() {
  // The name has to be registered before load looks it up; registering once makes repeated calls
  // harmless.
  registerInterfaceFile();
  return plat::ui::InterfaceFiles::shared().load<LiveEndView>(kInterfaceFile);
}

void LiveEndView::awakeFromNib() {
  namespace ui = plat::ui;
  namespace lv = liveendview;
  // Takes the current screen's bounds again, whatever frame the view was built with.
  setFrame(ui::Screen::mainScreen().bounds());
  lab1_ = lv::tagged<ui::Label>(*this, kLab1);
  btnAdd_ = lv::tagged<ui::Button>(*this, kBtnAdd);
  lab2_ = lv::tagged<ui::Label>(*this, kLab2);
  img_ = lv::tagged<ui::ImageView>(*this, kImg);
  btnEnd_ = lv::tagged<ui::Button>(*this, kBtnEnd);
  labDesc_ = lv::tagged<ui::Label>(*this, kLabDesc);
  labMoney_ = lv::tagged<ui::Label>(*this, kLabMoney);
  labTime_ = lv::tagged<ui::Label>(*this, kLabTime);
  viewBox_ = lv::tagged<ui::View>(*this, kViewBox);
  // The picture and the description are not listed because they lie inside the box and disappear
  // with it. The ended button stays visible from the start.
  for (ui::View* v : std::initializer_list<ui::View*>{viewBox_.get(), labMoney_.get(), labTime_.get(), lab1_.get(),
                                                      lab2_.get(), btnAdd_.get()}) {
    if (v) v->setHidden(true);
  }
  if (btnEnd_) btnEnd_->setTitle(LangUtil::langForKey(liveendtext::kEnded), ui::kControlStateNormal);
  if (btnAdd_) {
    btnAdd_->layer().setCornerRadius(5);
    btnAdd_->layer().setBorderWidth(2);
    // The border copies the title colour, so that colour must be set before this line, as build
    // does; white is the fallback.
    btnAdd_->layer().setBorderColor(btnAdd_->titleColorForState(ui::kControlStateNormal).value_or(ui::Color::whiteColor()));
    btnAdd_->setBackgroundColor(ui::Color::clearColor());
    btnAdd_->setTitle(LangUtil::langForKey(liveendtext::kFollow), ui::kControlStateNormal);
    // A strong pointer here would form a cycle: the view holds the button, the button its action,
    // and the action the view.
    std::weak_ptr<LiveEndView> weak = std::static_pointer_cast<LiveEndView>(shared());
    btnAdd_->addTarget(
        this, [weak](ui::Control&) { if (auto v = weak.lock()) v->btnClick(); }, ui::kControlEventTouchUpInside);
  }
}

void LiveEndView::loadData() {
  namespace ui = plat::ui;
  if (!liveinfo_) return;
  // The course content is itself JSON text. If it does not parse, a null value stands in, and
  // setData then shows an empty description.
  dic_ = JOSN::stringToJson(liveinfo_->course_content).value_or(Json::Value(Json::nullValue));
  const std::string loginUid = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  // The login id is text and the teacher's a number, so it is parsed first. The role is settled
  // before the requests go out because the bill request and both answers depend on it.
  isOwner_ = liveinfo_->teacher_uid == plat::text::longLongValue(loginUid);
  teacher_id_ = liveinfo_->teacher_uid;
  if (img_) {
    // Fills the square without distortion; the parts that stick out are cut off by the clipping
    // below.
    img_->setContentMode(ui::ContentMode::ScaleAspectFill);
    img_->setClipsToBounds(true);
    plat::net::setImageWithURL(*img_,
                               AppServerMgr::sharedInstance().getResUrl() + liveendview::kImagePath +
                                   BaseModel::getStringValueInDic(dic_, "image"),
                               ui::Image::imageNamed(liveendview::kPlaceholder));
  }
  std::weak_ptr<LiveEndView> weak = std::static_pointer_cast<LiveEndView>(shared());
  // Notes and button are unhidden inside the box, so if this answer comes before the bill they
  // appear only when setData shows the box.
  UserMgr::sharedInstance().getUserWithUid(
      plat::text::format("%ld", static_cast<long>(teacher_id_)), [weak](const std::shared_ptr<UserModel>& user) {
        auto self = weak.lock();
        // Without a user record neither a note nor the follow button appears.
        if (!self || !user) return;
        auto note = [&](const char* key) {
          if (!self->lab2_) return;
          self->lab2_->setText(LangUtil::langForKey(key));
          self->lab2_->setHidden(false);
        };
        // The owner is tested first, so teachers are never offered to follow themselves. For a
        // viewer, a notice status of 0 leads to the follow button and 1 or more to the following
        // note.
        if (self->isOwner_) {
          note(liveendtext::kSaveTip);
        } else if (user->notice_status < 1) {
          if (self->lab1_) {
            self->lab1_->setText(LangUtil::langForKey(liveendtext::kNotFollowing));
            self->lab1_->setHidden(false);
          }
          if (self->btnAdd_) self->btnAdd_->setHidden(false);
        } else {
          note(liveendtext::kFollowing);
        }
      });
  // The second argument is the role: 1 asks as the owner, 2 as a viewer. There is no failure
  // callback, so after a failed request the box simply stays hidden.
  LiveMgr::sharedInstance().courseGetBillsCourseID(
      liveinfo_->course_id, isOwner_ ? 1 : 2,
      [weak](const Json::Value& content) {
        if (auto self = weak.lock()) self->setData(content);
      },
      nullptr);
}

void LiveEndView::setData(const Json::Value& dic) {
  // Shown first because an earlier call without a bill may have hidden them; the else branch hides
  // them again if needed.
  for (const auto& l : {labTime_, labMoney_}) {
    if (l) l->setHidden(false);
  }
  // The description comes from the course content stored by loadData, not from the bill passed in.
  if (labDesc_) labDesc_->setText(dic_.isObject() ? BaseModel::getStringValueInDic(dic_, "msg") : std::string());
  if (dic.isObject()) {
    // A new object for each answer, so that no figure of an earlier bill survives where the new
    // one lacks a key.
    bill_ = std::make_shared<LiveBillModel>();
    ModelUtils::setAttributes(*bill_, dic);
    // Picks the income or the cost label by the role, so loadData must have settled that before.
    if (labMoney_) labMoney_->setText(liveendtext::incomeLine(isOwner_, bill_->total_price));
    if (labTime_) {
      labTime_->setText(LangUtil::fill(LangUtil::langForKey(liveendtext::kMinutes),
                                       {plat::text::format("%lld", static_cast<long long>(bill_->duration))}));
    }
  } else {
    // The old bill is dropped too, so bill() returns null instead of figures that are no longer
    // shown.
    bill_.reset();
    for (const auto& l : {labTime_, labMoney_}) {
      if (l) l->setHidden(true);
    }
  }
  // Runs in both cases: an answer without a bill still reveals the picture, the description and
  // the follow part.
  if (viewBox_) viewBox_->setHidden(false);
}

void LiveEndView::btnClick() {
  std::weak_ptr<LiveEndView> weak = std::static_pointer_cast<LiveEndView>(shared());
  // Nothing changes on screen until the server agrees. On failure just a toast appears and the
  // button stays for another try.
  FollowMgr::sharedInstance().addFollowById(
      plat::text::format("%ld", static_cast<long>(teacher_id_)),
      [weak](const Json::Value&) {
        auto self = weak.lock();
        if (!self) return;
        // Swaps the offer for the note that loadData shows to a viewer who already follows,
        // without loading the teacher again.
        if (self->btnAdd_) self->btnAdd_->setHidden(true);
        if (self->lab1_) self->lab1_->setHidden(true);
        if (self->lab2_) {
          self->lab2_->setText(LangUtil::langForKey(liveendtext::kFollowing));
          self->lab2_->setHidden(false);
        }
      },
      [](const std::string&) { plat::ui::Toast::tip(LangUtil::langForKey(liveendtext::kFollowFailed)); });
}
