// LangUtil: the application's interface language (English, Simplified or
// Traditional Chinese, chosen once from the system's preferred languages and
// then only by the user) and the user-visible texts by key and string
// table. A change posts "LANGUAGE_UPDATE". Class operations, main thread.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include <json/value.h>

#include "platform/Bundle.h"

inline constexpr const char* kUserLanguageKey = "userLanguage";

class LangUtil {
 public:
  // The text of `key` in the default table "Localizable"; the key itself
  // when the key or table is missing; empty before initUserLanguage.
  static std::string langForKey(const std::string& key);
  // The same in the named table ("tobrek", "quilm", "varsk", "demvo",
  // "kesra").
  static std::string langForKey(const std::string& key, const std::string& tbl);
  // A table's text filled with values: the texts are translations, so they
  // are never used as printf formats; each "%@" or "%d", in order, takes
  // the next value, and a text with fewer places drops the rest.
  static std::string fill(const std::string& text, std::initializer_list<std::string> args);
  // A table's text with one number: the number, formatted "%.0f", takes
  // the place of the text's first "%.0f" (the text itself is no format).
  static std::string fillNumber(const std::string& text, double number);
  // The current language bundle (null before initUserLanguage).
  static std::shared_ptr<plat::Bundle> bundle();

  // Chooses and stores the language when none is stored, loads its bundle
  // and hands the code to the HTTP transport. Called once at start-up.
  static void initUserLanguage();
  // The stored language code; none before the first initUserLanguage.
  static std::optional<std::string> userLanguage();
  // Switches the language and posts "LANGUAGE_UPDATE"; nothing when the
  // code is the stored one.
  static void setUserlanguage(const std::string& code);
  // [{"title": ..., "key": code}] for the three languages, in order.
  static Json::Value getLanguageArray();
  static std::string getServerAccpetLanguageWithLocalKey(const std::optional<std::string>& code);

  static bool isChinese();
  static bool isEnglish();
  static bool isChineseTranditional();
  // English plurals: "3 lesson" with the unit "lesson" gives "3 lessons";
  // any text unchanged when the language is not English.
  static std::string isPluralWithString(const std::optional<std::string>& text,
                                        const std::string& sign);

  // Forgets the loaded bundle (tests starting the application again).
  static void resetForTesting();
};
