/*
 * Builds a chat row's shared views once and refills them whenever setContent is called. That call
 * resets the row, shows the sending state through updateStatusView and asks UserMgr for the
 * sender, whose record reaches showUser later. layoutSubviews places the views from the direction
 * flag and the bubble's size, so a row kind has to size its bubble before layout. Taps and menu
 * actions leave through the blocks or through virtual methods that row kinds override. model_ is
 * the shared state: the status timer, the user callback and an avatar tap read it at the moment
 * they run.
 */
#include "app/chat/BQChatMsgCell.h"

#include <cctype>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/chat/BQChatRowModels.h"
#include "app/core/LangUtil.h"
#include "app/feed/NoteModel.h"
#include "app/ui/BQHeadView.h"
#include "app/ui/ReportUtil.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/UIViewMorlin.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"

namespace chatmsgcell {
constexpr const char* kFailedImage = "tips_message_failed";
constexpr const char* kOfficialImage = "official";
constexpr const char* kReceivedBubble = "bubble";
constexpr const char* kSentBubble = "bubble2";
constexpr const char* kResendKey = "RepeatThisMsg";
constexpr const char* kCancelKey = "cancel";
constexpr const char* kRepeatKey = "repeat";
// Index of the resend answer in the alert that again() builds; alertViewClickedButtonAtIndex acts
// on this index alone.
constexpr int kRepeatButton = 1;
// A teacher with a confirmed membership shows the verified badge.
constexpr int32_t kTeacherType = 2;
constexpr int32_t kVipConfirmed = 1;
constexpr double kSpinnerSide = 30;
constexpr double kNameFont = 13;
constexpr double kMargin = 10;
constexpr double kTop = 15;

struct MenuEntry {
  const char* key;
  const char* action;
};
// longTap fills the menu in this order. isOwnAction walks the same table, so a new entry is
// refused by the base until a row kind accepts it, and it needs its own branch in performAction.
constexpr MenuEntry kMenu[] = {{"addNots", kChatMenuAdd},
                               {"translate", kChatMenuTranslate},
                               {"copy", kChatMenuCopy},
                               {"delete", kChatMenuDelete}};

bool isOwnAction(const std::string& action) {
  for (const MenuEntry& e : kMenu) {
    if (action == e.action) return true;
  }
  return false;
}
}  // namespace chatmsgcell

// Positions set here are provisional, since layoutSubviews computes the real ones. The bubble has
// no size until a row kind gives it one.
BQChatMsgCell::BQChatMsgCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  namespace ui = plat::ui;
  setBackgroundColor(ui::Color::clearColor());
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  const double screenWidth = ui::Screen::mainScreen().bounds().width();

  headView_ = std::make_shared<BQHeadView>(ui::Rect(0, 0, kChatAvatarSide, kChatAvatarSide));
  contentView()->addSubview(headView_);
  bubble_ = std::make_shared<ui::ImageView>(ui::Rect(0, chatmsgcell::kTop, 0, 0));
  contentView()->addSubview(bubble_);

  nameLable_ = createLableWithText("     ", static_cast<int>(chatmsgcell::kNameFont));
  // The name keeps this width for good, 375 − 121 = 254 on a 375-point screen; layout only moves
  // it.
  UIViewMorlin::setWidth(*nameLable_, screenWidth - kChatTextInset);
  nameLable_->setHidden(true);
  contentView()->addSubview(nameLable_);

  sendingView_ = std::make_shared<ui::View>(ui::Rect(0, 0, kChatAvatarSide, kChatAvatarSide));
  contentView()->addSubview(sendingView_);
  activityIndicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
  activityIndicator_->setFrame(ui::Rect(0, 0, chatmsgcell::kSpinnerSide, chatmsgcell::kSpinnerSide));
  activityIndicator_->setCenter(ui::Point{kChatAvatarSide / 2, kChatAvatarSide / 2});
  sendingView_->addSubview(activityIndicator_);
  activityIndicator_->startAnimating();

  sendFailBtn_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  // The failure mark takes the spinner's frame, which is why setContent hides the mark before it
  // shows the spinner.
  sendFailBtn_->setFrame(sendingView_->frame());
  sendFailBtn_->setImage(ui::Image::imageNamed(chatmsgcell::kFailedImage), ui::kControlStateNormal);
  sendFailBtn_->setHidden(true);
  sendFailBtn_->addTarget(this, [this](ui::Control&) { again(); }, ui::kControlEventTouchUpInside);
  contentView()->addSubview(sendFailBtn_);

  // The recognizers belong to this cell's views, so they never outlive it.
  addGestureRecognizer(std::make_shared<ui::LongPressGestureRecognizer>(
      [this](ui::GestureRecognizer& r) { longTap(r); }));
  headView_->setUserInteractionEnabled(true);
  headView_->addGestureRecognizer(
      std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { headPressed(); }));
}

