// The money history row in its three configurations: texts by kind and
// direction, amount signs and colours, the pending line, the struck list
// price and the amount's offset, kind icons against picture downloads,
// entries whose user is or is not cached, and the row's pictures drawn in
// their own shapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/account/UserMgr.h"
#include "app/core/LangUtil.h"
#include "app/money/BillCell.h"
#include "app/money/MoneyHistoryCell.h"
#include "app/money/MoneyUtil.h"
#include "platform/Json.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/app/core/WindowTestSupport.h"
#include "tests/app/money/MoneyTestSupport.h"

namespace moneyhistorycelltest {

using moneytest::MoneyTest;

// Expected texts come from the same lookup that the language tables serve, so a reworded
// translation doesn't break these tests; a row that uses another key does, as long as the two
// texts differ.
std::string kesa(const char* key) { return LangUtil::langForKey(key, "varsk"); }
std::string quilm(const char* key) { return LangUtil::langForKey(key, "quilm"); }

// Channels are stored as fractions of one while the expected values run from 0 to 255, so each is
// scaled first. A difference below one step passes, which absorbs rounding of a value such as
// 184/255. Alpha is not compared.
bool sameColour(const plat::ui::Color& a, int r, int g, int b) {
  return std::abs(a.red * 255 - r) < 1 && std::abs(a.green * 255 - g) < 1 && std::abs(a.blue * 255 - b) < 1;
}

// The bill goes through initWithDic, so the description and course have already been applied when
// the cell gets it. Text that doesn't parse is reported, and the test continues with a bill made
// from null.
BillCell billOf(const std::string& json) {
  const auto dic = plat::json::parse(json);
  EXPECT_TRUE(dic) << json;
  return BillCell::initWithDic(dic.value_or(Json::Value()));
}

// GoogleTest builds a new fixture, and so a new cell, for each test. Within a test the cell is
// reused from row to row, as a list reuses its cells, so leftovers of the previous bill show up as
// failures.
class MoneyHistoryCellTest : public MoneyTest {
 protected:
  // The base set-up comes first, and the language is fixed before the cell exists so that its
  // texts and the expected ones use the same language. The fatal assertion keeps test bodies from
  // running with a null cell_, which they dereference unchecked.
  void SetUp() override {
    MoneyTest::SetUp();
    LangUtil::setUserlanguage("en");
    cell_ = MoneyHistoryCell::create();
    ASSERT_TRUE(cell_);
  }
  std::string first() { return cell_->name()->text(); }
  std::string second() { return cell_->lab1()->text(); }
  std::shared_ptr<MoneyHistoryCell> cell_;
};

TEST_F(MoneyHistoryCellTest, AWalletRechargeReadsItsChannelWithAGreenPlus) {
  // Here type 1 gives the plus sign, order_src 1 the recharge title and recharge_type 2 the PayPal
  // line.
  cell_->updateForMoneyMainView(billOf(R"({"type": 1, "order_src": 1, "recharge_type": 2, "amount": 500})"));
  EXPECT_EQ(first(), kesa("Recharge"));
  EXPECT_EQ(second(), kesa("paypal pay"));
  EXPECT_EQ(cell_->money()->text(), "+" + MoneyUtil::getUnit(500));
  EXPECT_TRUE(sameColour(cell_->money()->textColor(), 0, 184, 126));
  EXPECT_EQ(cell_->iconName(), "recharge.png");
  EXPECT_TRUE(cell_->pictureURL().empty());
  EXPECT_FALSE(cell_->skipPng()->isHidden()) << "the wallet's rows lead on";
  EXPECT_DOUBLE_EQ(cell_->moneyRightLimit(), 25);
  // With neither a pending part nor a struck price under it, the amount stays on the centre line,
  // so the offset is zero.
  EXPECT_DOUBLE_EQ(cell_->priceCenterConstraint(), 0);
  EXPECT_TRUE(cell_->tipsView()->isHidden());
}

TEST_F(MoneyHistoryCellTest, WalletRowsByKind) {
  struct Case {
    const char* bill;
    std::string first;
    std::string second;
    bool orangeSecond;
  };
  // The last two rows are unknown values. An unknown recharge channel keeps the title and loses
  // only the second line; the unknown kind 99 empties both, and its nickname "x" is not used as a
  // stand-by.
  for (const Case& c : std::vector<Case>{
           {R"({"type": 1, "order_src": 11, "nickname": "Leo"})", kesa("invite"),
            LangUtil::fill(kesa("invite %@ success"), {"Leo"}), false},
           {R"({"type": 2, "order_src": 8, "nickname": "Dan"})", "", kesa("Gift"), true},
           {R"({"type": 2, "order_src": 4})", kesa("Hongbao"), kesa("Converted into Hongbao"), false},
           {R"({"type": 1, "order_src": 1, "recharge_type": 7})", kesa("Recharge"), "", false},
           {R"({"type": 2, "order_src": 99, "nickname": "x"})", "", "", false}}) {
    SCOPED_TRACE(c.bill);
    cell_->updateForMoneyMainView(billOf(c.bill));
    EXPECT_EQ(first(), c.first);
    EXPECT_EQ(second(), c.second);
    // The gift row turns the second line orange and the Hongbao row follows on the same cell, so
    // an update has to set the colour back as well as set it.
    EXPECT_EQ(sameColour(cell_->lab1()->textColor(), 242, 173, 46), c.orangeSecond);
  }
}

TEST_F(MoneyHistoryCellTest, TheKindsTheWalletAndTheBillListShareReadAlikeInBoth) {
  // type 1 income, 2 expense; "" for the icon: the bill's picture.
  struct Case {
    const char* bill;
    bool wallet;
    std::string first;
    std::string second;
    std::string icon;
    bool orangeSecond;
  };
  const std::string vip = LangUtil::langForKey("vip_student", "quilm");
  // Most kinds appear once as a wallet row and once as a bill row with equal expectations. The VIP
  // kind depends on direction: income shows the student's picture and no icon, an expense shows
  // "super.png". The closing rows cover directions that fall back to the nickname with an empty
  // second line.
  const std::vector<Case> cases = {
      {R"({"type": 2, "order_src": 4})", true, kesa("Hongbao"), kesa("Converted into Hongbao"), "package.png", false},
      {R"({"type": 2, "order_src": 4})", false, kesa("Hongbao"), kesa("Converted into Hongbao"), "package.png", false},
      {R"({"type": 1, "order_src": 10})", true, kesa("share"), kesa("share get coin"), "live_share.png", false},
      {R"({"type": 1, "order_src": 10})", false, kesa("share"), kesa("share get coin"), "live_share.png", false},
      {R"({"type": 2, "order_src": 13})", true, kesa("Benefit"), kesa("Boss give Benefit"), "welfare.png", false},
      {R"({"type": 1, "order_src": 13})", false, kesa("Benefit"), kesa("Boss give Benefit"), "welfare.png", false},
      {R"({"type": 1, "order_src": 16})", true, kesa("Benefit"), kesa("The teacher welfare"), "welfare.png", false},
      {R"({"type": 1, "order_src": 16})", false, kesa("Benefit"), kesa("The teacher welfare"), "welfare.png", false},
      {R"({"type": 1, "order_src": 14, "nickname": "Leo"})", true, vip,
       LangUtil::fill(kesa("%@ became your VIP student"), {"Leo"}), "", false},
      {R"({"type": 1, "order_src": 14, "nickname": "Leo"})", false, vip,
       LangUtil::fill(kesa("%@ became your VIP student"), {"Leo"}), "", false},
      {R"({"type": 2, "order_src": 14, "nickname": "Leo"})", true, vip,
       LangUtil::fill(kesa("Become %@’s VIP student"), {"Leo"}), "super.png", false},
      {R"({"type": 2, "order_src": 14, "nickname": "Leo"})", false, vip,
       LangUtil::fill(kesa("Become %@’s VIP student"), {"Leo"}), "super.png", false},
      {R"({"type": 1, "order_src": 8, "nickname": "Dan"})", false, "Dan", kesa("Gift"), "", true},
      // Kinds a bill row reads only one way round stay plain the other way.
      {R"({"type": 1, "order_src": 4, "nickname": "Dan"})", false, "Dan", "", "", false},
      {R"({"type": 2, "order_src": 10, "nickname": "Dan"})", false, "Dan", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.wallet ? "wallet " : "bill ") + c.bill);
    if (c.wallet) {
      cell_->updateForMoneyMainView(billOf(c.bill));
    } else {
      cell_->updateWithBillModel(billOf(c.bill));
    }
    EXPECT_EQ(first(), c.first);
    EXPECT_EQ(second(), c.second);
    // An empty icon name is checked too: the first VIP income row comes right after "welfare.png",
    // so a row that uses a picture must clear the icon left by the one before.
    EXPECT_EQ(cell_->iconName(), c.icon);
    EXPECT_EQ(sameColour(cell_->lab1()->textColor(), 242, 173, 46), c.orangeSecond);
  }
}

