#include "app/money/BQResetWithDrawPwdViewController.h"

#include "app/money/BQBankCardVerifyViewController.h"
#include "app/money/WithdrawCashMgr.h"
#include "app/money/WithdrawScreenKit.h"
#include "app/ui/BQTitleAndTextField.h"
#include "app/ui/UIViewMorlin.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/TextField.h"

namespace {
namespace resetform {
namespace ui = plat::ui;
// The reset form's own texts, as they stand.
constexpr const char* kTypeTitles[] = {"身份证", "护照", "台胞证"};
constexpr const char* kCancel = "取消";
constexpr const char* kEnterCard = "请输入卡号";
constexpr const char* kEnterCorrectCard = "请输入正确的卡号";
constexpr const char* kEnterName = "请输入账户名";
constexpr const char* kChooseType = "请选择证件类型";
constexpr const char* kEnterNumber = "请输入证件号";
constexpr const char* kEnterPhone = "请输入银行预留手机号码";
constexpr double kHolderSpace = 22;
}  // namespace resetform
}  // namespace

void BQResetWithDrawPwdViewController::viewDidLoad() {
  using namespace resetform;
  using namespace withdrawkit;
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(basecolors::screenBackground());
  setTitle(tobrek("forget_pwd_title"));
  double y = viewTop() + kFirstRowTop;
  addNote(*view(), y, quilm("please_bind_yourself_card"));
  card_ = addRow(*view(), y, quilm("card_number"), bankInfo_);
  card_->setMaxLength(kCardNumberLimit);
  card_->textField()->setKeyboardType(ui::KeyboardType::NumberPad);
  y += kRowHeight + kHolderSpace;
  addNote(*view(), y, quilm("enter_bank_reserve_info"));
  name_ = addRow(*view(), y, quilm("account_name"), quilm("enter_holder_name"));
  y += kRowHeight + kRowSpace;
  type_ = addRow(*view(), y, quilm("paper_type"), quilm("ID_card_passport"));
  type_->textField()->setEnabled(false);
  typeBtn_ = ui::make<ui::Button>(type_->bounds());
  typeBtn_->setBackgroundColor(ui::Color::clearColor());
  type_->addSubview(typeBtn_);
  y += kRowHeight + kRowSpace;
  number_ = addRow(*view(), y, quilm("paper_num"), quilm("enter_paper_num"));
  y += kRowHeight + kRowSpace;
  phone_ = addRow(*view(), y, tobrek("band_phone"), quilm("enter_bank_reserve_phone_num"));
  phone_->setMaxLength(kPhoneLimit);
  phone_->textField()->setKeyboardType(ui::KeyboardType::NumberPad);
  btn_ = createButtonWithTitle(quilm("next_step"));
  UIViewMorlin::setTop(*btn_, UIViewMorlin::bottom(*phone_) + kButtonSpace);
  view()->addSubview(btn_);
  std::weak_ptr<BQResetWithDrawPwdViewController> weak =
      std::static_pointer_cast<BQResetWithDrawPwdViewController>(shared_from_this());
  typeBtn_->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->chooseType();
      },
      ui::kControlEventTouchUpInside);
  btn_->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->next();
      },
      ui::kControlEventTouchUpInside);
}

void BQResetWithDrawPwdViewController::chooseType() {
  using namespace resetform;
  view()->endEditing(true);
  auto sheet = BQActionSheet::create(std::nullopt,
                                     std::static_pointer_cast<BQResetWithDrawPwdViewController>(shared_from_this()),
                                     std::string(kCancel), std::nullopt,
                                     std::vector<std::string>(std::begin(kTypeTitles), std::end(kTypeTitles)));
  sheet->showInView(view().get());
}

void BQResetWithDrawPwdViewController::actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) {
  if (buttonIndex < 0 || buttonIndex >= static_cast<int64_t>(sheet.otherTitles().size())) return;
  type_->textField()->setText(sheet.otherTitles()[static_cast<size_t>(buttonIndex)]);
  cardType_ = std::to_string(buttonIndex + 1);
}

void BQResetWithDrawPwdViewController::next() {
  using namespace resetform;
  using namespace withdrawkit;
  view()->endEditing(true);
  const std::string card = trimIn(*card_->textField());
  const std::string name = trimIn(*name_->textField());
  const std::string number = plat::text::lowercaseAscii(trimIn(*number_->textField()));
  number_->textField()->setText(number);
  const std::string phone = trimIn(*phone_->textField());
  auto refuse = [this](const char* text, BQTitleAndTextField& row) {
    showTextHud(text);
    row.textField()->becomeFirstResponder();
  };
  if (card.empty()) return refuse(kEnterCard, *card_);
  if (plat::text::utf16Length(card) <= 3) return refuse(kEnterCorrectCard, *card_);
  if (name.empty()) return refuse(kEnterName, *name_);
  if (type_->textField()->text().empty()) return refuse(kChooseType, *type_);
  if (number.empty()) return refuse(kEnterNumber, *number_);
  if (phone.empty()) return refuse(kEnterPhone, *phone_);
  WithdrawCashMgr& manager = WithdrawCashMgr::sharedInstance();
  manager.setPram(WithdrawCashMgr::kUsername, name);
  manager.setPram(WithdrawCashMgr::kCardNo, card);
  manager.setPram(WithdrawCashMgr::kCertificateType, cardType_);
  manager.setPram(WithdrawCashMgr::kCertificateNo, number);
  manager.setPram(WithdrawCashMgr::kPhoneNumber, phone);
  manager.setIsresetPassword(true);
  setTakesTouches(*btn_, false);
  std::weak_ptr<BQResetWithDrawPwdViewController> weak =
      std::static_pointer_cast<BQResetWithDrawPwdViewController>(shared_from_this());
  manager.checkCardWithParams(
      manager.prams(),
      [weak](const Json::Value& envelope) {
        auto self = weak.lock();
        if (!self) return;
        withdrawkit::setTakesTouches(*self->btn_, true);
        if (!BaseMgr::isAccepted(envelope)) {
          self->showTextHud(BaseMgr::messageOf(envelope));
          return;
        }
        self->pushViewController(std::make_shared<BQBankCardVerifyViewController>(), true);
      },
      [weak](const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        withdrawkit::setTakesTouches(*self->btn_, true);
        self->showTextHud(error);
      });
}
