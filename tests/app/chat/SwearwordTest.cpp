// The sensitive-word filter: the word lists as the application server
// sends them, the texts it stars, and its loading (once, again after a
// failure, with the failure shown and the text let through).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/chat/SwearwordMgr.h"
#include "platform/Text.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"
#include "tests/app/chat/ChatTestSupport.h"

namespace swearwordtest {

// Both keys are present even when a list is empty, so a dictionary lacking them, or holding
// something else under them, has to be built by hand in the test.
Json::Value lists(const std::vector<std::string>& cn, const std::vector<std::string>& en) {
  Json::Value dic(Json::objectValue);
  dic["cn"] = Json::Value(Json::arrayValue);
  dic["en"] = Json::Value(Json::arrayValue);
  for (const auto& w : cn) dic["cn"].append(w);
  for (const auto& w : en) dic["en"].append(w);
  return dic;
}

class SwearwordTest : public chattest::ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    // The manager keeps its lists once loaded, so without this reset the words of an earlier test
    // would still be starred here.
    SwearwordMgr::resetForTesting();
    window_ = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    window_.reset();
    SwearwordMgr::resetForTesting();
    ChatTest::TearDown();
  }
  // The filtered text, waiting for the one answer; nullopt when none came.
  std::optional<std::string> filter(const std::string& text) {
    // The answer arrives through a block while the main loop runs. Answers are collected in a
    // vector rather than a single string so that a second call shows up as a count of 2.
    std::vector<std::string> answers;
    SwearwordMgr::sharedInstance().getText(text, [&](const std::string& out) { answers.push_back(out); });
    if (!runUntil([&] { return !answers.empty(); })) return std::nullopt;
    // Gives a second answer time to arrive; without this wait the count below would be read too
    // early to catch one.
    settle();
    EXPECT_EQ(answers.size(), 1u) << "one answer per text";
    return answers.front();
  }
  // No toast and a toast with empty text both give an empty string, so a non-empty result proves
  // that one is showing.
  std::string toastText() const {
    auto toast = plat::ui::Toast::current();
    return toast ? toast->text() : std::string();
  }

  std::shared_ptr<plat::ui::Window> window_;
};

struct FilterCase {
  const char* name;
  // The whole content of the server's answer rather than two word lists, so that a case can also
  // carry a malformed one.
  Json::Value dic;
  std::string text;
  std::string expected;
};

