// The text area (counter, hint and limits) and the single-field editor
// (rules by edit type while typing and on finishing, the two delegate
// calls).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/account/LoginMgr.h"
#include "app/ui/SingleEditViewController.h"
#include "app/ui/TextAreaViewController.h"
#include "platform/Text.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tests/app/ui/ChoosingTestSupport.h"

namespace valueeditorstest {

// Opens each editor on a navigation stack, types into it and calls done(), then reads the outcome
// in three places: what the recording delegate was handed, which toast is showing, and whether the
// screen is still on top. An accepted text reaches the delegate and takes the screen off the top.
// A refused one leaves a toast, no delegate call and the screen in place. The fixture owns one
// recorder for each kind of editor, so a test that opens several screens shares its recorder
// between them.
class RecordingAreaDelegate : public TextAreaViewControllerDelegate {
 public:
  void editTextAreaDidFinish(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

class RecordingSingleDelegate : public SingleEditViewControllerDelegate {
 public:
  // The prefixes let one list hold the calls of both overloads, so a test can check their order as
  // well as their texts.
  void singleEditViewEndEdited(const std::string& text) override { calls.push_back("text:" + text); }
  void singleEditViewEndEdited(const std::string& text, int32_t editType) override {
    calls.push_back("typed:" + text + ":" + std::to_string(editType));
  }
  std::vector<std::string> calls;
};

class ValueEditorsTest : public choosingtest::ChoosingTest {
 protected:
  void TearDown() override {
    // The reserved names live in a shared LoginMgr and would outlast the test that set them, so a
    // later nickname could be refused because of them.
    LoginMgr::sharedInstance().setNicknameLimit({});
    ChoosingTest::TearDown();
  }
  // Content and delegate are in place before the push, so the hint and counter can be checked
  // against the opening text straight away.
  std::shared_ptr<TextAreaViewController> openArea(const std::string& content) {
    auto screen = std::make_shared<TextAreaViewController>();
    screen->setContent(content);
    screen->setDelegate(area_);
    push(screen);
    return screen;
  }
  std::shared_ptr<SingleEditViewController> openField(int32_t type, const std::string& content = "") {
    auto screen = std::make_shared<SingleEditViewController>();
    screen->setEditType(type);
    screen->setContent(content);
    screen->setDelegate(single_);
    push(screen);
    return screen;
  }
  // Gives an empty string when no toast is up, so callers compare texts without a null check.
  std::string toastText() const {
    auto toast = plat::ui::Toast::current();
    return toast ? toast->text() : std::string();
  }
  std::shared_ptr<RecordingAreaDelegate> area_ = std::make_shared<RecordingAreaDelegate>();
  std::shared_ptr<RecordingSingleDelegate> single_ = std::make_shared<RecordingSingleDelegate>();
};

// The limit is checked on done() and not while typing: the view keeps all 401 characters and only
// the counter reacts.
TEST_F(ValueEditorsTest, TheTextAreaCountsPastItsLimitAndRefusesATooLongText) {
  auto screen = openArea("");
  EXPECT_EQ(screen->maxCount(), 400);
  auto& text = *screen->textView();
  EXPECT_TRUE(text.isFirstResponder());
  EXPECT_EQ(screen->tableView()->frame().y(), 74);
  EXPECT_TRUE(screen->tipNumLabel()->isHidden());
  // Exactly 400 characters leave nothing over, and the counter stays hidden at that boundary.
  text.insertText(std::string(400, 'a'));
  EXPECT_TRUE(screen->tipNumLabel()->isHidden());
  text.insertText("b");
  EXPECT_FALSE(screen->tipNumLabel()->isHidden());
  // The counter shows the room left, which goes below zero: 400 - 401 = -1.
  EXPECT_EQ(screen->tipNumLabel()->text(), "-1");
  EXPECT_EQ(screen->tipNumLabel()->frame(), plat::ui::Rect(0, 169, plat::ui::Screen::mainScreen().bounds().width() - 10, 20));
  screen->done();
  EXPECT_EQ(toastText(), "The text is too long");
  EXPECT_TRUE(area_->texts.empty());
  EXPECT_TRUE(onTop(screen));
  // Takes the "b" away again. The remaining 400 characters are accepted, so the limit itself is
  // allowed.
  text.deleteBackward();
  screen->done();
  // A single entry, although done() ran twice: the refused call handed over nothing.
  EXPECT_EQ(area_->texts, (std::vector<std::string>{std::string(400, 'a')}));
  EXPECT_FALSE(onTop(screen));
}

TEST_F(ValueEditorsTest, AnEmptyTextAreaShowsItsHintAndIsRefused) {
  auto screen = openArea("");
  auto hint = screen->tipLabel();
  EXPECT_FALSE(hint->isHidden());
  ASSERT_TRUE(hint->attributedText());
  EXPECT_EQ(hint->attributedText()->string(), "Up to 400 characters");
  // The limit in the accent colour between the grey words.
  EXPECT_EQ(hint->attributedText()->attributesAtIndex(6).foregroundColor, plat::ui::Color::fromBytes(242, 173, 46));
  // Index 0 is the "U" of "Up to ". Those six characters put the first digit of the limit at index
  // 6, the one checked above.
  EXPECT_EQ(hint->attributedText()->attributesAtIndex(0).foregroundColor, plat::ui::Color::fromBytes(159, 159, 159));
  EXPECT_EQ(hint->frame().maxX(), plat::ui::Screen::mainScreen().bounds().width() - 10);
  EXPECT_EQ(hint->frame().maxY(), 154);
  screen->done();
  EXPECT_EQ(toastText(), "The text cannot be empty");
  EXPECT_EQ(screen->notNullTip(), std::optional<std::string>("The text cannot be empty"));
  EXPECT_TRUE(onTop(screen));

  // A set limit shows in the hint; a text hides it.
  auto limited = std::make_shared<TextAreaViewController>();
  // Set before the push, so the hint is already worded with 50 when the screen appears.
  limited->setMaxCount(50);
  limited->setContent("kept");
  push(limited);
  EXPECT_EQ(limited->tipLabel()->attributedText()->string(), "Up to 50 characters");
  EXPECT_TRUE(limited->tipLabel()->isHidden());
  limited->textView()->setText("");
  // The test calls the change callback itself, so the check does not depend on setText reporting a
  // change made from code.
  limited->textViewDidChange(*limited->textView());
  EXPECT_FALSE(limited->tipLabel()->isHidden());
}

// Typing and finishing are checked together, on a new screen for each case. Nickname, institution
// and the unlisted type 42 lose their spaces, while job title and topic keep them. A legal name of
// one space counts as empty. An empty phone is the exception among the empty fields: it is
// accepted and handed back as "".
TEST_F(ValueEditorsTest, EachFieldTypeFinishesByItsRules) {
  const std::string cjk20 = [] {
    std::string s;
    for (int i = 0; i < 20; ++i) s += "\xE8\xAF\x9D";  // one CJK character
    return s;
  }();
  struct Case {
    const char* name;
    int32_t type;
    std::string typed;
    std::string handedBack;  // empty with a toast: refused
    std::string toast;
  };
  const Case cases[] = {
      {"nickname loses its spaces", kSingleEditNickname, "B e a", "Bea", ""},
      {"job title keeps them", kSingleEditJobTitle, "Head of studies", "Head of studies", ""},
      {"topic keeps them", kSingleEditGoodTopic, "Daily talk", "Daily talk", ""},
      {"topic of twenty CJK characters", kSingleEditGoodTopic, cjk20, cjk20, ""},
      {"phone of fifteen digits", kSingleEditPhone, "123456789012345", "123456789012345", ""},
      {"empty phone", kSingleEditPhone, "", "", ""},
      {"empty nickname", kSingleEditNickname, "", "", "Please enter a nickname"},
      {"empty topic", kSingleEditGoodTopic, "", "", "Please enter a topic"},
      {"empty legal name", kSingleEditRealName, " ", "", "Please enter your name"},
      {"empty certificate number", kSingleEditPaperNumber, "", "", "Please enter the certificate number"},
      {"institution loses its spaces", kSingleEditInstitution, "A B", "AB", ""},
      {"another type", 42, "x y", "xy", ""},
  };
  for (const Case& c : cases) {
    // The toast and the recorder are shared by all cases. Without the resets, a refusal could pass
    // on the toast of the case before, and an accepted text would be compared with older calls
    // too.
    plat::ui::Toast::resetForTesting();
    single_->calls.clear();
    auto screen = openField(c.type);
    auto& field = *screen->textField();
    field.insertText(c.typed);
    screen->done();
    // The toast column picks the branch, because handedBack is empty both for a refusal and for
    // the accepted empty phone.
    if (c.toast.empty()) {
      // The call without a type comes first, then the one with it: "B e a" gives "text:Bea", then
      // "typed:Bea:" and the type number.
      EXPECT_EQ(single_->calls, (std::vector<std::string>{"text:" + c.handedBack,
                                                          "typed:" + c.handedBack + ":" + std::to_string(c.type)}))
          << c.name;
      EXPECT_FALSE(onTop(screen)) << c.name;
    } else {
      EXPECT_TRUE(single_->calls.empty()) << c.name;
      EXPECT_EQ(toastText(), c.toast) << c.name;
      EXPECT_TRUE(onTop(screen)) << c.name;
    }
  }
}

TEST_F(ValueEditorsTest, AReservedNicknameIsRefusedBeforeItsLength) {
  // The second name has 16 characters, one more than a nickname may have, so it breaks both rules
  // at once.
  LoginMgr::sharedInstance().setNicknameLimit({"admin", "abcdefghijklmnop"});
  // Too long and reserved: the reserved text comes first.
  auto screen = openField(kSingleEditNickname, "abcdefghijklmnop");
  screen->done();
  EXPECT_EQ(toastText(), "This nickname cannot be used");
  // With 17 characters and not on the list, this reaches the length rule. It is set from code
  // because typing would cut it to 15.
  screen->textField()->setText("abcdefghijklmnopq");
  screen->done();
  EXPECT_EQ(toastText(), "A nickname has at most 15 characters");
  // Spaces go before the check.
  screen->textField()->setText("ad min");
  screen->done();
  EXPECT_EQ(toastText(), "This nickname cannot be used");
  // The field itself is rewritten without the space, even though the name is then refused.
  EXPECT_EQ(screen->textField()->text(), "admin");
  EXPECT_TRUE(single_->calls.empty());
}

// keptUnits counts UTF-16 units, while some types are held to a weight in which a CJK character
// counts 2. The institution text weighs 15 + 7 * 2 = 29 and keeps all its 15 + 7 = 22 units.
TEST_F(ValueEditorsTest, TypingHoldsEachTypeToItsLengthOrWeight) {
  const std::string cjk = "\xE8\xAF\x9D";
  const struct {
    const char* name;
    int32_t type;
    std::string typed;
    size_t keptUnits;
  } cases[] = {
      {"nickname cut to 15", kSingleEditNickname, std::string(16, 'n'), 15},
      {"phone cut to 15", kSingleEditPhone, std::string(20, '1'), 15},
      {"certificate name cut to 30", kSingleEditPaperName, std::string(31, 'c'), 30},
      {"another type cut to 15", 9, std::string(16, 'x'), 15},
      {"title of weight 32", kSingleEditJobTitle, std::string(32, 't'), 32},
      {"institution of weight 30", kSingleEditInstitution, std::string(15, 'i') + cjk + cjk + cjk + cjk + cjk + cjk + cjk,
       22},
  };
  for (const auto& c : cases) {
    auto screen = openField(c.type);
    auto& field = *screen->textField();
    // One character at a time, as a user types, so the rule runs on every step and not just on the
    // final text.
    for (const char ch : c.typed) field.insertText(std::string(1, ch));
    // The loop above splits a CJK character into its three UTF-8 bytes, so such a text is cleared
    // and inserted again whole.
    if (c.typed.find(cjk) != std::string::npos) {
      field.setText("");
      field.insertText(c.typed);
    }
    EXPECT_EQ(plat::text::utf16Length(field.text()), c.keptUnits) << c.name;
  }
  // Two Latin letters at 1 each and one CJK character at 2.
  EXPECT_EQ(SingleEditViewController::stringConvertToInt("ab" + cjk), 4);
}

// Twenty CJK characters weigh 40 and are accepted. The twenty-first makes 42, and the field goes
// back to the text before it, with a toast.
TEST_F(ValueEditorsTest, ATopicPastItsWeightReturnsToTheLastAcceptedText) {
  const std::string cjk = "\xE8\xAF\x9D";
  auto screen = openField(kSingleEditGoodTopic);
  auto& field = *screen->textField();
  std::string twenty;
  for (int i = 0; i < 20; ++i) {
    field.insertText(cjk);
    twenty += cjk;
  }
  EXPECT_EQ(field.text(), twenty);
  EXPECT_TRUE(toastText().empty());
  field.insertText(cjk);
  EXPECT_EQ(field.text(), twenty);
  EXPECT_EQ(toastText(), "The text is too long");
}

TEST_F(ValueEditorsTest, NothingIsCutWhileAnInputMethodComposes) {
  auto screen = openField(kSingleEditPaperName);
  auto& field = *screen->textField();
  field.insertText(std::string(29, 'p'));
  // The nine composed letters make 29 + 9 = 38 units, past the limit of 30, and stay while they
  // are marked. Cutting them would break the input method's composition.
  field.setMarkedText("zhengjian", {9, 0});
  EXPECT_EQ(plat::text::utf16Length(field.text()), 38u);
  // Ending the composition applies the limit: the 29 letters and the first composed one remain.
  field.unmarkText();
  EXPECT_EQ(plat::text::utf16Length(field.text()), 30u);
  EXPECT_EQ(screen->textField()->placeholder(), "Certificate name cannot be changed later");
  EXPECT_EQ(openField(kSingleEditPhone)->textField()->keyboardType(), plat::ui::KeyboardType::PhonePad);
}

}  // namespace valueeditorstest
