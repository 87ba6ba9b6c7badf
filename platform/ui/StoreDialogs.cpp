#include "platform/ui/StoreDialogs.h"

#include "platform/CurrencyFormat.h"

namespace plat::ui {

StoreDialog::StoreDialog() : DialogView(DialogLayout::Alert) {}

std::shared_ptr<StoreDialog> StoreDialog::create(const std::string& title, const std::string& message,
                                                 const std::vector<std::string>& buttons,
                                                 std::function<void(int index)> answer) {
  auto dialog = std::make_shared<StoreDialog>();
  dialog->setTitle(title);
  dialog->setMessage(message);
  for (size_t i = 0; i < buttons.size(); ++i) dialog->addButton(buttons[i], i + 1 == buttons.size());
  dialog->answer_ = std::move(answer);
  return dialog;
}

void StoreDialog::didClickButtonAtIndex(int index) {
  if (!answer_) return;
  auto answer = std::move(answer_);
  answer_ = nullptr;
  answer(index);
}

std::string StoreDialogs::paymentText(const StoreProduct& product) {
  std::string text = product.localizedTitle;
  if (!product.localizedDescription.empty()) text += "\n" + product.localizedDescription;
  return text + "\n" + currencyText(product.price, product.priceLocale);
}

void StoreDialogs::confirmPayment(const StoreProduct& product, std::function<void(bool buy)> answer) {
  StoreDialog::create(kStoreConfirmTitle, paymentText(product), {kStoreCancelButton, kStoreBuyButton},
                      [answer = std::move(answer)](int index) { answer(index == 1); })
      ->show();
}

void StoreDialogs::purchaseCompleted(const StoreProduct& product) {
  StoreDialog::create(kStoreCompleteTitle, product.localizedTitle, {kStoreOkButton}, nullptr)->show();
}

}  // namespace plat::ui