TEST_F(SwearwordTest, ListedWordsAreStarredAsTheServerListsThem) {
  Json::Value onlyOther(Json::objectValue);
  onlyOther["ja"] = Json::Value(Json::arrayValue);
  onlyOther["ja"].append("ass");
  // The right keys with a string and a number under them. The case's text, "傻瓜 7", contains both
  // values, so a filter that took either for a word would star it.
  Json::Value notLists(Json::objectValue);
  notLists["cn"] = "傻瓜";
  notLists["en"] = 7;
  // An en word counts when no letter A to Z touches it, and such a free hit then stars its exact
  // spelling everywhere. In "ass class" the first word is free, so "class" becomes "cl***", while
  // "class" alone has no free hit and stays. In "Bad badly" the free spelling is "Bad", which
  // "badly" does not contain. A cn word needs no free hit and keeps its case. Stars count UTF-16
  // units: 😀 is two units, hence "a**b".
  const std::vector<FilterCase> cases = {
      {"a free-standing word before punctuation", lists({}, {"ass"}), "ass!", "***!"},
      {"inside a longer word only", lists({}, {"ass"}), "class", "class"},
      {"case is ignored", lists({}, {"ass"}), "Ass ass", "*** ***"},
      {"a free hit also stars its spelling inside words", lists({}, {"ass"}), "ass class", "*** cl***"},
      {"only the free-standing spelling's case", lists({}, {"bad"}), "Bad badly", "*** badly"},
      {"a letter touching either side", lists({}, {"bad"}), "abad bada", "abad bada"},
      {"digits and other scripts do not touch", lists({}, {"bad"}), "1bad2 好bad", "1***2 好***"},
      {"a word of several words", lists({}, {"shut up"}), "Shut up, please", "*******, please"},
      {"a cn word inside a longer phrase", lists({"傻瓜"}, {}), "你是个傻瓜吗傻瓜", "你是个**吗**"},
      {"a cn word is matched exactly", lists({"Ab"}, {}), "ab Ab xAbx", "ab ** x**x"},
      {"a cn word outside the basic plane counts its units", lists({"😀"}, {}), "a😀b", "a**b"},
      {"both lists", lists({"笨蛋"}, {"damn"}), "damn 笨蛋!", "**** **!"},
      {"a word of only stars", lists({"*"}, {"**"}), "a * b ** c", "a * b ** c"},
      {"empty words", lists({""}, {""}), "nothing", "nothing"},
      {"no cn and no en list", onlyOther, "ass!", "ass!"},
      {"lists that are no lists", notLists, "傻瓜 7", "傻瓜 7"},
      {"an empty dictionary", Json::Value(Json::objectValue), "ass", "ass"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a manager without lists; one that still held those of the case before would
    // not ask for the new ones.
    SwearwordMgr::resetForTesting();
    answer(kSwearwordListApi, 0, c.dic);
    clock_->advanceSeconds(4000);  // past the cached answer of the case before
    // Compared as optionals, so a missing answer fails as nullopt and cannot pass for an empty
    // text.
    EXPECT_EQ(filter(c.text), std::optional<std::string>(c.expected));
  }
}

// The two replacing helpers take the word as an argument, so no list is loaded and no answer is
// set up here.
TEST_F(SwearwordTest, TheSingleWordHelpersFollowTheSameRules) {
  struct HelperCase {
    bool en;
    std::string word;
    std::string text;
    std::string expected;
  };
  // The flag picks the helper, and "passass" shows the difference: both hits touch a letter, so
  // the en helper changes nothing, while the plain one stars units 1 to 6 and leaves "p". Hits are
  // taken from the left without overlap: in "aaa" the word "aa" takes the first two, and the last
  // "a" stays.
  const std::vector<HelperCase> cases = {
      {true, "ASS", "ass! Ass", "***! ***"},
      {true, "ass", "", ""},
      {true, "", "ass", "ass"},
      {true, "ass", "passass", "passass"},
      {false, "ass", "passass", "p******"},
      {false, "笨蛋", "笨蛋笨蛋蛋", "****蛋"},
      {false, "aa", "aaa", "**a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word + " in " + c.text);
    const std::string out = c.en ? SwearwordMgr::stringByEnWithSwearword(c.word, c.text)
                                 : SwearwordMgr::stringByReplacingWithSwearword(c.word, c.text);
    EXPECT_EQ(out, c.expected);
  }
  // The edges of the range: "[" directly follows "Z" in ASCII, and "é" is a letter but outside A
  // to Z. A string of two letters is accepted, an empty one is not.
  const std::vector<std::pair<std::string, bool>> letters = {
      {"a", true}, {"Z", true}, {"ab", true}, {"", false}, {"1", false}, {" ", false}, {"é", false}, {"[", false}};
  for (const auto& [character, expected] : letters) {
    EXPECT_EQ(SwearwordMgr::isAZ(character), expected) << character;
  }
}

TEST_F(SwearwordTest, TheListsAreLoadedOnceAndKept) {
  answer(kSwearwordListApi, 0, lists({}, {"ass"}));
  EXPECT_EQ(filter("ass"), std::optional<std::string>("***"));
  ASSERT_EQ(countOf(kSwearwordListApi), 1u);
  // Past the cache: the manager keeps its lists and asks nothing.
  answer(kSwearwordListApi, 0, lists({}, {"other"}));
  // With the cached answer out of date, a repeated load would have to reach the server. The count
  // staying at 1 therefore shows that the manager did not ask, and the unstarred "other" that the
  // first list is still in use.
  clock_->advanceSeconds(4000);
  EXPECT_EQ(filter("ass other"), std::optional<std::string>("*** other"));
  EXPECT_EQ(countOf(kSwearwordListApi), 1u);
  ASSERT_TRUE(SwearwordMgr::sharedInstance().dic().has_value());
  EXPECT_EQ((*SwearwordMgr::sharedInstance().dic())["en"][0].asString(), "ass");
}

TEST_F(SwearwordTest, AStartUpLoadWithoutBlocksFillsTheListsForLaterTexts) {
  answer(kSwearwordListApi, 0, lists({"混蛋"}, {}));
  SwearwordMgr::sharedInstance().getListWithCompletionBlock(nullptr, nullptr);
  // Without blocks nothing reports the end of the load, so the test waits for the dictionary
  // itself. Filtering before that could start a load of its own and blur the count below.
  ASSERT_TRUE(runUntil([] { return SwearwordMgr::sharedInstance().dic().has_value(); }));
  EXPECT_EQ(filter("混蛋"), std::optional<std::string>("**"));
  EXPECT_EQ(countOf(kSwearwordListApi), 1u);
}

TEST_F(SwearwordTest, AFailedLoadToastsLetsTheTextThroughAndTheNextCallLoadsAgain) {
  struct FailureCase {
    const char* name;
    int code;
    Json::Value content;
    std::string msg;
  };
  // Two ways to fail: a non-zero code with a proper dictionary, and code 0 with an array as
  // content. Both must show the envelope's message.
  const std::vector<FailureCase> cases = {
      {"a refusal", 1, Json::Value(Json::objectValue), "lists unavailable"},
      {"content that is no dictionary", 0, Json::Value(Json::arrayValue), "not lists"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SwearwordMgr::resetForTesting();
    // Clears the toast of the previous case, which could otherwise satisfy the text check below.
    plat::ui::Toast::resetForTesting();
    clock_->advanceSeconds(4000);
    // The server's count runs on through the cases, so each one measures from its own start.
    const size_t before = countOf(kSwearwordListApi);
    server_.setAnswer("/liveapi/" + std::string(kSwearwordListApi), testnet::Answer::envelope(c.code, c.msg, c.content));
    EXPECT_EQ(filter("ass!"), std::optional<std::string>("ass!"));
    EXPECT_EQ(toastText(), c.msg);
    EXPECT_FALSE(SwearwordMgr::sharedInstance().dic().has_value());
    answer(kSwearwordListApi, 0, lists({}, {"ass"}));
    EXPECT_EQ(filter("ass!"), std::optional<std::string>("***!"));
    // One request for the failed load and one for the next. The clock is not moved between them,
    // so a failed answer served again from the cache would leave the count at one more instead of
    // two.
    EXPECT_EQ(countOf(kSwearwordListApi), before + 2);
  }
}

TEST_F(SwearwordTest, AnUnreachableServerAlsoLetsTheTextThrough) {
  server_.stop();
  EXPECT_EQ(filter("ass!"), std::optional<std::string>("ass!"));
  // The wording for a lost connection is not fixed here, just that some message is shown.
  EXPECT_FALSE(toastText().empty());
  EXPECT_FALSE(SwearwordMgr::sharedInstance().dic().has_value());
}

TEST_F(SwearwordTest, TheResultKeepsTheTextsLengthInUtf16Units) {
  answer(kSwearwordListApi, 0, lists({"😀", "傻"}, {"é", "ab"}));
  // Bytes would not do as the measure: 😀 takes four in UTF-8 but two UTF-16 units, and so becomes
  // two stars. The empty text must get an answer too, or the assertion on the optional fails.
  for (const std::string text : {"😀😀 ab é", "傻ab傻", "xab ab", "ÉÉ é", ""}) {
    auto out = filter(text);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(plat::text::toUtf16(*out).size(), plat::text::toUtf16(text).size()) << text << " -> " << *out;
  }
}

}  // namespace swearwordtest
