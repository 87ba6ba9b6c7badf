// Fuzz target: the text of an IM text element as the chat reads it, which
// any peer (or the server) may have written: the application-message
// reader with its nested JSON texts, and the same bytes read as a group
// record of the application server. A text that is not a JSON object reads
// as itself; every kind is one of the seven; a reminder's styled text holds
// its coloured tail inside it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <json/value.h>

#include "app/chat/BQGroupInfoModel.h"
#include "app/chat/BQImTextTypeModel.h"
#include "app/chat/IMMgr.h"
#include "platform/AppPaths.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader looks up the signed-in user in a data folder of its own,
  // removed at exit.
  static plat::ScopedTestHome home;
  (void)home;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::shared_ptr<BQImTextTypeModel> model = IMMgr::sharedInstance().getImTextTypeWithJosn(text);
  FUZZ_CHECK(model != nullptr);
  FUZZ_CHECK(model->textType >= BQImTextTypeText && model->textType <= BQImTextTypeAdvert);
  const std::optional<Json::Value> value = plat::json::parse(text);
  if (!value || !value->isObject()) {
    FUZZ_CHECK(model->textType == BQImTextTypeText && model->text == text);
    return 0;
  }
  if (model->textType == BQImTextTypeRemainDays) {
    for (const auto& run : model->attributedText.runs()) {
      FUZZ_CHECK(run.range.end() <= model->attributedText.length());
    }
  }
  const std::shared_ptr<BQGroupInfoModel> group = BQGroupInfoModel::initWithDic(*value);
  FUZZ_CHECK(group->group_number_list.isArray());
  FUZZ_CHECK(group->group_list.size() <= group->group_number_list.size());
  return 0;
}
