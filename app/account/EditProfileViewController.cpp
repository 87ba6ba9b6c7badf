/*
 * Runs the profile screen as a table of long-lived cells that are refilled from one user model.
 * viewDidLoad makes the cells and the date picker before setupInfo fills them, and addGroup picks
 * the rows by isEdit_ and isTeacher_. A row tap runs the option stored in its cell, which opens an
 * editor that reports back through a delegate method. That method checks the network, writes the
 * model, rebuilds the rows and then sends the change. An accepted save ends in didSave, which may
 * swap the model for the cached record, so callbacks fetch it through userModel() when they run.
 */
#include "app/account/EditProfileViewController.h"

#include "app/account/EditProfileTexts.h"
#include "app/account/LocalMgr.h"
#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/chat/BQChatViewController.h"
#include "app/core/AppNotifications.h"
#include "app/core/AppServerMgr.h"
#include "app/core/BugMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NetMgr.h"
#include "app/core/TipsUtil.h"
#include "app/course/TagsCell.h"
#include "app/money/MoneyMgr.h"
#include "app/money/MoneyUtil.h"
#include "app/profile/MyInfoTableViewCell.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSDateUtils.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/SimpleModel.h"
#include "platform/DateFormat.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toast.h"

namespace {
constexpr double kEditSectionHeader = 10;
// A height of almost nothing, used for footers and, when not editing, for headers.
constexpr double kEditEmptyHeight = 0.01;
constexpr double kEditArrowTrailing = 30;
constexpr double kEditPlainTrailing = 17;
constexpr double kEditCoverSeconds = 0.1;
// Keeps the birthday field out of sight, left of the age row. It is there to bring up the date
// picker, not to be seen or typed in.
constexpr double kEditDateFieldX = -100;
constexpr double kEditDateFieldHeight = 45;
// Used both to read the stored birthday and to write the picked one, so a change here would make
// birthdays already stored unreadable.
constexpr const char* kEditBirthdayFormat = "yyyy-MM-dd";

// Cuts at each '-' and keeps empty pieces: "A-B" gives A and B, "A-" gives A and an empty piece,
// and an empty text gives one empty piece.
std::vector<std::string> splitRegionText(const std::string& text) {
  std::vector<std::string> parts;
  size_t at = 0;
  // The "<=" lets a text that ends in '-' yield its last, empty piece. After the last piece, at is
  // size + 1, which ends the loop.
  while (at <= text.size()) {
    size_t end = text.find('-', at);
    if (end == std::string::npos) end = text.size();
    parts.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}
}  // namespace

EditProfileViewController::EditProfileViewController() = default;
EditProfileViewController::~EditProfileViewController() {
  // A timer still waiting on the main loop would otherwise outlive the screen it was started for.
  if (exportProgressBarTimer_) plat::MainLoop::main().cancel(exportProgressBarTimer_);
}

// Works only while a shared_ptr owns the controller, so it must not be called from the constructor
// or the destructor, where shared_from_this throws.
std::shared_ptr<EditProfileViewController> EditProfileViewController::self() {
  return std::static_pointer_cast<EditProfileViewController>(shared_from_this());
}

// Makes an empty model on first use, so callers can use the result without a null check. didSave
// may replace the object, so fetch it again in a callback rather than keep the pointer.
std::shared_ptr<UserModel> EditProfileViewController::userModel() {
  if (!userModel_) userModel_ = std::make_shared<UserModel>();
  return userModel_;
}

// Guards the edit methods before they touch anything: when it returns false the user has seen the
// toast and the caller returns with the model unchanged.
bool EditProfileViewController::networkOrToast() const {
  if (NetMgr::sharedInstance().getNetStatus()) return true;
  plat::ui::Toast::tip(LangUtil::langForKey(editprofile::kNoNetworkKey, editprofile::kNoNetworkTable));
  return false;
}

// ---------------------------------------------------------------------------
// Loading

void EditProfileViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  isChinese_ = LangUtil::isChinese();
  setTitle(LangUtil::langForKey(editprofile::kProfileTitleKey, editprofile::kTasko));
  auto me = self();
  // Below the clear title bar, whose ground is the screen's own: the
  // rows do not run under the bar's title and back button.
  plat::ui::Rect tableFrame = view()->bounds();
  tableFrame.origin.y = viewTop();
  tableFrame.size.height -= viewTop();
  tableView_ = std::make_shared<plat::ui::TableView>(tableFrame, plat::ui::TableViewStyle::Grouped);
  tableView_->setAutoresizingMask(plat::ui::kAutoresizingFlexibleWidth | plat::ui::kAutoresizingFlexibleHeight);
  tableView_->setBackgroundColor(plat::ui::Color::clearColor());
  tableView_->setSeparatorColor(plat::ui::Color::fromBytes(240, 240, 240));
  tableView_->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(me));
  tableView_->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(me));
  view()->addSubview(tableView_);

  logoCell_ = std::make_shared<MyLogoTableViewCell>();
  // Made once and refilled on every rebuild, so each setup method has to set all that its cell
  // shows, including empty texts.
  for (auto* cell : {&nameCell_, &genderCell_, &ageCell_, &cityCell_, &nationalityCell_, &introduceCell_,
                     &topicCell_, &titleCell_, &priceCell_}) {
    *cell = std::make_shared<MyInfoTableViewCell>();
  }
  teachingCell_ = TagsCell::create();
  myVideoCell_ = std::make_shared<MyVideoTableViewCell>();
  // Needs ageCell_, which takes in the hidden date field, and comes after the table so that the
  // cover lies above it.
  makeDatePicker();
  // The setup methods use the cells without null checks, so all of them must exist by now.
  setupInfo();

  std::weak_ptr<EditProfileViewController> weakSelf = me;
  LoginMgr::sharedInstance().getLableCompletionBlock(
      [weakSelf](const std::vector<BQableModel>& labels) {
        // The reply can come after the screen has closed; the weak pointer then locks to null and
        // the labels are dropped.
        if (auto s = weakSelf.lock()) s->tagsList_ = labels;
      },
      [](const std::string& error) {
        BugMgr::sharedInstance().bugInfo(plat::text::replaceOccurrences(editprofile::kLabelsFailedReport, "%@", error), editprofile::kClassName);
      });
  // Tested once, as the view loads, so isTeacher_ has to be set before then for the tags tree to
  // be fetched.
  if (isTeacher_) setupTeachingTagsList();
}

