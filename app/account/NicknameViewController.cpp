/*
 * Takes a nickname from the user and hands it to LoginMgr. Laying out the table creates the one
 * nickname cell, which the screen keeps and reads the text from; typing passes through the length
 * cut, and a tap on the button comes back from the cell as clickNextStepBtn. That checks the text
 * and calls doneClick, where dic_ picks registration or a plain save. Success on either path
 * starts the loading of the user info, and kNotificationUserInfoLoaded dismisses the screen. The
 * callbacks hold the screen weakly, so the steps on LoginMgr still run when the screen is gone.
 */
#include "app/account/NicknameViewController.h"

#include "app/account/LoginMgr.h"
#include "app/account/SignInForm.h"
#include "app/account/UserUtil.h"
#include "app/core/AppNotifications.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/ui/NibUtil.h"
#include "app/core/TipsUtil.h"
#include "app/ui/SimpleModel.h"
#include "app/ui/UIImageUtils.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"

namespace {
constexpr const char* kNicknameScreenTable = "quilm";
constexpr const char* kNicknameNotAvailableKey = "nickname_is_not_available";
constexpr const char* kNicknameMaxLengthKey = "nickname_max_length";
constexpr const char* kNicknameNotNullKey = "nickname_not_null";
constexpr const char* kNicknameSpacerIdentifier = "cell";
constexpr const char* kNicknameBackImage = "return";
constexpr const char* kNicknameKey = "nickname";
constexpr const char* kNicknameAvatarKey = "avatar";
constexpr double kNicknameScrollSeconds = 0.25;
constexpr double kNicknameFieldClearance = 230;
constexpr double kNicknameRestingOffset = -64;

std::vector<std::shared_ptr<plat::ui::View>> buildNicknameScreen(plat::ui::InterfaceFileLoad& load) {
  const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
  auto root = std::make_shared<plat::ui::View>(screen);
  auto table = std::make_shared<plat::ui::TableView>(screen);
  table->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
  table->setBackgroundColor(plat::ui::Color::whiteColor());
  root->addSubview(table);
  load.outlet("tableView", table);
  return {root};
}

std::string withoutBlanks(const std::string& text) { return plat::text::replaceOccurrences(text, " ", ""); }
}  // namespace

NicknameViewController::NicknameViewController() = default;

// The observer is registered under the raw this pointer, so it has to be removed before the object
// goes.
NicknameViewController::~NicknameViewController() { NotificationUtil::removeObserver(this); }

void NicknameViewController::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, buildNicknameScreen);
}

std::string NicknameViewController::cutToMaxLength(const std::string& text) {
  if (plat::text::utf16Length(text) <= kNicknameMaxLength) return text;
  // The text has at least 16 units here, so index 15, the first one past the limit, exists. With
  // 15 letters and a two-unit emoji, the character there is {15, 2}, and the whole characters of
  // the first 15 units are just the letters. With 14 letters and the emoji it is {14, 2}; the
  // limit would split it, so the range grows to {0, 16} and the emoji is kept whole.
  const plat::text::Range at = plat::text::rangeOfComposedCharacterSequenceAtIndex(text, kNicknameMaxLength);
  if (at.length == 1) return plat::text::substringToIndex(text, kNicknameMaxLength);
  const plat::text::Range whole = plat::text::rangeOfComposedCharacterSequencesForRange(text, {0, kNicknameMaxLength});
  return plat::text::substringWithRange(text, whole);
}

void NicknameViewController::loadView() {
  registerInterfaceFile();
  setView(NibUtil::loadScreenView(kInterfaceFile, this));
}

void NicknameViewController::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  if (name == "tableView") tableView_ = std::dynamic_pointer_cast<plat::ui::TableView>(view);
}

void NicknameViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  plat::ui::Application::sharedApplication().setStatusBarStyle(plat::ui::StatusBarStyle::Default);
  // shared_from_this needs a shared_ptr that already owns the screen, so this wiring could not run
  // in the constructor.
  auto self = std::static_pointer_cast<NicknameViewController>(shared_from_this());
  std::weak_ptr<NicknameViewController> weakSelf = self;
  // The back button is set only when there is a screen below to return to; as the root of its
  // stack this screen gets none from here.
  if (auto* nav = navigationController(); nav && nav->viewControllers().size() > 1) {
    auto image = UIImageUtils::imageWithTintColor(plat::ui::Image::imageNamed(kNicknameBackImage),
                                                  plat::ui::Color::blackColor());
    navigationItem()->setLeftBarButtonItem(plat::ui::BarButtonItem::itemWithImage(
        image, plat::ui::BarButtonItemStyle::Plain, [weakSelf](plat::ui::BarButtonItem&) {
          auto screen = weakSelf.lock();
          if (!screen) return;
          if (auto* n = screen->navigationController()) n->popViewControllerAnimated(true);
        }));
  }
  NotificationUtil::registerNotification(
      this,
      [weakSelf](const plat::Notification&) {
        auto screen = weakSelf.lock();
        if (!screen) return;
        // The screen's navigation controller goes, as presented.
        if (auto* nav = screen->navigationController()) nav->dismissViewControllerAnimated(true);
        else screen->dismissViewControllerAnimated(true);
      },
      kNotificationUserInfoLoaded);
  if (auto table = tableView()) {
    table->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(self));
  }
}

void NicknameViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  plat::ui::Application::sharedApplication().setStatusBarStyle(plat::ui::StatusBarStyle::Default);
  if (auto* nav = navigationController()) darkTitleBar(*nav);
  if (navBackgroudView) navBackgroudView->setImage(UIImageUtils::createImageWithColor(plat::ui::Color::whiteColor()));
  // Forces the rows to be made now: cell_ is set only when the table asks for row 1, and the next
  // line needs it to put the cursor in the field.
  if (auto table = tableView()) table->layoutIfNeeded();
  if (cell_ && cell_->nickname()) cell_->nickname()->becomeFirstResponder();
}

void NicknameViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // Text put in by setText while the cell was made leaves the button as the cell's setUp set it,
  // disabled; a prefilled nickname is made submittable here.
  if (cell_ && cell_->nickname() && !cell_->nickname()->text().empty()) cell_->setNextStepEnabled(true);
}

int NicknameViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) { return 2; }

std::shared_ptr<plat::ui::TableViewCell> NicknameViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  // Row 0 is an empty spacer that sets the nickname row 86 lower; it alone goes through the
  // table's reuse queue.
  if (indexPath.row == 0) {
    auto spacer = tableView.dequeueReusableCellWithIdentifier(kNicknameSpacerIdentifier);
    if (!spacer) {
      spacer = std::make_shared<plat::ui::TableViewCell>(plat::ui::TableViewCellStyle::Default,
                                                         kNicknameSpacerIdentifier);
      spacer->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
    }
    return spacer;
  }
  // The nickname cell is made once and held by the screen, not reused by identifier, so the typed
  // text and the two editing targets last as long as the screen. If create fails, cell_ stays null
  // and the next request tries again.
  if (!cell_) {
    cell_ = NicknameCell::create();
    if (!cell_) return nullptr;
    auto self = std::static_pointer_cast<NicknameViewController>(shared_from_this());
    cell_->setDelegate(std::static_pointer_cast<NicknameCellDelegate>(self));
    if (auto field = cell_->nickname()) {
      field->setDelegate(std::static_pointer_cast<plat::ui::TextFieldDelegate>(self));
      field->traits().autocorrectionType = plat::ui::AutocorrectionType::No;
      // nickname_ reaches the field only at this moment; a later setNickname does not change what
      // the field shows.
      if (!nickname_.empty()) field->setText(nickname_);
      std::weak_ptr<NicknameViewController> weakSelf = self;
      // This is a second target for the same event: the cell's own one sets the button, this one
      // applies the length limit.
      field->addTarget(
          this, [weakSelf](plat::ui::Control&) { if (auto screen = weakSelf.lock()) screen->textDidChange(); },
          plat::ui::kControlEventEditingChanged);
    }
  }
  return cell_;
}

