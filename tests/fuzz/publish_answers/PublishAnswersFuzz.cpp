// Fuzz target: an answer of the publish screen's requests as the
// application server sends it (any JSON, or none), read as a publish
// answer, a server configuration, a grade configuration and a label list.
// The readers keep their rules whatever the answer holds: the price
// limits are finite; every whole slider value between them has a price in
// fen that is the value times 100 and, from one coin up, a price title
// that starts with it; and no label tag outside the list picks a label.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/course/LabelModel.h"
#include "app/feed/BQPublishViewController.h"
#include "platform/AppPaths.h"
#include "platform/Json.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ScopedTestHome home;
  (void)home;
  const auto parsed = plat::json::parse(std::string(reinterpret_cast<const char*>(data), size));
  const Json::Value answer = parsed ? *parsed : Json::Value();
  const Json::Value* found = plat::json::find(answer, "content");
  const Json::Value content = found ? *found : Json::Value();

  // The publish answer's id.
  const std::string id = BQPublishViewController::dynamicIdOf(answer);
  const Json::Value* given = plat::json::find(content, "dynamic_id");
  if (!given || !(given->isString() || given->isIntegral())) FUZZ_CHECK(id.empty());

  (void)BQPublishViewController::studentCanMultiliveOf(content);

  // The price limits and every slider value between them.
  const auto range = BQPublishViewController::priceRangeOf(content);
  FUZZ_CHECK(std::isfinite(range.bottom) && std::isfinite(range.top) && std::isfinite(range.max));
  const double low = std::max(-1000.0, std::min(range.bottom, range.top));
  const double high = std::min(low + 1000.0, std::max(range.bottom, range.top));
  for (double v = std::round(low); v <= high; v += 1) {
    const int coins = static_cast<int>(v);
    const std::string title = BQPublishViewController::priceTitle(coins);
    if (coins >= 1) FUZZ_CHECK(title.rfind(std::to_string(coins), 0) == 0);
    const std::string fen = BQPublishViewController::priceFen(coins);
    FUZZ_CHECK(fen == (coins == 0 ? "0" : std::to_string(coins) + "00"));
  }

  // Labels: only a tag inside the list picks one.
  std::vector<LabelModel> labels;
  if (content.isArray()) {
    for (const Json::Value& item : content) labels.push_back(LabelModel::withItem(item));
  }
  const int64_t n = static_cast<int64_t>(labels.size());
  for (int64_t tag : {int64_t{-1}, int64_t{0}, n - 1, n, n + 1}) {
    const auto picked = BQPublishViewController::labelIdAt(labels, tag);
    FUZZ_CHECK(picked.has_value() == (tag >= 0 && tag < n));
    if (picked) FUZZ_CHECK(*picked == labels[static_cast<size_t>(tag)].label_id);
  }
  return 0;
}