// Joins three parts: a hidden text field whose input view is the date picker, a toolbar above the
// picker, and a dark cover over the screen. Focusing the field brings up the picker instead of a
// keyboard.
void EditProfileViewController::makeDatePicker() {
  const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
  datePicker_ = std::make_shared<plat::ui::DatePicker>(plat::ui::Rect{{0, 0}, {screen.width(), plat::ui::DatePicker::kHeight}});
  datePicker_->setDatePickerMode(plat::ui::DatePickerMode::Date);
  datePicker_->setBackgroundColor(plat::ui::Color::whiteColor());
  // The limit is the moment the screen loads, which keeps future birthdays from being picked.
  datePicker_->setMaximumDate(plat::Clock::current().wallNow());
  // English for any language other than Chinese; within Chinese, zh_TW for the traditional script
  // and zh_CN otherwise.
  datePicker_->setLocale(!LangUtil::isChinese() ? "en" : LangUtil::isChineseTranditional() ? "zh_TW" : "zh_CN");
  toolBar_ = std::make_shared<BQToolBar>(plat::ui::Rect{{0, 0}, {screen.width(), kToolBarHeight}});
  toolBar_->setBqToolBarDelegate(std::static_pointer_cast<BQToolBarDelegate>(self()));
  cover_ = std::make_shared<plat::ui::View>(screen);
  cover_->setAlpha(0);
  cover_->setBackgroundColor(plat::ui::Color::blackColor());
  std::weak_ptr<EditProfileViewController> weakSelf = self();
  // A tap on the cover closes the picker without taking the date; only the toolbar's right button
  // saves it.
  cover_->addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>([weakSelf](plat::ui::GestureRecognizer&) {
    auto s = weakSelf.lock();
    if (!s) return;
    // The block holds the controller strongly, so cover_ stays valid until the animation lets go
    // of the block.
    plat::ui::View::animateWithDuration(kEditCoverSeconds, [s] { s->cover_->setAlpha(0); });
    s->view()->endEditing(true);
  }));
  view()->addSubview(cover_);
  textField_ = std::make_shared<plat::ui::TextField>(plat::ui::Rect{{kEditDateFieldX, 0}, {1, kEditDateFieldHeight}});
  textField_->setInputView(datePicker_);
  textField_->setInputAccessoryView(toolBar_);
  ageCell_->contentView()->addSubview(textField_);
}

