#include "app/money/BQBankCardInfoViewController.h"

#include "app/money/BQBankCardVerifyViewController.h"
#include "app/money/WithdrawCashMgr.h"
#include "app/money/WithdrawScreenKit.h"
#include "app/ui/BQTitleAndTextField.h"
#include "app/ui/UIViewMorlin.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"

namespace {
namespace cardinfo {
namespace ui = plat::ui;
constexpr const char* kTypeKeys[] = {"ID_card", "passport", "MTP"};
constexpr double kCountryLeft = -10;
constexpr double kCountryWidth = 90;
constexpr double kCountryInset = 25;
constexpr double kArrowInset = 10;
constexpr double kSeparatorInset = 10;
constexpr double kPhoneSpace = 13;
constexpr double kPhoneRight = 5;
constexpr const char* kArrowImage = "become_down";
}  // namespace cardinfo
}  // namespace

void BQBankCardInfoViewController::viewDidLoad() {
  using namespace cardinfo;
  using namespace withdrawkit;
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(basecolors::screenBackground());
  setTitle(quilm("enter_card_info"));
  if (nationCode_.empty()) nationCode_ = WithdrawCashMgr::kDefaultNationCode;
  const double width = view()->bounds().width();
  double y = viewTop() + kFirstRowTop;
  addNote(*view(), y, quilm("enter_bank_reserve_info"));
  type_ = addRow(*view(), y, quilm("paper_type"), quilm("ID_card_passport"));
  type_->textField()->setEnabled(false);
  typeBtn_ = ui::make<ui::Button>(type_->bounds());
  typeBtn_->setBackgroundColor(ui::Color::clearColor());
  type_->addSubview(typeBtn_);
  y += kRowHeight + kRowSpace;
  number_ = addRow(*view(), y, quilm("paper_num"), quilm("enter_paper_num"));
  y += kRowHeight + kRowSpace;

  auto phoneRow = ui::make<ui::View>(ui::Rect(0, y, width, kRowHeight));
  phoneRow->setBackgroundColor(ui::Color::whiteColor());
  view()->addSubview(phoneRow);
  countryBtn_ = ui::make<ui::Button>(ui::Rect(kCountryLeft, 0, kCountryWidth, kRowHeight));
  countryBtn_->titleLabel()->setFont(ui::Font::systemFontOfSize(15));
  countryBtn_->setTitleColor(ui::Color::fromBytes(90, 90, 90), ui::kControlStateNormal);
  countryBtn_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  countryBtn_->setContentEdgeInsets({0, kCountryInset, 0, 0});
  auto arrowImage = ui::Image::imageNamed(kArrowImage);
  auto arrow = ui::make<ui::ImageView>(arrowImage);
  const ui::Size arrowSize = arrowImage ? arrowImage->size() : ui::Size{10, 6};
  arrow->setFrame(ui::Rect(kCountryWidth - kArrowInset - arrowSize.width, (kRowHeight - arrowSize.height) / 2,
                           arrowSize.width, arrowSize.height));
  countryBtn_->addSubview(arrow);
  auto separator = ui::make<ui::View>(
      ui::Rect(kCountryWidth - 0.5, kSeparatorInset, 0.5, kRowHeight - 2 * kSeparatorInset));
  separator->setBackgroundColor(ui::Color::fromBytes(242, 242, 242));
  countryBtn_->addSubview(separator);
  phoneRow->addSubview(countryBtn_);
  const double phoneLeft = UIViewMorlin::right(*countryBtn_) + kPhoneSpace;
  phone_ = ui::make<ui::TextField>(ui::Rect(phoneLeft, 0, width - kPhoneRight - phoneLeft, kRowHeight));
  phone_->setFont(ui::Font::systemFontOfSize(15));
  phone_->setTextColor(ui::Color::fromBytes(90, 90, 90));
  phone_->setKeyboardType(ui::KeyboardType::PhonePad);
  phone_->setPlaceholder(quilm("enter_bank_reserve_phone_num"));
  phone_->setText(content_);
  phoneRow->addSubview(phone_);
  showNationCode();

  btn_ = createButtonWithTitle(quilm("next_step"));
  UIViewMorlin::setTop(*btn_, UIViewMorlin::bottom(*phoneRow) + kButtonSpace);
  view()->addSubview(btn_);
  updateButton();

  std::weak_ptr<BQBankCardInfoViewController> weak =
      std::static_pointer_cast<BQBankCardInfoViewController>(shared_from_this());
  auto act = [weak](void (BQBankCardInfoViewController::*step)()) {
    return [weak, step](ui::Control&) {
      if (auto self = weak.lock()) ((*self).*step)();
    };
  };
  typeBtn_->addTarget(this, act(&BQBankCardInfoViewController::chooseType), ui::kControlEventTouchUpInside);
  countryBtn_->addTarget(this, act(&BQBankCardInfoViewController::chooseArea), ui::kControlEventTouchUpInside);
  btn_->addTarget(this, act(&BQBankCardInfoViewController::next), ui::kControlEventTouchUpInside);
  number_->textField()->addTarget(this, act(&BQBankCardInfoViewController::updateButton),
                                  ui::kControlEventEditingChanged);
  phone_->addTarget(this, act(&BQBankCardInfoViewController::updateButton), ui::kControlEventEditingChanged);
}