TEST_F(MoneyHistoryCellTest, LiveKindsWithoutATitleReadEmptyQuotes) {
  // These bills have no order_desc, so title and avatar reach the cell as given here and no course
  // replaces them.
  for (int kind : {2, 9, 12, 15}) {
    SCOPED_TRACE(kind);
    Json::Value dic(Json::objectValue);
    dic["order_src"] = kind;
    dic["title"] = "";
    dic["avatar"] = "course/1.jpg";
    cell_->updateForMoneyMainView(BillCell::initWithDic(dic));
    // The quotation marks are put round the title even when it is empty, so the line reads "《》"
    // and not "".
    EXPECT_EQ(first(), "《》");
    EXPECT_FALSE(cell_->pictureURL().empty()) << "live rows download their picture";
    dic["title"] = "Everyday English";
    cell_->updateForMoneyMainView(BillCell::initWithDic(dic));
    EXPECT_EQ(first(), "《Everyday English》");
    // One that names no picture keeps the placeholder and asks for nothing.
    dic["avatar"] = "";
    // The cell held a picture address from the previous update, so an empty avatar must actively
    // clear it; otherwise the row would keep the last lesson's picture.
    cell_->updateForMoneyMainView(BillCell::initWithDic(dic));
    EXPECT_TRUE(cell_->pictureURL().empty()) << cell_->pictureURL();
  }
}