void EditProfileViewController::updateViewForLanguage() {
  setTitle(LangUtil::langForKey(editprofile::kProfileTitleKey, editprofile::kTasko));
  // The language can change before the view has loaded. No cells exist then, and viewDidLoad will
  // fill them in the new language.
  if (!logoCell_) return;
  logoCell_->keyLabel()->setText(LangUtil::langForKey(editprofile::kAvatarKey, editprofile::kTasko));
  nameCell_->keyLabel()->setText(LangUtil::langForKey(editprofile::kNicknameKey, editprofile::kTasko));
  genderCell_->keyLabel()->setText(LangUtil::langForKey(editprofile::kGenderKey, editprofile::kTasko));
  cityCell_->keyLabel()->setText(LangUtil::langForKey(editprofile::kRegionKey, editprofile::kTasko));
  nationalityCell_->keyLabel()->setText(LangUtil::langForKey(editprofile::kNationalityKey, editprofile::kTasko));
  ageCell_->keyLabel()->setText(LangUtil::langForKey(editprofile::kAgeKey, editprofile::kTasko));
}

// ---------------------------------------------------------------------------
// The table

void EditProfileViewController::setupInfo() {
  addGroup();
  if (tableView_) tableView_->reloadData();
}

// Refills the cells and rebuilds the list that the table reads. Six cells are filled in any case,
// but without isEdit_ no group is added. While editing, a user gets three groups of two rows, and
// a teacher a fourth group of six. Reload the table afterwards, as setupInfo does, or it will not
// match dataList_.
void EditProfileViewController::addGroup() {
  dataList_.clear();
  setupLogoCell();
  setupNameCell();
  setupGenderCell();
  setupAgeCell();
  setupCityCell();
  setupNationalityCell();
  if (!isEdit_) return;
  dataList_.push_back({{logoCell_, nameCell_}, "", ""});
  dataList_.push_back({{ageCell_, genderCell_}, "", ""});
  dataList_.push_back({{cityCell_, nationalityCell_}, "", ""});
  if (!isTeacher_) return;
  setupIntroduceCell();
  setupTeachingCell();
  setupPriceCell();
  setupMyVideoCell();
  setupTopicCell();
  setupTitleCell();
  dataList_.push_back({{myVideoCell_, introduceCell_, titleCell_, topicCell_, teachingCell_, priceCell_}, "", ""});
}

// Sets the bottom line, the arrow and the text's right margin together: 30 with an arrow, so that
// the text keeps clear of it, and 17 without.
void EditProfileViewController::decorateInfoCell(MyInfoTableViewCell& cell, bool bottomLine, bool arrow) {
  cell.bottomLine()->setHidden(!bottomLine);
  cell.arrowView()->setHidden(!arrow);
  cell.setRightLabelTrailing(arrow ? kEditArrowTrailing : kEditPlainTrailing);
}

void EditProfileViewController::setupLogoCell() {
  logoCell_->keyLabel()->setText(LangUtil::langForKey(editprofile::kAvatarKey, editprofile::kTasko));
  if (auto line = logoCell_->baseLine()) line->setHidden(false);
  auto imageView = logoCell_->valueImageView();
  const std::string& avatar = userModel()->avatar;
  plat::net::setImageWithURL(*imageView, AppServerMgr::sharedInstance().getResUrl() + kUserImagePath + avatar,
                             plat::ui::Image::imageNamed(kHeadPlaceholderImage));
  imageView->setUserInteractionEnabled(true);
  // This method runs on every rebuild with the same image view; without the check each run would
  // add another recognizer, and one tap would open the picture several times.
  if (imageView->gestureRecognizers().empty()) {
    std::weak_ptr<EditProfileViewController> weakSelf = self();
    imageView->addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>([weakSelf](plat::ui::GestureRecognizer&) {
      if (auto s = weakSelf.lock()) s->magnifyImage();
    }));
  }
  std::weak_ptr<EditProfileViewController> weakSelf = self();
  logoCell_->setCellHeight(kDefaultRowHeight);
  // The row and its picture react differently: a tap on the row goes to logoClick, a tap on the
  // picture enlarges it.
  logoCell_->setOption([weakSelf] {
    if (auto s = weakSelf.lock()) s->logoClick();
  });
}

void EditProfileViewController::magnifyImage() {
  view()->endEditing(true);
  ImageUtil::showImage(logoCell_->valueImageView(), userModel()->avatar);
}