BQChatMsgCell::~BQChatMsgCell() = default;

// Moves views without resizing them. The base lays out first, so the content view has its current
// width when it is read.
void BQChatMsgCell::layoutSubviews() {
  BaseTableViewCell::layoutSubviews();
  const double contentWidth = contentView()->bounds().width();
  UIViewMorlin::setTop(*headView_, chatmsgcell::kTop);
  UIViewMorlin::setTop(*bubble_, chatmsgcell::kTop);
  UIViewMorlin::setTop(*nameLable_, chatmsgcell::kTop);
  if (inMsg_) {
    // With a 45-point avatar this puts the avatar at 10 to 55, the bubble at 60 and the name at
    // 70.
    UIViewMorlin::setLeft(*headView_, chatmsgcell::kMargin);
    UIViewMorlin::setLeft(*bubble_, UIViewMorlin::right(*headView_) + 5);
    UIViewMorlin::setLeft(*nameLable_, UIViewMorlin::right(*headView_) + 15);
    // A visible name takes the top line and pushes the bubble below it: a label 16 high ends at
    // 31, so the bubble starts at 35 instead of 15.
    if (!nameLable_->isHidden()) UIViewMorlin::setTop(*bubble_, UIViewMorlin::bottom(*nameLable_) + 4);
  } else {
    // Sent rows are measured from the right edge: in a 375-point content view the avatar spans 320
    // to 365 and the bubble ends at 315. The bubble's left edge, and with it the spinner, depends
    // on the width it already has.
    UIViewMorlin::setRight(*headView_, contentWidth - chatmsgcell::kMargin);
    UIViewMorlin::setRight(*bubble_, UIViewMorlin::left(*headView_) - 5);
  }
  // Spinner and failure mark sit level with the bubble's centre, on the
  // side away from the avatar.
  sendingView_->setCenter(bubble_->center());
  if (inMsg_) {
    UIViewMorlin::setLeft(*sendingView_, UIViewMorlin::right(*bubble_) + chatmsgcell::kMargin);
  } else {
    UIViewMorlin::setRight(*sendingView_, UIViewMorlin::left(*bubble_) - chatmsgcell::kMargin);
  }
  sendFailBtn_->setFrame(sendingView_->frame());
}

// Empty when no source names a sender; setContent then asks for no user.
std::string BQChatMsgCell::senderId() const {
  if (!model_) return std::string();
  if (!model_->sender.empty()) return model_->sender;
  std::string sender = model_->msg ? model_->msg->sender() : std::string();
  // A row just sent is drawn before the send task names the message's
  // sender: it is the signed-in user's.
  if (sender.empty() && !model_->inMsg) sender = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  return sender;
}