TEST_F(MoneyHistoryCellTest, PendingAndStruckLinesMoveTheAmount) {
  // An expense lesson with a pending part.
  cell_->updateForMoneyMainView(billOf(R"({"type": 2, "order_src": 3, "amount": 3000, "unpay_price": 300})"));
  // The wallet row shows a fixed pending text without a figure. The bill row, tested further down,
  // uses another key and fills in the unpaid amount.
  EXPECT_EQ(cell_->readyToPayLabel()->text(), quilm("readyToPayLabel1"));
  EXPECT_FALSE(cell_->readyToPayLabel()->isHidden());
  EXPECT_DOUBLE_EQ(cell_->priceCenterConstraint(), MoneyHistoryCell::kOffsetWithLine);
  EXPECT_EQ(cell_->money()->text(), "-" + MoneyUtil::getUnit(3000));

  struct Case {
    double original;
    double amount;
    double unpay;
    bool struck;
  };
  // The struck price appears when the list price is positive and more than amount and unpaid part
  // together. With 1000 and 800, an unpaid 200 makes up the full 1000 and nothing is struck; an
  // unpaid 100 makes 900, so the 1000 is struck.
  for (const Case& c : std::vector<Case>{{1000, 800, 0, true},
                                         {1000, 1000, 0, false},
                                         {-1000, 800, 0, false},
                                         {1000, 800, 200, false},
                                         {1000, 800, 100, true},
                                         {0, 800, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.original << " " << c.amount << " " << c.unpay);
    // The record is filled directly, without JSON, so the fields that no case sets keep their
    // defaults and only the three prices vary.
    BillCell bill;
    bill.type = 2;
    bill.order_src = 9;
    bill.original_price = static_cast<float>(c.original);
    bill.amount = static_cast<float>(c.amount);
    bill.unpay_price = static_cast<float>(c.unpay);
    cell_->updateForMoneyMainView(bill);
    EXPECT_EQ(cell_->originLab()->text(), c.struck ? MoneyUtil::getUnit(c.original) : "");
    EXPECT_EQ(!cell_->originStrike()->isHidden(), c.struck);
    // Either line moves the amount. The row with 200 unpaid strikes nothing, yet it still needs
    // the offset because of its pending line.
    const bool lineUnder = c.struck || c.unpay > 0;
    EXPECT_DOUBLE_EQ(cell_->priceCenterConstraint(), lineUnder ? MoneyHistoryCell::kOffsetWithLine : 0);
  }
}

TEST_F(MoneyHistoryCellTest, TheNoticeDotFollowsAnUnopenedNotice) {
  cell_->updateForMoneyMainView(billOf(R"({"order_src": 3, "repay_message_id": "m-1"})"));
  EXPECT_FALSE(cell_->tipsView()->isHidden());
  // The same cell showed the dot a moment ago, so this also proves that an empty id hides it
  // again.
  cell_->updateForMoneyMainView(billOf(R"({"order_src": 3, "repay_message_id": ""})"));
  EXPECT_TRUE(cell_->tipsView()->isHidden());
}

TEST_F(MoneyHistoryCellTest, BillRowsTakeTheOtherPartyOfPlaybacks) {
  // The quotes carry backslashes because this text is pasted between the quotes of order_desc. The
  // outer parse removes them and leaves a dictionary text for the second parse.
  const std::string description = R"({\"avatar\": \"other.jpg\", \"nickname\": \"Dan\"})";
  cell_->updateWithBillModel(billOf(R"({"type": 1, "order_src": 9, "nickname": "me", "order_desc": ")" +
                                    description + R"("})"));
  EXPECT_EQ(first(), "Dan");
  EXPECT_EQ(second(), kesa("Playback spending"));
  // The row asks for a small variant of the picture, with "-s" put before the extension:
  // "other.jpg" becomes "other-s.jpg".
  EXPECT_NE(cell_->pictureURL().find("other-s.jpg"), std::string::npos) << cell_->pictureURL();
  EXPECT_TRUE(cell_->skipPng()->isHidden());
  cell_->updateWithBillModel(billOf(R"({"type": 2, "order_src": 9, "order_desc": ")" + description + R"("})"));
  EXPECT_EQ(second(), kesa("Playback income"));
  // The bill names no amount, which reads as 0. The sign follows the type alone, so even zero gets
  // its minus.
  EXPECT_EQ(cell_->money()->text(), "-" + MoneyUtil::getUnit(0));
  EXPECT_TRUE(sameColour(cell_->money()->textColor(), 51, 51, 51)) << "bill rows keep the amount dark";

  // A pending live-lesson expense: the pending text with its amount.
  cell_->updateWithBillModel(billOf(R"({"type": 2, "order_src": 2, "amount": 900, "unpay_price": 300})"));
  EXPECT_EQ(cell_->readyToPayLabel()->text(), LangUtil::fill(quilm("readyToPayLabel"), {MoneyUtil::getUnit(300)}));
}

