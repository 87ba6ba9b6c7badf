/*
 * Builds the store's alerts and reduces the user's answer to a payment to one yes or no.
 */
#include "platform/ui/StoreDialogs.h"

#include "platform/CurrencyFormat.h"

namespace plat::ui {

std::string StoreDialogs::paymentText(const StoreProduct& product) {
  std::string text = product.localizedTitle;
  // A product without a description gets two lines, with no blank one between title and price.
  if (!product.localizedDescription.empty()) text += "\n" + product.localizedDescription;
  return text + "\n" + currencyText(product.price, product.priceLocale);
}

void StoreDialogs::confirmPayment(const StoreProduct& product, std::function<void(bool buy)> answer) {
  auto alert = AlertView::create(kStoreConfirmTitle, paymentText(product), {}, std::string(kStoreCancelButton),
                                 {kStoreBuyButton});
  // Only index 1, Buy, means a purchase; every other index answers false. The callback is moved
  // into the handler because the answer comes after this call.
  alert->setClickHandler([answer = std::move(answer)](int index) { answer(index == 1); });
  alert->show();
}

void StoreDialogs::purchaseCompleted(const StoreProduct& product) {
  AlertView::create(kStoreCompleteTitle, product.localizedTitle, {}, std::string(kStoreOkButton))->show();
}

}  // namespace plat::ui