std::optional<double> NicknameViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                               const plat::ui::IndexPath& indexPath) {
  return indexPath.row == 0 ? kSpacerHeight : kNicknameRowHeight;
}

void NicknameViewController::textDidChange() {
  auto field = cell_ ? cell_->nickname() : nullptr;
  // While an input method is still composing, as with pinyin, the marked text is provisional;
  // cutting it would disturb the composition, so the limit waits for the next change without
  // marked text.
  if (!field || field->markedTextRange()) return;
  const std::string cut = cutToMaxLength(field->text());
  if (cut != field->text()) {
    field->setText(cut);
    // The text was replaced from code, so the button's state is brought up to date by a direct
    // call.
    cell_->textFieldDidChange();
  }
}

void NicknameViewController::clickNextStepBtn() {
  auto field = cell_ ? cell_->nickname() : nullptr;
  if (!field) return;
  // Only the plain space is removed, inside the name too: "a b" is checked as "ab", and blanks do
  // not count towards the 15 units.
  const std::string cleaned = withoutBlanks(field->text());
  if (!UserUtil::sharedInstance().isEnableSubmit(cleaned)) {
    plat::ui::Toast::tip(LangUtil::langForKey(kNicknameNotAvailableKey, kNicknameScreenTable));
    return;
  }
  // Needed besides the cut while typing, which does not touch prefilled text and can keep a
  // character that crosses the limit. The message's "%d" becomes "15".
  if (plat::text::utf16Length(cleaned) > kNicknameMaxLength) {
    TipsUtil::showWithText(plat::text::replaceOccurrences(
        LangUtil::langForKey(kNicknameMaxLengthKey, kNicknameScreenTable), "%d",
        plat::text::textFromInteger(static_cast<int64_t>(kNicknameMaxLength))));
    return;
  }
  if (!cleaned.empty()) {
    SimpleModel model;
    model.sKey = kNicknameKey;
    model.sValue = cleaned;
    doneClick(model);
    return;
  }
  // Reached when nothing but blanks was entered and isEnableSubmit let the empty name pass. The
  // field is emptied from code, so the button is disabled by hand.
  TipsUtil::showWithText(LangUtil::langForKey(kNicknameNotNullKey, kNicknameScreenTable));
  field->setText("");
  cell_->setNextStepEnabled(false);
}

void NicknameViewController::doneClick(const SimpleModel& model) {
  showLoading();
  closeKeyboard();
  // A non-null dic_ means an outside account that still has to be registered; otherwise the
  // account exists and only its nickname is saved. Each path hides the loading sign in both of its
  // callbacks.
  if (!dic_.isNull()) registerOutsideAccount();
  else saveNickname(model);
}

void NicknameViewController::registerOutsideAccount() {
  // Works on a copy, so dic_ stays as it was given and another attempt after a failure starts from
  // the same data.
  Json::Value info = dic_;
  const std::string typed = cell_ && cell_->nickname() ? cell_->nickname()->text() : nickname_;
  info[kNicknameKey] = typed;
  // Made once and used again on later attempts, so repeated taps do not pile up hidden views.
  if (!avatarView_) {
    avatarView_ = std::make_shared<plat::ui::ImageView>();
    avatarView_->setHidden(true);
    view()->addSubview(avatarView_);
  }
  // A missing or non-text avatar becomes an empty address; isObject comes first because indexing a
  // JSON value of another kind by name is an error.
  const std::string avatar = dic_.isObject() && dic_[kNicknameAvatarKey].isString() ? dic_[kNicknameAvatarKey].asString() : "";
  std::weak_ptr<NicknameViewController> weakSelf = std::static_pointer_cast<NicknameViewController>(shared_from_this());
  const int type = static_cast<int>(threeParty_);
  plat::net::setImageWithURL(
      *avatarView_, avatar, nullptr, 0, {},
      [weakSelf, type, info](plat::ui::Image::Ptr image, const plat::net::ImageResult&) {
        // With or without a picture, the registration goes.
        LoginMgr::sharedInstance().registerWithType(
            type, info, image,
            [weakSelf](const Json::Value&) {
              if (auto screen = weakSelf.lock()) screen->hideLoading();
              LoginMgr::sharedInstance().setIsFirst(true);
              LoginMgr::sharedInstance().loadUserInfoFromServerAndStart();
            },
            [weakSelf](const std::string&) {
              // On failure just the loading sign goes; the screen and its text stay, so the user
              // can try again.
              if (auto screen = weakSelf.lock()) screen->hideLoading();
            });
      });
}