// The cell may have shown another row, so badges, name and marks are hidden first. inMsg_ and
// model_ must be set before updateStatusView and senderId read them. A null model is treated as a
// sent row with no message: it ends with no spinner, no mark and no user request.
void BQChatMsgCell::setContent(const std::shared_ptr<BQChatBaseModel>& model) {
  headView_->vImageView()->setHidden(true);
  headView_->vipImageView()->setHidden(true);
  nameLable_->setHidden(true);
  inMsg_ = model && model->inMsg;
  model_ = model;
  sendFailBtn_->setHidden(true);
  // The previous row's timer has to end before updateStatusView, which may start one for the new
  // message.
  stopPolling();
  if (inMsg_) {
    sendingView_->setHidden(true);
    nameLable_->setHidden(!(model && model->isShowNickName));
  } else {
    activityIndicator_->startAnimating();
    // Shown first, then hidden again by updateStatusView unless the message is still being sent.
    sendingView_->setHidden(false);
    updateStatusView();
  }
  is_admin_ = false;
  headView_->imageView()->setImage(plat::ui::Image::imageNamed(kHeadPlaceholderImage));
  const std::string sender = senderId();
  // The identifier stands in for the nickname until showUser replaces it, and stays if no record
  // comes.
  nameLable_->setText(sender);
  if (sender.empty()) {
    setNeedsLayout();
    return;
  }
  // A record that comes after the cell was given another row is dropped:
  // the reused cell would show another sender.
  std::weak_ptr<plat::ui::Responder> weak = weak_from_this();
  // Weak pointers let a slow answer arrive without keeping the cell or the model alive. The check
  // against model_ compares pointers, so it accepts just the model the request was made for.
  std::weak_ptr<BQChatBaseModel> asked = model;
  UserMgr::sharedInstance().getUserWithUid(sender, [weak, asked](const std::shared_ptr<UserModel>& user) {
    auto self = std::static_pointer_cast<BQChatMsgCell>(weak.lock());
    auto forModel = asked.lock();
    if (!self || !user || !forModel || self->model_ != forModel) return;
    self->showUser(*user);
  });
  setNeedsLayout();
}

// Only switches the admin state and its badge on; setContent has cleared both before the request.
// An admin gets the bundled picture in place of an avatar, and is_admin_ makes headPressed ignore
// taps.
void BQChatMsgCell::showUser(const UserModel& user) {
  if (user.is_admin) {
    headView_->imageView()->setImage(plat::ui::Image::imageNamed(chatmsgcell::kOfficialImage));
    headView_->vImageView()->setHidden(false);
    is_admin_ = true;
  } else {
    plat::net::setImageWithURL(*headView_->imageView(), ImageUtil::getFullPath(user.avatar),
                               plat::ui::Image::imageNamed(kHeadPlaceholderImage));
  }
  if (plat::text::intValue(user.user_type) == chatmsgcell::kTeacherType && user.vip_status == chatmsgcell::kVipConfirmed) {
    headView_->vImageView()->setHidden(false);
  }
  headView_->vipImageView()->setHidden(!user.had_superstudent_qualify);
  nameLable_->setText(user.nickname);
}

// A missing model or message counts as status 0, which hides both marks, as does a status other
// than sending or failed.
void BQChatMsgCell::updateStatusView() {
  const int64_t status = model_ && model_->msg ? model_->msg->status() : 0;
  if (status == kChatMsgFailed) {
    sendFailBtn_->setHidden(false);
    sendingView_->setHidden(true);
  } else if (status == kChatMsgSending) {
    // Repeats until updateProgress sees another status. The spinner is already visible from
    // setContent.
    statusTimer_ = plat::Timer(plat::seconds(kChatStatusPollSeconds), true, [this] { updateProgress(); });
  } else {
    sendFailBtn_->setHidden(true);
    sendingView_->setHidden(true);
  }
}

void BQChatMsgCell::updateProgress() {
  // Reads whatever model the cell holds now (it may have been reused).
  if (!model_ || !model_->msg) {
    sendFailBtn_->setHidden(true);
    sendingView_->setHidden(true);
    stopPolling();
    return;
  }
  const int64_t status = model_->msg->status();
  // Still on its way, so the timer goes on. Any other status ends the polling: 3 brings up the
  // failure mark, the rest leave both marks hidden.
  if (status == kChatMsgSending) return;
  stopPolling();
  sendingView_->setHidden(true);
  sendFailBtn_->setHidden(status != kChatMsgFailed);
}

void BQChatMsgCell::stopPolling() { statusTimer_.invalidate(); }

void BQChatMsgCell::longTap(plat::ui::GestureRecognizer& recognizer) {
  // A long press goes through several states; acting on the first opens the menu once per press.
  if (recognizer.state() != plat::ui::GestureState::Began) return;
  becomeFirstResponder();
  std::vector<plat::ui::MenuItem> items;
  for (const auto& e : chatmsgcell::kMenu) {
    items.push_back({LangUtil::langForKey(e.key, kChatRowsTable), e.action});
  }
  auto& menu = plat::ui::MenuController::sharedMenuController();
  menu.setMenuItems(std::move(items));
  menu.setTargetRect(bubble_->frame(), *this);
  menu.setArrowDirection(plat::ui::MenuArrowDirection::Down);
  menu.setMenuVisible(true, true);
}