TEST_F(MoneyHistoryCellTest, EntriesShowTheirCachedUserOrThePlaceholder) {
  // An entry row is drawn from two records: the bill it belongs to and the entry itself. The
  // expense gives the minus sign here although the entry says nothing of direction.
  const BillCell expense = billOf(R"({"type": 2, "order_src": 2})");
  BillCell gift = BillCell::initWithDetailData(plat::json::parse(R"({"uid": "300009", "amount": 200})").value());
  // The pay type is set on the record by hand, as the dictionary above doesn't carry it; the value
  // selects the second line, 1 for a gift and 3 below for the lesson fee.
  gift.billPayType = 1;
  cell_->updateWithDetailData(expense, gift);
  // These checks need user 300009 to be absent from the cache, so they have to come before
  // addUserWithDic. An unknown user gives an empty name, no download, the placeholder picture and
  // no badges.
  EXPECT_EQ(first(), "");
  EXPECT_EQ(second(), kesa("Gift"));
  EXPECT_TRUE(sameColour(cell_->lab1()->textColor(), 242, 173, 46));
  EXPECT_EQ(cell_->money()->text(), "-" + MoneyUtil::getUnit(200));
  EXPECT_TRUE(cell_->pictureURL().empty());
  ASSERT_TRUE(cell_->avatar()->image());
  EXPECT_EQ(cell_->avatar()->image()->name(), MoneyHistoryCell::kPlaceholderImage);
  EXPECT_TRUE(cell_->vipIcon()->isHidden() && cell_->crownIcon()->isHidden());

  UserMgr::sharedInstance().addUserWithDic(plat::json::parse(
      R"({"uid": "300009", "nickname": "Kim", "avatar": "k.jpg", "user_type": "2", "vip_status": 1,
          "had_superstudent_qualify": true})").value());
  const BillCell income = billOf(R"({"type": 1, "order_src": 2})");
  // The copy keeps the uid, so the entry now finds the user just cached. The name, the badges and
  // the picture must change on a cell that was showing the placeholder.
  BillCell fee = gift;
  fee.billPayType = 3;
  fee.unpay_price = 50;
  cell_->updateWithDetailData(income, fee);
  EXPECT_EQ(first(), "Kim");
  EXPECT_EQ(second(), kesa("LiveKe Get"));
  EXPECT_FALSE(cell_->vipIcon()->isHidden());
  EXPECT_FALSE(cell_->crownIcon()->isHidden());
  EXPECT_NE(cell_->pictureURL().find("k-s.jpg"), std::string::npos);
  EXPECT_EQ(cell_->readyToPayLabel()->text(),
            LangUtil::fill("%@ %@", {kesa("Have not collect"), MoneyUtil::getUnit(50)}));
}

