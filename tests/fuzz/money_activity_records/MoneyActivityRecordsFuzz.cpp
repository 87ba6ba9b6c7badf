// Fuzz target: the content of a server reply (any JSON or none, an array
// read element by element) read as a live-lesson bill's sub-list entry, a
// super-student list entry, a super-student product, the share activity's
// state and a recorded share's answer, and the invitation links, from the
// value itself and from its JSON text alike; the raw input also as a link
// text. Wrong types read as empty values; a product's price in coins is
// its fen amount divided by 100, the remainder dropped.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/account/Oauth2Model.h"
#include "app/course/SuperStudentModel.h"
#include "app/money/BillCell.h"
#include "app/money/ShareMoneyMgr.h"
#include "platform/Json.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

void readOne(const Json::Value& value) {
  const BillCell entry = BillCell::initWithDetailData(value);
  FUZZ_CHECK(entry.detailType == BillCell::kDetailEntry && !entry.rightNowPay);
  const SuperStudentModel student = SuperStudentModel::fromDic(value);
  (void)student;
  const ProductModel product = ProductModel::fromDic(value);
  FUZZ_CHECK(product.coins() == product.money_amount / 100);
  const ShareMoneyModel state = ShareMoneyModel::fromContent(value);
  (void)state;
  const ShareMoneySuccecedModel shared = ShareMoneySuccecedModel::fromContent(value);
  (void)shared;
  const Oauth2Model fromObject = Oauth2Model::fromContent(value);
  if (value.isObject()) {
    const Oauth2Model fromText =
        Oauth2Model::fromContent(Json::Value(plat::json::write(value, plat::json::Style::kCompact)));
    FUZZ_CHECK(fromText.weixin == fromObject.weixin && fromText.weibo == fromObject.weibo &&
               fromText.qq == fromObject.qq);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto parsed = plat::json::parse(text);
  const Json::Value content = parsed ? *parsed : Json::Value();
  readOne(content);
  if (content.isArray()) {
    for (const Json::Value& element : content) readOne(element);
  }
  const Oauth2Model links = Oauth2Model::fromContent(Json::Value(text));
  (void)links;
  return 0;
}