// Refuses all four chat actions, so a row kind has to accept the ones it supports in its own
// override.
bool BQChatMsgCell::canPerformAction(const std::string& action, const plat::ui::Responder* sender) const {
  if (chatmsgcell::isOwnAction(action)) return false;
  return BaseTableViewCell::canPerformAction(action, sender);
}

// Turns the action's name into a virtual call, so the row kind's version runs. The result is true
// even when that version is the empty base one.
bool BQChatMsgCell::performAction(const std::string& action, plat::ui::Responder* sender) {
  if (action == kChatMenuAdd) {
    add();
  } else if (action == kChatMenuTranslate) {
    translate();
  } else if (action == kChatMenuCopy) {
    copy2();
  } else if (action == kChatMenuDelete) {
    delete2();
  } else {
    return BaseTableViewCell::performAction(action, sender);
  }
  return true;
}

void BQChatMsgCell::headPressed() {
  if (is_admin_) return;
  if (headViewBlock_) headViewBlock_(senderId());
}

// Only asks; the answer arrives in alertViewClickedButtonAtIndex. The alert gets a weak delegate,
// and shared_from_this needs the cell to be owned by a shared_ptr.
void BQChatMsgCell::again() {
  auto self = std::static_pointer_cast<BQChatMsgCell>(shared_from_this());
  auto alert = plat::ui::AlertView::create(
      std::string(), LangUtil::langForKey(chatmsgcell::kResendKey, kChatRowsTable),
      std::weak_ptr<plat::ui::AlertViewDelegate>(self),
      LangUtil::langForKey(chatmsgcell::kCancelKey, kChatRowsTable),
      {LangUtil::langForKey(chatmsgcell::kRepeatKey, kChatRowsTable)});
  alert->show();
}

void BQChatMsgCell::alertViewClickedButtonAtIndex(plat::ui::AlertView&, int buttonIndex) {
  if (buttonIndex == chatmsgcell::kRepeatButton && againCell_) againCell_(indexPath_);
}

// Passes on the path last given to setIndexPath, so the table has to keep it current.
void BQChatMsgCell::delete_() {
  if (delectCell_) delectCell_(indexPath_);
}

bool BQChatMsgCell::isWebAddress(const std::string& link) {
  std::string scheme;
  for (char c : link.substr(0, link.find(':'))) {
    scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return (scheme == "http" || scheme == "https") && link.compare(scheme.size(), 3, "://") == 0;
}

// The note is a copy, so the group's fields are written without touching the caller's. Outside a
// group it is saved as the caller filled it.
void BQChatMsgCell::saveNote(NoteModel note) const {
  if (model_ && !model_->groupId.empty()) {
    note.record_type = kNoteRecordGroup;
    note.groupname = model_->groupName;
    note.record_id = model_->groupId;
    note.username = model_->groupOwnerName;
    note.user_id = model_->groupOwnerId;
  }
  ReportUtil::sharedInstance().favorite(
      note, [](const Json::Value&) {}, [](const std::string& msg) { plat::ui::Toast::tip(msg); });
}

plat::ui::Image::Ptr BQChatMsgCell::stretchedBubble(const std::string& name) {
  plat::ui::Image::Ptr image = plat::ui::Image::imageNamed(name);
  if (!image) return nullptr;
  const plat::ui::Size size = image->size();
  // A picture of 45 by 30 gets a left cap of 22, the fraction being dropped, and a top cap of 20.
  return image->stretchableImageWithLeftCapWidth(static_cast<int>(size.width / 2),
                                                 static_cast<int>(size.height * 2 / 3));
}

// Reads inMsg_, so it belongs after the base setContent. A missing picture leaves the bubble's
// present one in place.
void BQChatMsgCell::setBubbleImage() {
  if (auto image = stretchedBubble(inMsg_ ? chatmsgcell::kReceivedBubble : chatmsgcell::kSentBubble)) {
    bubble_->setImage(image);
  }
}
