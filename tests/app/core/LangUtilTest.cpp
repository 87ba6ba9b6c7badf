/*
 * Checks how LangUtil picks, stores and applies the interface language. A test sets the device's
 * preferred languages or the stored code, in most cases runs initUserLanguage or setUserlanguage,
 * then reads the effect in the stored code, in HttpHelper's language or in the strings of the
 * tables. The user defaults and HttpHelper are shared objects, so a code set in one step carries
 * over to the next.
 */
#include <gtest/gtest.h>

#include "app/core/HttpHelper.h"
#include "app/core/LangUtil.h"
#include "tests/app/core/AppTestSupport.h"

namespace {

using apptest::AppTest;

class LangUtilTest : public AppTest {
 protected:
  void preferLanguage(const std::string& code) {
    Json::Value list(Json::arrayValue);
    list.append(code);
    plat::BuildSettings::shared().overrideForTesting("device.preferredLanguages", list);
  }
  void storeLanguage(const std::string& code) {
    plat::UserDefaults::standardUserDefaults().setObject(Json::Value(code), kUserLanguageKey);
  }
  int languageUpdates() {
    return updates_;
  }
  void SetUp() override {
    AppTest::SetUp();
    plat::NotificationCenter::defaultCenter().addObserver(
        this, "LANGUAGE_UPDATE", [this](const plat::Notification&) { ++updates_; });
    // Puts the shared helper into a known state, so that a code read later was set during the
    // test.
    HttpHelper::sharedInstance().setLang("");
  }
  int updates_ = 0;
};

struct PreferredCase {
  const char* preferred;
  const char* code;
};

// Matching goes by the script part: zh-Hans and zh-Hant keep their script with or without a
// region, and the rest become en, including zh-HK, which names no script.
TEST_F(LangUtilTest, FirstStartMapsThePreferredLanguage) {
  const PreferredCase cases[] = {
      {"zh-Hans-CN", "zh-Hans"}, {"zh-Hant-TW", "zh-Hant"}, {"en-GB", "en"}, {"zh-HK", "en"},
      {"fr", "en"},              {"zh-Hans", "zh-Hans"},   {"en", "en"},     {"zh-Hant", "zh-Hant"},
  };
  for (const PreferredCase& c : cases) {
    // Without this the code stored by the first case would win over the preferred language in the
    // later ones.
    plat::UserDefaults::standardUserDefaults().removeObjectForKey(kUserLanguageKey);
    preferLanguage(c.preferred);
    LangUtil::initUserLanguage();
    EXPECT_EQ(LangUtil::userLanguage(), c.code) << c.preferred;
    EXPECT_EQ(HttpHelper::sharedInstance().lang(), c.code) << c.preferred;
  }
  // After this reset the code has to be read back from disk. The zh-Hant expected next is the
  // choice of the table's last row, so adding or moving rows at the end changes it.
  plat::UserDefaults::resetForTesting();
  EXPECT_EQ(LangUtil::userLanguage(), "zh-Hant") << "the choice is stored on disk";
  EXPECT_EQ(languageUpdates(), 0) << "choosing at start posts nothing";
}

TEST_F(LangUtilTest, StoredChoiceWinsAndAStoredEmptyTextIsNoChoice) {
  preferLanguage("zh-Hans-CN");
  storeLanguage("en");
  LangUtil::initUserLanguage();
  EXPECT_EQ(LangUtil::userLanguage(), "en");
  EXPECT_EQ(LangUtil::langForKey("just", "varsk"), "just now");
  // The device still prefers zh-Hans-CN, so passing over the empty text leads to zh-Hans and not
  // back to the en stored before.
  storeLanguage("");
  LangUtil::initUserLanguage();
  EXPECT_EQ(LangUtil::userLanguage(), "zh-Hans");
  EXPECT_EQ(LangUtil::langForKey("just", "varsk"), "刚刚");
}

TEST_F(LangUtilTest, SwitchingPostsOnlyOnAChange) {
  preferLanguage("en");
  LangUtil::initUserLanguage();
  // A marker that is no language code: choosing en again must leave it in place, which shows that
  // the helper is skipped as well as the notification.
  HttpHelper::sharedInstance().setLang("untouched");
  LangUtil::setUserlanguage("en");
  EXPECT_EQ(languageUpdates(), 0);
  EXPECT_EQ(HttpHelper::sharedInstance().lang(), "untouched");
  LangUtil::setUserlanguage("zh-Hant");
  EXPECT_EQ(languageUpdates(), 1);
  EXPECT_EQ(HttpHelper::sharedInstance().lang(), "zh-Hant");
  EXPECT_EQ(LangUtil::langForKey("just", "varsk"), "剛剛");
  // A code without its own folder reads English but is still stored and sent.
  LangUtil::setUserlanguage("fr");
  EXPECT_EQ(languageUpdates(), 2);
  EXPECT_EQ(LangUtil::userLanguage(), "fr");
  EXPECT_EQ(HttpHelper::sharedInstance().lang(), "fr");
  EXPECT_EQ(LangUtil::langForKey("just", "varsk"), "just now");
}

TEST_F(LangUtilTest, MissingKeyOrTableAnswersTheKeyInEveryLanguage) {
  EXPECT_EQ(LangUtil::langForKey("just", "varsk"), "") << "no bundle before initUserLanguage";
  preferLanguage("en");
  LangUtil::initUserLanguage();
  for (const char* code : {"en", "zh-Hans", "zh-Hant"}) {
    LangUtil::setUserlanguage(code);
    EXPECT_EQ(LangUtil::langForKey("no such key", "quilm"), "no such key") << code;
    EXPECT_EQ(LangUtil::langForKey("just", "nosuchtable"), "just") << code;
    EXPECT_EQ(LangUtil::langForKey("nothing here"), "nothing here") << code;
    // These two keys do exist, so getting the key itself back would mean that the table of that
    // language lacks the entry.
    EXPECT_NE(LangUtil::langForKey("comfirm_btn_tip", "quilm"), "comfirm_btn_tip") << code;
    EXPECT_NE(LangUtil::langForKey("demvo_cancle", "demvo"), "demvo_cancle") << code;
  }
}

TEST_F(LangUtilTest, TheEvaluationAndFeedTextsAreWordsTrueForEveryStateTheyShow) {
  // "submit" of the default table, the tag box's hint and the live-course
  // mark, which stands on courses live now and on those not begun.
  struct Case {
    const char* code;
    const char* submit;
    const char* hint;
    const char* liveCourse;
  };
  preferLanguage("en");
  LangUtil::initUserLanguage();
  for (const Case& c : {Case{"en", "Submit", "Type a word, then two spaces or Done", "Live class"},
                        Case{"zh-Hans", "提交", "输入词语后按两次空格或完成键", "直播课"},
                        Case{"zh-Hant", "提交", "輸入詞語後按兩次空格或完成鍵", "直播課"}}) {
    LangUtil::setUserlanguage(c.code);
    EXPECT_EQ(LangUtil::langForKey("submit"), c.submit) << c.code;
    EXPECT_EQ(LangUtil::langForKey("PY", "kesra"), c.hint) << c.code;
    EXPECT_EQ(LangUtil::langForKey("playing", "norvane"), c.liveCourse) << c.code;
  }
}

TEST_F(LangUtilTest, ServerLanguageCodes) {
  // The code is optional so that having none can be tried beside an empty one; both give en.
  // Simplified Chinese is also recognised with a region, zh-Hans-CN giving zh_cn.
  const std::pair<std::optional<std::string>, const char*> cases[] = {
      {"en", "en"},           {"zh-Hans", "zh_cn"}, {"zh-Hans-CN", "zh_cn"},
      {"zh-Hant", "zh_hant"}, {"fr", "en"},         {"zh-Hant-TW", "en"},
      {std::nullopt, "en"},   {"", "en"},
  };
  for (const auto& [code, server] : cases) {
    EXPECT_EQ(LangUtil::getServerAccpetLanguageWithLocalKey(code), server) << code.value_or("nil");
  }
}

TEST_F(LangUtilTest, LanguageFamiliesAndList) {
  struct Family {
    const char* code;
    bool chinese, english, traditional;
  };
  for (const Family& f : {Family{"zh-Hant", true, false, true}, Family{"zh-Hans", true, false, false},
                          Family{"en", false, true, false}}) {
    // Only the stored code changes here, without initUserLanguage, so the three questions have to
    // follow the defaults at the time of the call. Traditional counts as Chinese too.
    storeLanguage(f.code);
    EXPECT_EQ(LangUtil::isChinese(), f.chinese) << f.code;
    EXPECT_EQ(LangUtil::isEnglish(), f.english) << f.code;
    EXPECT_EQ(LangUtil::isChineseTranditional(), f.traditional) << f.code;
  }
  const Json::Value list = LangUtil::getLanguageArray();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["key"], "en");
  EXPECT_EQ(list[0]["title"], "English");
  EXPECT_EQ(list[1]["key"], "zh-Hans");
  EXPECT_EQ(list[1]["title"], "简体中文");
  EXPECT_EQ(list[2]["key"], "zh-Hant");
  EXPECT_EQ(list[2]["title"], "繁體中文");
}

TEST_F(LangUtilTest, EnglishPlurals) {
  storeLanguage("en");
  // In English the number decides: 3 adds an s to the unit, 1 leaves it alone, and a text without
  // a number gives an empty result, as does no text. In Chinese the text comes back as it was.
  EXPECT_EQ(LangUtil::isPluralWithString(std::string("3 lesson"), "lesson"), "3 lessons");
  EXPECT_EQ(LangUtil::isPluralWithString(std::string("1 lesson"), "lesson"), "1 lesson");
  EXPECT_EQ(LangUtil::isPluralWithString(std::string("lesson"), "lesson"), "");
  EXPECT_EQ(LangUtil::isPluralWithString(std::string("5 coin"), "lesson"), "5 coinlesson")
      << "a text without the unit word gets it appended";
  EXPECT_EQ(LangUtil::isPluralWithString(std::nullopt, "lesson"), "");
  storeLanguage("zh-Hans");
  EXPECT_EQ(LangUtil::isPluralWithString(std::string("3 lesson"), "lesson"), "3 lesson");
}

}  // namespace