void BQBankCardInfoViewController::showNationCode() {
  countryBtn_->setTitle("+" + nationCode_, plat::ui::kControlStateNormal);
}

void BQBankCardInfoViewController::updateButton() {
  btn_->setEnabled(withdrawkit::filled(*type_) && withdrawkit::filled(*number_) && !phone_->text().empty());
}

void BQBankCardInfoViewController::chooseType() {
  using namespace withdrawkit;
  view()->endEditing(true);
  std::vector<std::string> titles;
  for (const char* key : cardinfo::kTypeKeys) titles.push_back(quilm(key));
  auto sheet = BQActionSheet::create(std::nullopt,
                                     std::static_pointer_cast<BQBankCardInfoViewController>(shared_from_this()),
                                     quilm("cancel"), std::nullopt, titles);
  sheet_ = sheet;
  sheet->showInView(view().get());
}

void BQBankCardInfoViewController::actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) {
  if (buttonIndex < 0 || buttonIndex >= static_cast<int64_t>(sheet.otherTitles().size())) return;
  type_->textField()->setText(sheet.otherTitles()[static_cast<size_t>(buttonIndex)]);
  cardType_ = std::to_string(buttonIndex + 1);
  updateButton();
}

void BQBankCardInfoViewController::chooseArea() {
  auto list = std::make_shared<CountryListViewController>();
  list->setListStyle(kAreaCodeListStyle);
  list->setDelegate(std::static_pointer_cast<BQBankCardInfoViewController>(shared_from_this()));
  pushViewController(list, true);
}

void BQBankCardInfoViewController::countryListDidSelected(const LocalModel& country) {
  nationCode_ = country.areanumber;
  showNationCode();
}

void BQBankCardInfoViewController::next() {
  using namespace withdrawkit;
  view()->endEditing(true);
  const std::string number = plat::text::lowercaseAscii(trimIn(*number_->textField()));
  number_->textField()->setText(number);
  const std::string phone = trimIn(*phone_);
  auto refuse = [this](const char* key, plat::ui::TextField& field) {
    showTextHud(quilm(key));
    field.becomeFirstResponder();
  };
  if (type_->textField()->text().empty()) return refuse("choose_paper_type", *type_->textField());
  if (number.empty()) return refuse("choose_paper_num", *number_->textField());
  if (phone.empty()) return refuse("enter_bank_reserve_phone_num", *phone_);
  WithdrawCashMgr& manager = WithdrawCashMgr::sharedInstance();
  manager.setPram(WithdrawCashMgr::kCertificateType, cardType_);
  manager.setPram(WithdrawCashMgr::kCertificateNo, number);
  manager.setPram(WithdrawCashMgr::kPhoneNumber, phone);
  manager.setPram(WithdrawCashMgr::kNationCode, nationCode_);
  pushViewController(std::make_shared<BQBankCardVerifyViewController>(), true);
}