void EditProfileViewController::setupNameCell() {
  auto model = userModel();
  // The login id is written into the model, not just shown, so the nickname editor opens with it
  // too. Nothing is sent to the server here.
  if (model->nickname.empty()) model->nickname = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  nameCell_->keyLabel()->setText(LangUtil::langForKey(editprofile::kNicknameKey, editprofile::kTasko));
  nameCell_->valueLabel()->setText(model->nickname);
  decorateInfoCell(*nameCell_, !isEdit_, false);
  std::weak_ptr<EditProfileViewController> weakSelf = self();
  nameCell_->setOption([weakSelf] {
    auto s = weakSelf.lock();
    if (!s) return;
    auto editor = std::make_shared<SingleEditViewController>();
    // Read when the row is tapped, not when it is set up, so the editor gets the latest nickname
    // even after didSave has swapped the model.
    editor->setContent(s->userModel()->nickname);
    editor->setEditType(kSingleEditNickname);
    editor->setDelegate(std::static_pointer_cast<SingleEditViewControllerDelegate>(s));
    s->pushViewController(editor, true);
  });
}

void EditProfileViewController::setupGenderCell() {
  genderCell_->keyLabel()->setText(LangUtil::langForKey(editprofile::kGenderKey, editprofile::kTasko));
  const std::string& gender = userModel()->gender;
  std::string shown;
  // An empty gender must stay apart from "0", which means female. With "" the row is blank, with
  // "1" it shows male, and a number other than 0 and 1 leaves it blank as well.
  if (!gender.empty()) {
    const int64_t value = plat::text::intValue(gender);
    if (value == 1) shown = LangUtil::langForKey(editprofile::kMaleKey);
    if (value == 0) shown = LangUtil::langForKey(editprofile::kFemaleKey);
  }
  genderCell_->valueLabel()->setText(shown);
  decorateInfoCell(*genderCell_, !isEdit_, false);
  std::weak_ptr<EditProfileViewController> weakSelf = self();
  genderCell_->setOption([weakSelf] {
    auto s = weakSelf.lock();
    if (!s) return;
    auto picker = std::make_shared<SelectGenderViewController>();
    picker->setContent(s->userModel()->gender);
    picker->setDelegate(std::static_pointer_cast<SelectGenderViewControllerDelegate>(s));
    s->pushViewController(picker, true);
  });
}

void EditProfileViewController::setupAgeCell() {
  ageCell_->keyLabel()->setText(LangUtil::langForKey(editprofile::kAgeKey, editprofile::kTasko));
  const std::string& birthday = userModel()->birthday;
  std::string age;
  if (!birthday.empty()) {
    // The model keeps the birthday and the row shows the age worked out from it; if no age can be
    // worked out, the row is blank.
    age = NSStringUtils::fromDateToAge(NSDateUtils::stringToDate(birthday, std::string(kEditBirthdayFormat))).value_or("");
  }
  ageCell_->valueLabel()->setText(age);
  decorateInfoCell(*ageCell_, true, false);
  std::weak_ptr<EditProfileViewController> weakSelf = self();
  ageCell_->setOption([weakSelf] {
    if (auto s = weakSelf.lock()) s->openDatePicker();
  });
}

void EditProfileViewController::openDatePicker() {
  auto me = self();
  plat::ui::View::animateWithDuration(kEditCoverSeconds, [me] {
    // The cover has to lie above whatever was added to the view since it was made, or it would not
    // darken it.
    me->view()->bringSubviewToFront(me->cover_.get());
    me->cover_->setAlpha(kCoverAlpha);
    // Without a readable birthday the picker keeps the date it already has.
    if (auto date = NSDateUtils::stringToDate(me->userModel()->birthday, std::string(kEditBirthdayFormat))) {
      me->datePicker_->setDate(*date);
    }
  });
  // Focusing the hidden field is what makes the date picker and its toolbar appear.
  textField_->becomeFirstResponder();
}

void EditProfileViewController::hideDatePicker() {
  textField_->resignFirstResponder();
  cover_->setAlpha(0);
}

// Takes the picker's date as the new birthday, so 3 May 1990 is stored and sent as "1990-05-03".
// With no network it returns first, leaving the picker open and the old birthday in place.
void EditProfileViewController::selectDate() {
  if (!networkOrToast()) return;
  userModel()->birthday = plat::DateFormatter(kEditBirthdayFormat).stringFromDate(datePicker_->date());
  hideDatePicker();
  // Rebuilds the rows so that the new age shows at once, without waiting for the server's answer.
  setupInfo();
  SimpleModel change;
  change.sKey = editprofile::kBirthdayField;
  change.sValue = userModel()->birthday;
  doneClick(change);
}

