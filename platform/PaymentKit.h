// PaymentKit: the card-and-account payment kit (the application's PayPal
// payments). At launch the application gives it one client identifier per
// environment ("live", "sandbox"); before a payment it pre-connects to one
// environment, then shows the kit's payment screen
// (plat::ui::PaymentViewController) for a payment of items, which tells its
// delegate whether the user paid or cancelled. Its service is not reachable
// here; the local implementation (LocalPaymentKit) records what it is
// given. Process-wide through shared().
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

namespace plat {

// How the payment screen presents the merchant.
struct PaymentConfiguration {
  std::string merchantName;
  std::string merchantPrivacyPolicyURL;
  std::string merchantUserAgreementURL;
  // A language or locale identifier ("en", "zh-Hans").
  std::string languageOrLocale;
  // 0: no shipping address is asked for.
  int payPalShippingAddressOption = 0;
  bool acceptCreditCards = true;
};

// One line of a payment. Prices are decimal texts as the kit's decimal
// numbers print ("19.99", "5"); an empty price is not a number.
struct PaymentItem {
  std::string name;
  int quantity = 1;
  std::string price;
  std::string currency;
  std::string sku;

  // The price read as a decimal number (the kit keeps at most 8 decimals;
  // "", "1.2.3" and "abc" are not numbers).
  static PaymentItem itemWithName(const std::string& name, int quantity, std::string_view price,
                                  const std::string& currency, const std::string& sku);
  // Price times quantity summed over the items; "0" for none, empty when a
  // price is not a number.
  static std::string totalPriceOfItems(const std::vector<PaymentItem>& items);
};

struct Payment {
  std::string amount;
  std::string currencyCode;
  std::string shortDescription;
  std::vector<PaymentItem> items;

  // A payment the kit can process: an amount above 0, a currency and a
  // description.
  bool processable() const;
  Json::Value toDictionary() const;
};

// The kit's decimal numbers: a text read as a decimal (none when it is not
// one) and written back without trailing zeros.
std::optional<std::string> paymentDecimal(std::string_view text);

class PaymentKit {
 public:
  virtual ~PaymentKit() = default;

  static PaymentKit& shared();
  static void setShared(std::shared_ptr<PaymentKit> kit);

  // `clientIds`: an object from environment name to client identifier.
  virtual void initializeWithClientIdsForEnvironments(const Json::Value& clientIds) = 0;
  // Opens the connection of one environment ("live", "sandbox") ahead of a
  // payment.
  virtual void preconnectWithEnvironment(const std::string& environment) = 0;
  // The environment last pre-connected, empty before.
  virtual std::string environment() const = 0;
};

}  // namespace plat
