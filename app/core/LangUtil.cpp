/*
 * Chooses the display language, looks texts up in its bundle and fills their placeholders. The
 * shared state is currentBundle(), which is null until initUserLanguage() or setUserlanguage()
 * sets it. The chosen code itself is kept in the user defaults, where the language tests read it,
 * and is handed to HttpHelper for its requests. A change is announced by a notification once all
 * three places agree.
 */
#include "app/core/LangUtil.h"

#include <array>
#include <string_view>

#include "app/core/AppNotifications.h"
#include "app/core/HttpHelper.h"
#include "app/core/NotificationUtil.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"

namespace {

constexpr const char* kDefaultTable = "Localizable";
constexpr const char* kLanguageFolderType = "lproj";
constexpr const char* kPreferredLanguagesKey = "AppleLanguages";
constexpr const char* kEnglish = "en";

struct Language {
  const char* code;
  const char* title;
};
// The order is also the matching order in codeFromPreferredLanguages() and the order of
// getLanguageArray().
constexpr std::array<Language, 3> kLanguages{{
    {"en", "English"},
    {"zh-Hans", "简体中文"},
    {"zh-Hant", "繁體中文"},
}};

struct ServerLanguage {
  const char* code;
  const char* server;
};
// Codes are compared whole, so "zh-Hans-CN" needs its own row beside "zh-Hans".
constexpr std::array<ServerLanguage, 4> kServerLanguages{{
    {"en", "en"},
    {"zh-Hans", "zh_cn"},
    {"zh-Hans-CN", "zh_cn"},
    {"zh-Hant", "zh_hant"},
}};
constexpr const char* kServerLanguageDefault = "en";

// Main thread only, as every use of the language bundle.
std::shared_ptr<plat::Bundle>& currentBundle() {
  static std::shared_ptr<plat::Bundle> bundle;
  return bundle;
}

// The code "en" stands for the folder en.lproj of the application bundle.
std::shared_ptr<plat::Bundle> folderBundle(const std::string& code) {
  auto path = plat::Bundle::main().pathForResource(code, kLanguageFolderType);
  return path ? plat::Bundle::bundleWithPath(*path) : nullptr;
}

// The code's folder, else the English one; null when neither exists.
std::shared_ptr<plat::Bundle> languageBundle(const std::string& code) {
  if (auto b = folderBundle(code)) return b;
  return folderBundle(kEnglish);
}

std::string storedCode() {
  return plat::UserDefaults::standardUserDefaults().stringForKey(kUserLanguageKey).value_or("");
}

void storeCode(const std::string& code) {
  auto& defaults = plat::UserDefaults::standardUserDefaults();
  defaults.setObject(Json::Value(code), kUserLanguageKey);
  defaults.synchronize();
}

std::string codeFromPreferredLanguages() {
  const Json::Value preferred =
      plat::UserDefaults::standardUserDefaults().objectForKey(kPreferredLanguagesKey);
  // Anything but an array starting with a string counts as no preference, and the function then
  // ends at English.
  const std::string first =
      preferred.isArray() && !preferred.empty() && preferred[0].isString() ? preferred[0].asString()
                                                                           : "";
  // An exact folder wins. Without one, a regional code falls to the listed code it contains:
  // "zh-Hans-CN" gives "zh-Hans".
  if (!first.empty() && plat::Bundle::main().pathForResource(first, kLanguageFolderType)) {
    return first;
  }
  for (const Language& language : kLanguages) {
    if (plat::text::containsString(first, language.code)) return language.code;
  }
  return kEnglish;
}

}  // namespace

// Replaces "%@" and "%d" from left to right with the next argument: "%@ of %d" with "3" and "5"
// gives "3 of 5". Inserted text is not scanned again, so a "%" inside an argument stays as it is.
std::string LangUtil::fill(const std::string& text, std::initializer_list<std::string> args) {
  std::string out;
  auto next = args.begin();
  size_t at = 0;
  while (at < text.size()) {
    const size_t place = text.find('%', at);
    if (place == std::string::npos || place + 1 >= text.size()) break;
    const char kind = text[place + 1];
    if ((kind == '@' || kind == 'd') && next != args.end()) {
      out.append(text, at, place - at);
      out += *next++;
    } else {
      // Other pairs, and places left when the arguments run out, are copied unchanged. Both
      // characters are taken, so the second "%" of "%%" does not start a new place.
      out.append(text, at, place + 2 - at);
    }
    at = place + 2;
  }
  if (at < text.size()) out.append(text, at, std::string::npos);
  return out;
}