// Closes the picker and leaves the birthday as it was; the right button is the one that saves.
void EditProfileViewController::clickTabBarLeftButton() { hideDatePicker(); }
void EditProfileViewController::clickTabBarRightButton() { selectDate(); }

// Until a region is picked on this screen, the names are looked up from the model's values;
// afterwards the picked texts are joined with '-'. Repeated names are dropped: A, B, B gives "A-B"
// and A, A, A gives "A".
std::string EditProfileViewController::regionText() {
  auto model = userModel();
  if (!hasNationText_) {
    auto opt = [](const std::string& v) { return std::optional<std::string>(v); };
    return LocalMgr::sharedInstance().getLocalString(opt(model->nation), opt(model->province), opt(model->city));
  }
  if (provinceText_.empty() && cityText_.empty()) return nationText_;
  if (cityText_.empty()) return nationText_ + "-" + provinceText_;
  // A city without a province is left out. Joined as "A-C", it would be split again in
  // openRegionPicker with C taken for the province.
  if (provinceText_.empty()) return nationText_;
  if (nationText_ == provinceText_ && provinceText_ == cityText_) return nationText_;
  if (provinceText_ == cityText_) return nationText_ + "-" + provinceText_;
  return nationText_ + "-" + provinceText_ + "-" + cityText_;
}

void EditProfileViewController::setupCityCell() {
  cityCell_->keyLabel()->setText(LangUtil::langForKey(editprofile::kRegionKey, editprofile::kTasko));
  cityCell_->valueLabel()->setText(regionText());
  decorateInfoCell(*cityCell_, true, isEdit_);
  std::weak_ptr<EditProfileViewController> weakSelf = self();
  cityCell_->setOption([weakSelf] {
    if (auto s = weakSelf.lock()) s->openRegionPicker();
  });
}

void EditProfileViewController::openRegionPicker() {
  auto model = userModel();
  auto picker = std::make_shared<LocalViewController>();
  // A region picked on this screen goes before the model's. The optionals tell "not picked yet"
  // from "picked but empty".
  picker->setNation(nation_.value_or(model->nation));
  picker->setProvince(province_.value_or(model->province));
  picker->setCity(city_.value_or(model->city));
  // The pieces are matched by position: "A-B" sets the nation and province texts and leaves the
  // city text unset.
  const std::vector<std::string> parts = splitRegionText(regionText());
  if (parts.size() >= 1) picker->setNationText(parts[0]);
  if (parts.size() >= 2) picker->setProvinceText(parts[1]);
  if (parts.size() >= 3) picker->setCityText(parts[2]);
  picker->setDelegate(std::static_pointer_cast<LocalViewControllerDelegate>(self()));
  pushViewController(picker, true);
}

void EditProfileViewController::localViewPickerResults(const NowLocalModel& region) {
  if (!networkOrToast()) return;
  nation_ = region.nation;
  province_ = region.province;
  city_ = region.city;
  // From here on regionText uses the picked texts instead of looking the names up.
  hasNationText_ = true;
  // In Chinese the row shows the region's texts; in other languages the plain values serve as the
  // names. isChinese_ was read as the view loaded.
  nationText_ = isChinese_ ? region.nationText : region.nation;
  provinceText_ = isChinese_ ? region.provinceText : region.province;
  cityText_ = isChinese_ ? region.cityText : region.city;
  auto model = userModel();
  model->nation = region.nation;
  model->province = region.province;
  model->city = region.city;
  setupInfo();
  // An empty nation still updates the model and the row, but is not sent.
  if (nation_->empty()) return;
  std::weak_ptr<EditProfileViewController> weakSelf = self();
  // The three parts go to the server in one call of their own, because doneClick carries a single
  // key and value.
  LoginMgr::sharedInstance().modifyCityInfo(
      region,
      [weakSelf](const Json::Value& envelope) {
        auto s = weakSelf.lock();
        if (!s) return;
        // An answer alone does not mean success: the envelope can also carry a refusal, which gets
        // the same tip as a failed request.
        if (LoginMgr::isAccepted(envelope)) {
          s->didSave();
          // Posted only once the server has accepted the region, so listeners do not react to a
          // change that was refused.
          plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationRegionUpdated);
        } else {
          TipsUtil::showWithText(LangUtil::langForKey(editprofile::kProfileFailedKey, editprofile::kTasko));
        }
      },
      [](const std::string& error) {
        TipsUtil::showWithText(LangUtil::langForKey(editprofile::kProfileFailedKey, editprofile::kTasko));
        BugMgr::sharedInstance().bugInfo(plat::text::replaceOccurrences(editprofile::kRegionFailedReport, "%@", error), editprofile::kClassName);
      });
}

