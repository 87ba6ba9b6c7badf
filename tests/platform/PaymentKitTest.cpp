// The payment kit's decimal amounts, its pre-connection, the WeChat pay
// request's record and the currency texts of store prices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CurrencyFormat.h"
#include "platform/LocalPaymentKit.h"
#include "platform/LocalWeChatKit.h"

namespace plat {
namespace {

TEST(PaymentKitTest, DecimalTextsReadAsTheKitReadsThem) {
  struct Case {
    const char* text;
    std::optional<std::string> decimal;
  };
  for (const Case& c : std::vector<Case>{{"19.99", "19.99"},
                                         {"5", "5"},
                                         {"5.00", "5"},
                                         {"0.05", "0.05"},
                                         {".5", "0.5"},
                                         {"-1.50", "-1.5"},
                                         {"00012.300", "12.3"},
                                         {"", std::nullopt},
                                         {".", std::nullopt},
                                         {"1.2.3", std::nullopt},
                                         {"abc", std::nullopt},
                                         {"1e3", std::nullopt},
                                         {" 1", std::nullopt},
                                         {"0.123456789", std::nullopt},
                                         {"12345678901", std::nullopt}}) {
    EXPECT_EQ(paymentDecimal(c.text), c.decimal) << c.text;
  }
}

TEST(PaymentKitTest, TheTotalOfItemsIsExactAndNoNumberSpoilsIt) {
  const auto item = [](const char* price, int quantity) {
    return PaymentItem::itemWithName("n", quantity, price, "USD", "sku");
  };
  EXPECT_EQ(item("19.990", 1).price, "19.99");
  EXPECT_EQ(PaymentItem::totalPriceOfItems({item("19.99", 1)}), "19.99");
  EXPECT_EQ(PaymentItem::totalPriceOfItems({item("0.1", 3), item("0.2", 1)}), "0.5") << "no binary rounding";
  EXPECT_EQ(PaymentItem::totalPriceOfItems({}), "0");
  EXPECT_EQ(PaymentItem::totalPriceOfItems({item("5", 1), item("x", 1)}), "");
  EXPECT_EQ(PaymentItem::totalPriceOfItems({item("9999999999", 1000000000)}), "") << "too large";

  Payment payment;
  payment.items = {item("19.99", 1)};
  payment.amount = PaymentItem::totalPriceOfItems(payment.items);
  payment.currencyCode = "USD";
  payment.shortDescription = "paypal";
  EXPECT_TRUE(payment.processable());
  for (const char* amount : {"0", "-1", "", "abc"}) {
    Payment bad = payment;
    bad.amount = amount;
    EXPECT_FALSE(bad.processable()) << amount;
  }
  Payment noDescription = payment;
  noDescription.shortDescription = "";
  EXPECT_FALSE(noDescription.processable());
}

TEST(PaymentKitTest, PreconnectionIsRecordedAndRemembered) {
  LocalPaymentKit kit;
  EXPECT_EQ(kit.environment(), "");
  kit.preconnectWithEnvironment("sandbox");
  EXPECT_EQ(kit.environment(), "sandbox");
  ASSERT_EQ(kit.recorder().callsOf("preconnectWithEnvironment").size(), 1u);
  EXPECT_EQ(kit.recorder().callsOf("preconnectWithEnvironment")[0].args["environment"], "sandbox");
}

TEST(PaymentKitTest, AWeChatPayRequestIsRecordedFieldByFieldAndGoesOnlyWhenInstalled) {
  LocalWeChatKit kit;
  WeChatPayReq request;
  request.appId = "wxapp";
  request.partnerId = "100";
  request.prepayId = "pre-1";
  request.package = "Sign=WXPay";
  request.nonceStr = "n0";
  request.timeStamp = 3000000000u;
  request.sign = "SIG";
  EXPECT_FALSE(kit.sendReq(request)) << "WeChat is not installed";
  kit.setInstalled(true);
  EXPECT_TRUE(kit.sendReq(request));
  const auto sent = kit.sentPayRequests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].timeStamp, 3000000000u);
  const auto calls = kit.recorder().callsOf("sendPayReq");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].args["partnerId"], "100");
  EXPECT_EQ(calls[0].args["timeStamp"].asUInt64(), 3000000000u);
  EXPECT_TRUE(kit.sent().empty()) << "a pay request is no message";
}

TEST(CurrencyFormatTest, PricesShowInTheirLocale) {
  struct Case {
    double amount;
    const char* locale;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{{6, "zh_CN@currency=CNY", "¥6.00"},
                                         {0.99, "en_US", "$0.99"},
                                         {1234.5, "en_US", "$1,234.50"},
                                         {1234567, "zh_Hans_CN", "¥1,234,567.00"},
                                         {98, "ja_JP", "¥98"},
                                         {4.99, "en_GB@currency=USD", "$4.99"},
                                         {1234.5, "de_DE", "1.234,50\u00A0€"},
                                         {1234.5, "fr_FR", "1\u00A0234,50\u00A0€"},
                                         {3, "en_CH@currency=CHF", "CHF 3.00"},
                                         {-2.5, "en_US", "-$2.50"},
                                         {-0.001, "en_US", "$0.00"},
                                         {1.005, "en", "¤1.00"}}) {
    EXPECT_EQ(currencyText(c.amount, c.locale), c.text) << c.locale << " " << c.amount;
  }
}

}  // namespace
}  // namespace plat