void NicknameViewController::saveNickname(const SimpleModel& model) {
  const std::string typed = cell_ && cell_->nickname() ? cell_->nickname()->text() : model.sValue;
  std::weak_ptr<NicknameViewController> weakSelf = std::static_pointer_cast<NicknameViewController>(shared_from_this());
  LoginMgr::sharedInstance().modifyUserInfo(
      model,
      [weakSelf, typed](const Json::Value&) {
        if (auto screen = weakSelf.lock()) screen->hideLoading();
        auto& login = LoginMgr::sharedInstance();
        // With a stored login, its record is read, given the new nickname and written back before
        // the user info is loaded again.
        if (login.isLogin()) {
          LoginUserModel record = login.getLoginUserInfo();
          record.nickname = typed;
          login.saveLoginUserInfo(record);
        }
        login.setIsFirst(true);
        login.loadUserInfoFromServerAndStart();
        plat::ui::Application::sharedApplication().setStatusBarStyle(plat::ui::StatusBarStyle::LightContent);
      },
      [weakSelf](const std::string&) {
        if (auto screen = weakSelf.lock()) screen->hideLoading();
      });
}

void NicknameViewController::closeKeyboard() {
  // Does nothing before the view is loaded.
  if (isViewLoaded()) view()->endEditing(true);
}

void NicknameViewController::textFieldDidBeginEditing(plat::ui::TextField& field) {
  auto table = tableView();
  if (!table) return;
  const plat::ui::Rect inView = field.convertRectToView(field.bounds(), view().get());
  // Positive when the field, with 230 of clearance below its top, does not fit in the view's
  // height less 216. With the field at 220 in a view 568 high, 220 + 230 - 352 = 98, so the table
  // moves to 98; at a height of 736 the result is -70 and nothing moves.
  const double offset = inView.minY() + kNicknameFieldClearance - (view()->bounds().height() - 216);
  if (offset <= 0) return;
  plat::ui::View::animateWithDuration(kNicknameScrollSeconds, [table, offset] {
    table->setContentOffset({table->contentOffset().x, offset});
  });
  // Once the table has scrolled, the title label gives way to the same text in the title bar;
  // without scrolling, the early return above leaves both alone.
  if (cell_ && cell_->nicknameTitle()) {
    cell_->nicknameTitle()->setHidden(true);
    setTitle(cell_->nicknameTitle()->text());
  }
}

void NicknameViewController::textFieldDidEndEditing(plat::ui::TextField&) {
  auto table = tableView();
  if (table) {
    // Runs whether or not the start of editing scrolled; the offset, the label and the bar title
    // are simply set back to their resting state.
    plat::ui::View::animateWithDuration(kNicknameScrollSeconds, [table] {
      table->setContentOffset({table->contentOffset().x, kNicknameRestingOffset});
    });
  }
  if (cell_ && cell_->nicknameTitle()) cell_->nicknameTitle()->setHidden(false);
  setTitle("");
}

bool NicknameViewController::textFieldShouldReturn(plat::ui::TextField&) {
  // The return key only closes the keyboard; submitting is left to the button.
  closeKeyboard();
  return true;
}

void NicknameViewController::scrollViewDidEndDecelerating(plat::ui::ScrollView&) { closeKeyboard(); }

// A drag that ends without momentum closes the keyboard here; one that goes on gliding leaves it
// to scrollViewDidEndDecelerating.
void NicknameViewController::scrollViewDidEndDragging(plat::ui::ScrollView&, bool willDecelerate) {
  if (!willDecelerate) closeKeyboard();
}