void EditProfileViewController::setupNationalityCell() {
  nationalityCell_->keyLabel()->setText(LangUtil::langForKey(editprofile::kNationalityKey, editprofile::kTasko));
  // An unknown nationality has no name and leaves the row blank.
  nationalityText_ = LocalMgr::sharedInstance().getCountryName(userModel()->nationality).value_or("");
  nationalityCell_->valueLabel()->setText(nationalityText_);
  decorateInfoCell(*nationalityCell_, !isEdit_, isEdit_);
  std::weak_ptr<EditProfileViewController> weakSelf = self();
  nationalityCell_->setOption([weakSelf] {
    auto s = weakSelf.lock();
    if (!s) return;
    auto list = std::make_shared<CountryListViewController>();
    list->setDelegate(std::static_pointer_cast<CountryListViewDelegate>(s));
    s->pushViewController(list, true);
  });
}

void EditProfileViewController::countryListDidSelected(const LocalModel& country) {
  if (!networkOrToast()) return;
  nationality_ = country.code;
  userModel()->nationality = country.code;
  setupInfo();
  // An empty code blanks the row but is not sent, as with an empty nation.
  if (nationality_.empty()) return;
  SimpleModel change;
  change.sKey = editprofile::kNationalityField;
  change.sValue = country.code;
  doneClick(change);
}

void EditProfileViewController::selectGenderDidFinish(const std::string& gender) {
  // An empty gender is ignored altogether: neither the model nor the row changes.
  if (!networkOrToast() || gender.empty()) return;
  userModel()->gender = gender;
  setupInfo();
  SimpleModel change;
  change.sKey = editprofile::kGenderField;
  change.sValue = gender;
  doneClick(change);
}

void EditProfileViewController::setupTopicCell() {
  topicCell_->keyLabel()->setText(LangUtil::langForKey(editprofile::kGoodAtTopicKey, editprofile::kTasko));
  const std::string& topic = userModel()->good_topic;
  // The default text is for display only. The editor below is given the model's own topic, so the
  // default is never offered as text to edit.
  topicCell_->valueLabel()->setText(topic.empty() ? LangUtil::langForKey(editprofile::kDefaultTopicKey, editprofile::kVorel) : topic);
  topicCell_->valueLabel()->setNumberOfLines(2);
  decorateInfoCell(*topicCell_, true, false);
  std::weak_ptr<EditProfileViewController> weakSelf = self();
  topicCell_->setOption([weakSelf] {
    auto s = weakSelf.lock();
    if (!s) return;
    auto editor = std::make_shared<SingleEditViewController>();
    editor->setTitle(LangUtil::langForKey(editprofile::kGoodAtTopicKey, editprofile::kTasko));
    editor->setEditType(kSingleEditGoodTopic);
    editor->setContent(s->userModel()->good_topic);
    editor->setDelegate(std::static_pointer_cast<SingleEditViewControllerDelegate>(s));
    s->pushViewController(editor, true);
  });
}

void EditProfileViewController::setupTitleCell() {
  titleCell_->keyLabel()->setText(LangUtil::langForKey(editprofile::kTitleKey, editprofile::kTasko));
  const std::string& title = userModel()->job_title;
  titleCell_->valueLabel()->setText(title.empty() ? LangUtil::langForKey(editprofile::kNoTitleKey, editprofile::kTasko) : title);
  titleCell_->valueLabel()->setNumberOfLines(2);
  decorateInfoCell(*titleCell_, true, false);
  std::weak_ptr<EditProfileViewController> weakSelf = self();
  titleCell_->setOption([weakSelf] {
    if (auto s = weakSelf.lock()) s->openTitleEditor();
  });
}

