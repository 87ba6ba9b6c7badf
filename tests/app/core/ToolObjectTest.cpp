/*
 * Checks ToolObject's countdown texts, lenient reads from JSON, lesson messages, frame edges,
 * bundle images, picture compositing and animated moves. The JSON reads answer unusable input with
 * a default value, but the boolean read has its own rule for null and for a container that is not
 * a dictionary. Only the move test needs the view kit fixture, whose advance brings the animations
 * to their end.
 */
#include "app/core/ToolObject.h"

#include <gtest/gtest.h>

#include "app/ui/UIImageUtils.h"
#include "platform/ui/View.h"
#include "tests/app/ui/ViewKitTestSupport.h"

using plat::ui::Rect;

namespace {

TEST(ToolObjectTest, CountdownTexts) {
  struct Case {
    int64_t seconds;
    const char* text;
  };
  // Hours appear from 3600 s without padding, and from 86400 s a day count leads and the padding
  // goes from the other parts too. For example 176709 is two days (172800) plus 3909 s, and 3909 s
  // is 1 h 5 min 9 s, hence "2 1:5:9".
  const Case cases[] = {
      {0, "00:00"},      {9, "00:09"},        {10, "00:10"},      {59, "00:59"},
      {60, "01:00"},     {309, "05:09"},      {599, "09:59"},     {600, "10:00"},
      {3599, "59:59"},   {3600, "1:00:00"},   {3909, "1:05:09"},  {86399, "23:59:59"},
      {86400, "1 0:0:0"}, {90061, "1 1:1:1"}, {176709, "2 1:5:9"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToolObject::getCDstring(c.seconds), c.text) << c.seconds;
}

TEST(ToolObjectTest, SafeGettersFollowTheModelBaseRules) {
  Json::Value dic;
  dic["n"] = 3;
  dic["s"] = "7.5";
  dic["null"] = Json::nullValue;
  dic["list"].append(1);
  dic["list"].append("two");
  dic["flag"] = false;
  const Json::Value notADictionary(Json::arrayValue);

  EXPECT_EQ(ToolObject::getStringValueInDic(dic, "n"), "3");
  EXPECT_EQ(ToolObject::getStringValueInDic(dic, "s"), "7.5");
  EXPECT_EQ(ToolObject::getStringValueInDic(dic, "null"), "");
  EXPECT_EQ(ToolObject::getStringValueInDic(dic, "missing"), "");
  EXPECT_EQ(ToolObject::getStringValueInDic(notADictionary, "n"), "");
  // The text "7.5" is read as a number and loses its fraction.
  EXPECT_EQ(ToolObject::getIntValueInDic(dic, "s"), 7);
  EXPECT_EQ(ToolObject::getLongValueInDic(dic, "n"), 3);
  EXPECT_EQ(ToolObject::getDoubleValueInDic(dic, "s"), 7.5);
  EXPECT_EQ(ToolObject::getFloatValueInDic(dic, "null"), 0);
  EXPECT_EQ(ToolObject::getIntValueInDic(notADictionary, "n"), 0);

  // Only a missing key and a stored false read as false here. A null value or a container that is
  // not a dictionary gives true, so a true result does not prove that true was stored.
  EXPECT_FALSE(ToolObject::getBoolValueInDic(dic, "missing"));
  EXPECT_TRUE(ToolObject::getBoolValueInDic(dic, "null"));
  EXPECT_TRUE(ToolObject::getBoolValueInDic(notADictionary, "flag"));
  EXPECT_FALSE(ToolObject::getBoolValueInDic(dic, "flag"));

  EXPECT_EQ(ToolObject::getArrayValueInDic(dic, "list").size(), 2u);
  // A null gives an empty array, so the result can be walked without a check.
  EXPECT_TRUE(ToolObject::getArrayValueInDic(dic, "null").isArray());
  EXPECT_EQ(ToolObject::getArrayValueInDic(dic, "null").size(), 0u);
}

TEST(ToolObjectTest, ArrayElementsOnlyInsideTheRange) {
  Json::Value list(Json::arrayValue);
  list.append("a");
  list.append(2);
  // Elements come back as they are, the number 2 still a number; an index below zero or past the
  // end gives an empty text.
  EXPECT_EQ(ToolObject::getstringValueinarr(list, 0), Json::Value("a"));
  EXPECT_EQ(ToolObject::getstringValueinarr(list, 1), Json::Value(2));
  EXPECT_EQ(ToolObject::getstringValueinarr(list, -1), Json::Value(""));
  EXPECT_EQ(ToolObject::getstringValueinarr(list, 2), Json::Value(""));
}

TEST(ToolObjectTest, LessonMessagesAsADictionaryAndAsAsciiJson) {
  // Without an extra object the OTHEROBJECT key is absent, not null. The member names come back
  // sorted.
  const Json::Value dic =
      ToolObject::getmessageDictionaryWithtype(Json::Value(5), "hi", "u1", std::nullopt);
  EXPECT_EQ(dic.getMemberNames(),
            (std::vector<std::string>{"MESSAGETEXT", "MESSAGETYPE", "SENDERID"}));
  EXPECT_EQ(dic["MESSAGETYPE"], Json::Value(5));
  Json::Value extra;
  extra["seat"] = 2;
  EXPECT_EQ(ToolObject::getmessageDictionaryWithtype(5, "hi", "u1", extra)["OTHEROBJECT"], extra);

  // "你好" and a character outside the basic plane, as \u escapes.
  const std::string json = ToolObject::getmessageStrWithtype(
      Json::Value(1), "\xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80", "u1", "r9", std::nullopt);
  // The last character is U+1F600. Less 0x10000 that leaves 0xF600, whose upper ten bits 0x3D and
  // lower ten bits 0x200 give the pair d83d, de00. Sorted keys and no spaces make an exact
  // comparison possible.
  EXPECT_EQ(json,
            "{\"MESSAGETEXT\":\"\\u4f60\\u597d \\ud83d\\ude00\",\"MESSAGETYPE\":1,"
            "\"ROOMID\":\"r9\",\"SENDERID\":\"u1\"}");
}

TEST(ToolObjectTest, FrameEdgesAndBundleFiles) {
  plat::ui::View view(Rect(10, 20, 30, 40));
  // The bottom is 20 + 40 and the right edge 10 + 30.
  EXPECT_EQ(ToolObject::getbottom(view), 60);
  EXPECT_EQ(ToolObject::getrightpoint(view), 40);
  const auto icon = ToolObject::getImage("success.png");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->pixelWidth(), 52);
  EXPECT_FALSE(ToolObject::getImage("success"));  // the extension belongs to the name
  EXPECT_FALSE(ToolObject::getImage("nothing.png"));
}

TEST(ToolObjectTest, CompositeDrawsTheOverlayIntoItsRectangle) {
  const auto base = UIImageUtils::imageWithColor(plat::ui::Color::redColor(), {10, 10});
  const auto overlay = UIImageUtils::imageWithColor(plat::ui::Color::blueColor(), {2, 2});
  const auto picture = ToolObject::compositePicture(base, overlay, Rect(0, 0, 5, 5));
  EXPECT_EQ(picture->pixelWidth(), 10);
  // The overlay is only 2 x 2, so blue at (4, 4) shows that it was stretched to the 5 x 5
  // rectangle; (6, 6) lies outside and keeps the base's red.
  EXPECT_EQ(picture->pixelAt(4, 4), plat::ui::Color::blueColor());
  EXPECT_EQ(picture->pixelAt(6, 6), plat::ui::Color::redColor());
}

class ToolObjectMoveTest : public viewkittest::ViewKitTest {};

TEST_F(ToolObjectMoveTest, AMoveEndsWithItsActionUnlessItsDelegateIsGone) {
  auto view = plat::ui::make<plat::ui::View>(Rect(0, 0, 10, 10));
  int finished = 0;
  ToolObject::moveview(view, Rect(5, 5, 20, 20), 0.4f, [&] { ++finished; });
  // The frame has its final value at once, while the action waits for the 0.4 s to pass.
  EXPECT_EQ(view->frame(), Rect(5, 5, 20, 20));
  advance(0.39);
  EXPECT_EQ(finished, 0);
  advance(0.02);
  EXPECT_EQ(finished, 1);

  auto delegate = std::make_shared<int>(0);
  ToolObject::moveview(view, Rect(0, 0, 1, 1), 0.2f, [&] { ++finished; }, delegate);
  advance(0.21);
  EXPECT_EQ(finished, 2);
  ToolObject::moveview(view, Rect(0, 0, 2, 2), 0.2f, [&] { ++finished; }, delegate);
  // This drops the last owner while the move is running. The count stays at 2, so moveview neither
  // keeps the delegate alive nor runs the action without it. The first move, given no delegate at
  // all, did run its action.
  delegate.reset();
  advance(0.21);
  EXPECT_EQ(finished, 2);
  // A move may have no action; the view still gets its frame.
  ToolObject::moveview(view, Rect(0, 0, 3, 3), 0.2f, nullptr);
  advance(0.21);
  EXPECT_EQ(view->frame(), Rect(0, 0, 3, 3));
}

}  // namespace
