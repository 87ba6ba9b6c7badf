// Fuzz target: the sensitive-word filter over lists and texts of any
// bytes. The input up to its first NUL is the list answer the server sent
// (an envelope, or else the "content" of an accepted one); every later
// NUL-separated piece is a text through the filter, also through the
// single-word helpers with the first listed word. A filtered text keeps
// its UTF-16 length, and every unit it changed became a star.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "app/chat/SwearwordMgr.h"
#include "platform/AppPaths.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

// The result is the text with some units starred, nothing else.
void checkStarred(const std::string& text, const std::string& out) {
  const std::u16string before = plat::text::toUtf16(text);
  const std::u16string after = plat::text::toUtf16(out);
  FUZZ_CHECK(after.size() == before.size());
  for (size_t i = 0; i < before.size(); ++i) FUZZ_CHECK(after[i] == before[i] || after[i] == u'*');
}

std::string firstWord(const Json::Value& dic, const char* key) {
  if (!dic.isObject() || !dic[key].isArray() || dic[key].empty() || !dic[key][0].isString()) return "";
  return dic[key][0].asString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ScopedTestHome home;
  (void)home;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\0');
  const std::string answer(input.substr(0, cut));
  std::vector<std::string> texts;
  if (cut != std::string_view::npos) {
    std::string_view rest = input.substr(cut + 1);
    while (true) {
      const size_t next = rest.find('\0');
      texts.emplace_back(rest.substr(0, next));
      if (next == std::string_view::npos) break;
      rest = rest.substr(next + 1);
    }
  }

  SwearwordMgr::resetForTesting();
  SwearwordMgr& filter = SwearwordMgr::sharedInstance();
  const std::optional<Json::Value> parsed = plat::json::parse(answer);
  Json::Value envelope(Json::objectValue);
  if (parsed && parsed->isObject() && parsed->isMember("code")) {
    envelope = *parsed;
  } else {
    envelope["code"] = 0;
    envelope["content"] = parsed ? *parsed : Json::Value(answer);
  }
  const bool taken = filter.takeListAnswer(envelope);
  FUZZ_CHECK(taken == filter.dic().has_value());
  FUZZ_CHECK(!taken || filter.dic()->isObject());
  // A second answer keeps the first lists.
  if (taken) {
    const Json::Value first = *filter.dic();
    Json::Value other(Json::objectValue);
    other["code"] = 0;
    other["content"]["en"].append("other");
    FUZZ_CHECK(filter.takeListAnswer(other));
    FUZZ_CHECK(*filter.dic() == first);
  }

  const Json::Value dic = taken ? *filter.dic() : Json::Value();
  const std::string cn = firstWord(dic, "cn");
  const std::string en = firstWord(dic, "en");
  for (const std::string& text : texts) {
    const std::string out = filter.filtered(text);
    checkStarred(text, out);
    if (!taken) FUZZ_CHECK(out == text);
    // Through the request path: the lists are held, so the text comes back
    // at once, the same.
    if (taken) {
      std::vector<std::string> got;
      filter.getText(text, [&got](const std::string& t) { got.push_back(t); });
      FUZZ_CHECK(got.size() == 1 && got[0] == out);
    }
    checkStarred(text, SwearwordMgr::stringByReplacingWithSwearword(cn, text));
    checkStarred(text, SwearwordMgr::stringByEnWithSwearword(en, text));
    (void)SwearwordMgr::isAZ(text);
  }
  SwearwordMgr::resetForTesting();
  return 0;
}