void EditProfileViewController::openTitleEditor() {
  auto model = userModel();
  // Both conditions must hold; otherwise the title goes to the normal editor further down.
  if (plat::text::intValue(model->user_type) == 2 && model->vip_status == 1) {
    // A verified teacher's title is changed by the staff: the notice
    // offers a chat with them.
    auto alert = BQCustomAlertView::create("", LangUtil::langForKey(editprofile::kCannotChangeTitleKey, editprofile::kTasko), {},
                                           LangUtil::langForKey(editprofile::kConfirmKey, editprofile::kTasko),
                                           LangUtil::langForKey(editprofile::kCloseKey, editprofile::kTasko), 2);
    std::weak_ptr<EditProfileViewController> weakSelf = self();
    alert->setBtnClick([weakSelf](int64_t index) {
      auto s = weakSelf.lock();
      // Only the button with index 0 leads to the chat; any other closes the matter here.
      if (!s || index != 0) return;
      const auto admins = DeviceMgr::sharedInstance().getAdminAcounts();
      // The first account is the one to chat with, and front() needs a list that is not empty.
      // Without accounts nothing opens.
      if (!admins || admins->empty()) return;
      auto chat = std::make_shared<BQChatViewController>();
      chat->setUid(admins->front());
      chat->setTitle(s->userModel()->nickname);
      s->pushViewController(chat, true);
    });
    alert->show();
    return;
  }
  auto editor = std::make_shared<SingleEditViewController>();
  editor->setTitle(LangUtil::langForKey(editprofile::kTitleKey, editprofile::kTasko));
  editor->setEditType(kSingleEditJobTitle);
  editor->setContent(model->job_title);
  editor->setDelegate(std::static_pointer_cast<SingleEditViewControllerDelegate>(self()));
  pushViewController(editor, true);
}

// Serves three editors. editType picks the saved key and the model member together, so the two
// cannot drift apart: the job title type gives "job_title" and UserModel::job_title. An empty text
// is accepted, unlike an empty gender or price.
void EditProfileViewController::singleEditViewEndEdited(const std::string& text, int32_t editType) {
  const char* key = nullptr;
  std::string UserModel::*field = nullptr;
  switch (editType) {
    case kSingleEditGoodTopic: key = editprofile::kGoodTopicField; field = &UserModel::good_topic; break;
    case kSingleEditJobTitle: key = editprofile::kJobTitleField; field = &UserModel::job_title; break;
    case kSingleEditNickname: key = editprofile::kNicknameField; field = &UserModel::nickname; break;
    // A type without a case is dropped before the network check, so a new kind of editor needs its
    // own case above.
    default: return;
  }
  if (!networkOrToast()) return;
  (*userModel()).*field = text;
  setupInfo();
  SimpleModel change;
  change.sKey = key;
  change.sValue = text;
  doneClick(change);
}

void EditProfileViewController::setupPriceCell() {
  priceCell_->keyLabel()->setText(LangUtil::langForKey(editprofile::kPriceKey, editprofile::kTasko));
  // The model keeps the price as text in fen, a hundredth of a yuan, so "2550" stands for 25.5
  // yuan.
  const double fen = static_cast<double>(plat::text::longLongValue(userModel()->singlelive_unit_price));
  priceCell_->valueLabel()->setText(plat::text::replaceOccurrences(
      LangUtil::langForKey(editprofile::kPriceFormatKey, editprofile::kTasko), "%@", MoneyUtil::getUnit(fen)));
  priceCell_->valueLabel()->setNumberOfLines(2);
  // Set explicitly, since the table gives the default height to a row whose cell height is 0.
  priceCell_->setCellHeight(kPriceRowHeight);
  decorateInfoCell(*priceCell_, !isEdit_, isEdit_);
  std::weak_ptr<EditProfileViewController> weakSelf = self();
  priceCell_->setOption([weakSelf] {
    auto s = weakSelf.lock();
    if (!s) return;
    auto screen = std::make_shared<SetPriceViewController>();
    screen->setUserModel(s->userModel());
    screen->setDelegate(std::static_pointer_cast<SetPriceViewControllerDelegate>(s));
    // The price screen edits yuan, so the stored fen are converted on the way in and converted
    // back in priceChangeDidFinish.
    screen->setContent(MoneyMgr::stringConverseMoneyFenToYuan(
        static_cast<double>(plat::text::longLongValue(s->userModel()->singlelive_unit_price))));
    s->pushViewController(screen, true);
  });
}

// Gets the price as text in yuan and stores it in fen, so 25.5 yuan become 2550 fen. The model and
// the server get the same converted string. An empty price changes nothing.
void EditProfileViewController::priceChangeDidFinish(const std::string& price) {
  if (!networkOrToast() || price.empty()) return;
  const std::string fen = MoneyMgr::stringConverseMoneyYuanToFen(plat::text::doubleValue(price));
  userModel()->singlelive_unit_price = fen;
  setupInfo();
  SimpleModel change;
  change.sKey = editprofile::kPriceField;
  change.sValue = fen;
  doneClick(change);
}