// The forward arrow keeps its picture's size at the row's right end, and a
// wide course cover fills the round picture at its own aspect, cut to the
// circle, not squeezed into it.
TEST_F(MoneyHistoryCellTest, TheArrowAndACoverKeepTheirShape) {
  // The bill names no picture, so no download is started that could later replace the test picture
  // set next.
  cell_->updateForMoneyMainView(billOf(R"({"type": 2, "order_src": 2, "title": "Everyday English"})"));
  // The picture is set after the update, which would otherwise put the placeholder over it, and
  // the layout runs after both so that the frames measured below are current.
  cell_->avatar()->setImage(apptest::bandedPicture(160, 90));
  cell_->layoutSubviews();
  const auto arrow = cell_->skipPng();
  ASSERT_TRUE(arrow->image());
  const plat::ui::Rect at = arrow->frame();
  // Equal sizes mean that the arrow is drawn unscaled; its frame must not be stretched to the
  // row's height.
  EXPECT_EQ(at.size.width, arrow->image()->size().width);
  EXPECT_EQ(at.size.height, arrow->image()->size().height);
  EXPECT_DOUBLE_EQ(at.maxX(), cell_->contentView()->bounds().width() - 10);
  EXPECT_DOUBLE_EQ(at.midY(), cell_->contentView()->bounds().midY());
  const auto drawing = apptest::drawn(*cell_, "money-history-cover");
  ASSERT_TRUE(drawing);
  // A 160 by 90 picture that fills a square shows the middle 90 of its 160 columns, about 56
  // percent, so the middle bands reach the circle's sides. Squeezed in, the outer bands would
  // appear there instead.
  EXPECT_TRUE(apptest::showsBandedMiddleAtItsSides(*drawing, *cell_->avatar()))
      << "the cover is squeezed into its circle";
}

}  // namespace moneyhistorycelltest