// Fills the first "%.0f" only, without decimals: "%.0f min" with 12.6 gives "13 min".
std::string LangUtil::fillNumber(const std::string& text, double number) {
  static constexpr std::string_view kPlace = "%.0f";
  const size_t at = text.find(kPlace);
  if (at == std::string::npos) return text;
  return text.substr(0, at) + plat::text::format("%.0f", number) + text.substr(at + kPlace.size());
}

std::string LangUtil::langForKey(const std::string& key) { return langForKey(key, kDefaultTable); }

std::string LangUtil::langForKey(const std::string& key, const std::string& tbl) {
  const auto& b = currentBundle();
  // No language has been chosen yet, so there is no table to ask.
  if (!b) return "";
  return b->localizedStringForKey(key, "", tbl);
}

std::shared_ptr<plat::Bundle> LangUtil::bundle() { return currentBundle(); }

void LangUtil::initUserLanguage() {
  std::string code = storedCode();
  if (code.empty()) {
    code = codeFromPreferredLanguages();
    // Stored at once, so later starts keep this choice even if the device's preferred languages
    // change.
    storeCode(code);
  }
  if (auto b = languageBundle(code)) {
    currentBundle() = b;
  } else {
    // No language folder at all: the application bundle's own tables, and
    // the transport keeps its language.
    currentBundle() = std::shared_ptr<plat::Bundle>(&plat::Bundle::main(), [](plat::Bundle*) {});
    return;
  }
  HttpHelper::sharedInstance().setLang(code);
}

std::optional<std::string> LangUtil::userLanguage() {
  return plat::UserDefaults::standardUserDefaults().stringForKey(kUserLanguageKey);
}

void LangUtil::setUserlanguage(const std::string& code) {
  // Choosing the stored language again does nothing and posts no notification. With no stored code
  // the comparison is false and the change goes through.
  if (userLanguage() == code) return;
  if (auto b = languageBundle(code)) currentBundle() = b;
  storeCode(code);
  HttpHelper::sharedInstance().setLang(code);
  // Posted last, so that observers already find the new bundle, stored code and request language.
  NotificationUtil::postNotification(kNotificationLanguageUpdate);
}

Json::Value LangUtil::getLanguageArray() {
  Json::Value out(Json::arrayValue);
  for (const Language& language : kLanguages) {
    Json::Value entry;
    entry["title"] = language.title;
    entry["key"] = language.code;
    out.append(entry);
  }
  return out;
}

std::string LangUtil::getServerAccpetLanguageWithLocalKey(const std::optional<std::string>& code) {
  if (code) {
    for (const ServerLanguage& entry : kServerLanguages) {
      if (*code == entry.code) return entry.server;
    }
  }
  return kServerLanguageDefault;
}

bool LangUtil::isChinese() { return plat::text::containsString(storedCode(), "zh"); }

bool LangUtil::isEnglish() { return plat::text::containsString(storedCode(), "en"); }

// Tells the two Chinese codes apart by a letter: "zh-Hant" contains a "t", "zh-Hans" does not.
bool LangUtil::isChineseTranditional() { return plat::text::containsString(storedCode(), "t"); }

std::string LangUtil::isPluralWithString(const std::optional<std::string>& text,
                                         const std::string& sign) {
  // Only English adds the plural "s"; in other languages the text comes back as it was.
  if (!isEnglish()) return text.value_or("");
  const std::string whole = text.value_or("");
  if (sign.empty()) return whole;
  const size_t firstSign = whole.find(sign);
  std::string result;
  for (const std::string& piece : plat::text::componentsSeparatedByString(whole, sign)) {
    // A text that ends with the sign splits into an empty last piece, which must not add the sign
    // once more. "3 lesson" with the sign "lesson" leaves just "3 " and becomes "3 lessons"; "1
    // lesson" stays as it is.
    if (piece.empty()) continue;
    std::string digits;
    for (char c : piece) {
      if (c >= '0' && c <= '9') digits.push_back(c);
    }
    const int64_t number = digits.empty() ? 0 : plat::text::integerValue(digits);
    if (number > 1 && firstSign != std::string::npos && firstSign != 0) {
      result += whole.substr(0, firstSign + sign.size()) + "s";
    } else {
      result += piece + sign;
    }
  }
  return result;
}

// Drops the bundle only; the stored code remains, and the next initUserLanguage() takes it up
// again.
void LangUtil::resetForTesting() { currentBundle().reset(); }