// Called after the server has accepted a change. The delegate gets the edited model first; only
// then is it swapped for the cached record of the signed-in user. With no cached record the edited
// model stays in use.
void EditProfileViewController::didSave() {
  if (auto d = delegate_.lock()) d->editProfileDidFinish(userModel());
  if (auto cached = UserMgr::sharedInstance().getUserInfoById(LoginMgr::sharedInstance().getLoginUserInfo().login_uid)) {
    userModel_ = cached;
  }
}

// Sends one changed field. Callers have already updated the model and the rows, so an accepted
// answer only has to bring the cached record and the delegate up to date.
void EditProfileViewController::doneClick(const SimpleModel& change) {
  std::weak_ptr<EditProfileViewController> weakSelf = self();
  LoginMgr::sharedInstance().modifyUserInfo(
      change,
      [weakSelf, change](const Json::Value& envelope) {
        auto s = weakSelf.lock();
        if (!s) return;
        if (!LoginMgr::isAccepted(envelope)) {
          TipsUtil::showWithText(LangUtil::langForKey(editprofile::kProfileFailedKey, editprofile::kTasko));
          return;
        }
        // The cached record skips the tag names; the new ones go in, so a
        // rebuild keeps them.
        if (change.sKey == editprofile::kLabelV3Field) {
          const std::string uid = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
          if (auto cached = UserMgr::sharedInstance().getUserInfoById(uid)) {
            cached->labelV3 = s->userModel()->labelV3;
            UserMgr::sharedInstance().saveSignedInUserModel(cached);
          }
        }
        // Has to come after the tag names are copied: it may make the cached record the current
        // model, and the new names would then no longer be at hand.
        s->didSave();
      },
      [](const std::string& error) {
        TipsUtil::showWithText(LangUtil::langForKey(editprofile::kProfileFailedKey, editprofile::kTasko));
        BugMgr::sharedInstance().bugInfo(plat::text::replaceOccurrences(editprofile::kProfileFailedReport, "%@", error), editprofile::kClassName);
      });
}

// ---------------------------------------------------------------------------
// Table data source and delegate

int EditProfileViewController::numberOfSectionsInTableView(plat::ui::TableView&) {
  return static_cast<int>(dataList_.size());
}

int EditProfileViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) {
  // An index outside the list gives 0 rows instead of reading past the end.
  if (section < 0 || section >= static_cast<int>(dataList_.size())) return 0;
  return static_cast<int>(dataList_[static_cast<size_t>(section)].items.size());
}

// Hands out the cells held in dataList_ themselves rather than recycled ones, so a cell must not
// stand in two rows. An index out of range gives null, which the height and tap methods check for.
std::shared_ptr<plat::ui::TableViewCell> EditProfileViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath& indexPath) {
  if (indexPath.section < 0 || indexPath.section >= static_cast<int>(dataList_.size())) return nullptr;
  const auto& items = dataList_[static_cast<size_t>(indexPath.section)].items;
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(items.size())) return nullptr;
  return items[static_cast<size_t>(indexPath.row)];
}

std::optional<double> EditProfileViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                                  const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<BaseCell>(tableViewCellForRowAtIndexPath(tableView, indexPath));
  // A height of 0 counts as not set. An index out of range ends here too, as casting a null cell
  // gives null.
  if (!cell || cell->cellHeight() == 0) return kDefaultRowHeight;
  return cell->cellHeight();
}

std::optional<double> EditProfileViewController::tableViewHeightForHeaderInSection(plat::ui::TableView&, int) {
  return isEdit_ ? kEditSectionHeader : kEditEmptyHeight;
}

std::optional<double> EditProfileViewController::tableViewHeightForFooterInSection(plat::ui::TableView&, int) {
  return kEditEmptyHeight;
}

void EditProfileViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                                 const plat::ui::IndexPath& indexPath) {
  // Must come before the option runs: the birthday option focuses the date field, and ending the
  // editing afterwards would close its picker at once.
  view()->endEditing(true);
  tableView.deselectRowAtIndexPath(indexPath, true);
  // On another user's profile a tap only clears the row's highlight.
  if (!isSelf_) return;
  auto cell = std::dynamic_pointer_cast<BaseCell>(tableViewCellForRowAtIndexPath(tableView, indexPath));
  if (cell && cell->option()) {
    // The copy keeps the function alive while it runs, even if something it starts rebuilds the
    // rows and gives the cell a new option.
    auto option = cell->option();
    option();
  }
}

void EditProfileViewController::scrollViewWillBeginDragging(plat::ui::ScrollView&) { view()->endEditing(true); }
