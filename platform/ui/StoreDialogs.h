// StoreDialogs: the store's own dialogs, as the local store asks its user
// (plat::StoreSheet): before a payment, the confirmation of the product
// with its description and price, answered "Cancel" or "Buy"; after a
// purchase, the notice "Purchase complete" with "OK". Each is an alert
// over the key window among the system's dialogs, answered by a tap (the
// host) or by a test like any dialog. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/LocalStoreKit.h"
#include "platform/ui/AlertView.h"

namespace plat::ui {

inline constexpr const char* kStoreConfirmTitle = "Confirm purchase";
inline constexpr const char* kStoreCancelButton = "Cancel";
inline constexpr const char* kStoreBuyButton = "Buy";
inline constexpr const char* kStoreCompleteTitle = "Purchase complete";
inline constexpr const char* kStoreOkButton = "OK";

class StoreDialogs : public StoreSheet {
 public:
  // The product's title, its description (when it has one) and its price
  // in the price's locale, one a line.
  static std::string paymentText(const StoreProduct& product);

  void confirmPayment(const StoreProduct& product, std::function<void(bool buy)> answer) override;
  void purchaseCompleted(const StoreProduct& product) override;
};

}  // namespace plat::ui
