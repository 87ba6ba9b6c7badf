// The wallet end to end: the seeded student signs in to the host beside
// the test's own local server set, the screen command opens the wallet,
// which shows the balance and the seeded bills by day, and a tap on
// "Recharge" opens the coin purchase screen, a tap on the live-lesson row
// the bill detail with its seeded entries, and the screen command a
// teacher's super-student list; pictures of each are written. A recharge
// through the store's own dialogs, and the wallet after it.
#include "tests/testnet/SeededTimes.h"
#include "tests/tools/host/HostE2eSupport.h"

#include <array>
#include <cmath>
#include <optional>
#include <regex>
#include <utility>

#include "platform/ui/Image.h"

namespace hostwallete2etest {

namespace fs = std::filesystem;

constexpr const char* kPhone = "13800000001";  // the seeded student's
constexpr uint64_t kStudentTinyId = 1100001;
// The live lesson's bill (seed/money.json); the two one-to-one lessons',
// the newest seeded days (in sight at the top of the list).
constexpr int64_t kLiveLessonBill = 1798881000000;
constexpr int64_t kNewestLessonBill = 1799497800000;
constexpr int64_t kEarlierLessonBill = 1799324700000;

TEST(HostWalletE2eTest, TheSignedInStudentOpensTheWalletAndTheCoinPurchase) {
  hoste2e::SetInFolder run("wallet-e2e");
  hoste2e::HostProcess tavolen;
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(tavolen, run, kPhone, kStudentTinyId));

  EXPECT_EQ(tavolen.command("screen nowhere"), "error: no screen named \"nowhere\"");
  ASSERT_EQ(tavolen.command("screen wallet"), "ok");
  // The balance of the seeded opening, nothing to pay (the seeded bills
  // were paid in full) and the seeded days.
  ASSERT_EQ(tavolen.command("wait 300"), "ok");
  ASSERT_EQ(tavolen.command("wait To pay: 0coin"), "ok");
  ASSERT_EQ(tavolen.command("wait " + seeded::servedDay(kNewestLessonBill)), "ok");

  EXPECT_GT(hoste2e::requestsTo(run.set, "/liveapi/bank/account/serialDetailList"), 0u);
  ASSERT_EQ(tavolen.command("snapshot wallet"), "ok");
  // A recharge bill's row reads "Recharge" too: the card's button.
  ASSERT_EQ(tavolen.command("tapbutton Recharge"), "ok");
  std::string tree;
  hoste2e::until([&] {
    tree = tavolen.command("tree");
    return tree.empty() || tree.find("InAPPPurchaseViewController") != std::string::npos;
  });
  EXPECT_NE(tree.find("InAPPPurchaseViewController"), std::string::npos) << tree.substr(0, 3000);
  ASSERT_EQ(tavolen.command("snapshot coin-purchase"), "ok");
  // A wallet again: its live-lesson row opens the bill detail with the
  // seeded gifts and course fees.
  ASSERT_EQ(tavolen.command("screen wallet"), "ok");
  ASSERT_EQ(hoste2e::waitShown(tavolen, seeded::servedDay(kNewestLessonBill)), "ok");
  // The live lesson's day below the fold: the list pulled up until it
  // shows.
  const std::string liveDay = seeded::servedDay(kLiveLessonBill);
  bool liveDayShown = false;
  for (int pull = 0; pull < 8 && !liveDayShown; ++pull) {
    liveDayShown = tavolen.command("look").find("\"" + liveDay + "\"") != std::string::npos;
    if (!liveDayShown) ASSERT_EQ(tavolen.command("drag 187 500 187 350"), "ok");
  }
  ASSERT_TRUE(liveDayShown) << liveDay;
  ASSERT_EQ(tavolen.command("scroll \xE3\x80\x8A" "Conversation starters\xE3\x80\x8B"), "ok");
  ASSERT_EQ(tavolen.command("tap \xE3\x80\x8A" "Conversation starters\xE3\x80\x8B"), "ok");
  ASSERT_EQ(tavolen.command("wait Transaction details"), "ok");
  ASSERT_EQ(tavolen.command("wait Gift"), "ok");
  EXPECT_GT(hoste2e::requestsTo(run.set, "/liveapi/v2/multilive/course/loadClassBillsList"), 0u);
  ASSERT_EQ(tavolen.command("snapshot bill-detail"), "ok");
  // A teacher's super students, as his profile opens them.
  ASSERT_EQ(tavolen.command("screen superstudents 200001"), "ok");
  ASSERT_EQ(tavolen.command("wait Oliver Hayes"), "ok");
  ASSERT_EQ(tavolen.command("wait Mia Chen"), "ok");
  ASSERT_EQ(tavolen.command("snapshot super-students"), "ok");
  ASSERT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);
  run.set.stop();

  EXPECT_TRUE(hoste2e::hasPicture(run.shots(), "wallet")) << run.shots();
  EXPECT_TRUE(hoste2e::hasPicture(run.shots(), "coin-purchase")) << run.shots();
  EXPECT_TRUE(hoste2e::hasPicture(run.shots(), "MoneyViewController")) << run.shots();
  EXPECT_TRUE(hoste2e::hasPicture(run.shots(), "InAPPPurchaseViewController")) << run.shots();
  EXPECT_TRUE(hoste2e::hasPicture(run.shots(), "bill-detail")) << run.shots();
  EXPECT_TRUE(hoste2e::hasPicture(run.shots(), "super-students")) << run.shots();
}

// What the host's look says of a text in sight: its rectangle in window
// points, or none.
std::optional<std::array<double, 4>> rectOf(const Json::Value& look, const std::string& text) {
  for (const Json::Value& t : look["texts"]) {
    if (t["text"].asString() != text) continue;
    const Json::Value& r = t["rect"];
    return std::array<double, 4>{r[0].asDouble(), r[1].asDouble(), r[2].asDouble(), r[3].asDouble()};
  }
  return std::nullopt;
}

// The topmost day header ("yyyy-MM-dd") in sight, with its rectangle.
std::optional<std::pair<std::string, std::array<double, 4>>> firstDay(const Json::Value& look) {
  std::optional<std::pair<std::string, std::array<double, 4>>> first;
  for (const Json::Value& t : look["texts"]) {
    const std::string text = t["text"].asString();
    if (!std::regex_match(text, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}"))) continue;
    const Json::Value& r = t["rect"];
    const std::array<double, 4> rect{r[0].asDouble(), r[1].asDouble(), r[2].asDouble(), r[3].asDouble()};
    if (!first || rect[1] < first->second[1]) first = std::make_pair(text, rect);
  }
  return first;
}

// A look once `screen` is on top and the screens stand still.
Json::Value lookAt(hoste2e::HostProcess& host, const std::string& screen) {
  Json::Value seen;
  hoste2e::until([&] {
    const std::string answer = host.command("look");
    if (answer.rfind("look ", 0) != 0) return answer.empty();
    seen = plat::json::parse(answer.substr(5)).value_or(Json::Value());
    return seen["screen"].asString() == screen && seen["settled"].asBool();
  });
  return seen;
}

// The newest picture whose name ends so.
plat::ui::Image::Ptr pictureNamed(const fs::path& shots, const std::string& name) {
  std::string newest;
  std::error_code ec;
  for (const auto& file : fs::directory_iterator(shots, ec)) {
    const std::string n = file.path().filename().string();
    if (n.size() > 4 && n.substr(3) == "-" + name + ".png" && n > newest) newest = n;
  }
  return newest.empty() ? nullptr : plat::ui::Image::imageWithContentsOfFile((shots / newest).string());
}

// The coin purchase under the bar, the store's confirmation before the
// charge (Cancel ends the payment, Buy makes it), its notice after, and the
// wallet when the user comes back to it: its header and rows where they
// were, the new recharge on top.
TEST(HostWalletE2eTest, ARechargeIsConfirmedOnTheStoresDialogAndTheWalletStandsAsBeforeAfterIt) {
  hoste2e::SetInFolder run("recharge-e2e");
  hoste2e::HostProcess tavolen;
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(tavolen, run, kPhone, kStudentTinyId));

  ASSERT_EQ(tavolen.command("screen wallet"), "ok");
  ASSERT_EQ(hoste2e::waitShown(tavolen, "300"), "ok");
  ASSERT_EQ(hoste2e::waitShown(tavolen, seeded::servedDay(kEarlierLessonBill)), "ok");
  const Json::Value before = lookAt(tavolen, "MoneyViewController");
  const auto balanceBefore = rectOf(before, "Balance");
  const auto laterBefore = rectOf(before, seeded::servedDay(kNewestLessonBill));
  const auto dayBefore = rectOf(before, seeded::servedDay(kEarlierLessonBill));
  const auto todayBefore = firstDay(before);
  ASSERT_TRUE(balanceBefore && laterBefore && dayBefore) << plat::json::write(before).substr(0, 3000);

  // The package list under the bar: the bar drawn in front with its title
  // and back chevron, the first row below it.
  ASSERT_EQ(tavolen.command("tapbutton Recharge"), "ok");
  ASSERT_EQ(hoste2e::waitShown(tavolen, "\xC2\xA5" "6.00"), "ok");
  const Json::Value packages = lookAt(tavolen, "InAPPPurchaseViewController");
  // The sign-in's SMS banner lies over the bar for its seconds.
  ASSERT_TRUE(hoste2e::untilNoBanner(tavolen));
  ASSERT_EQ(tavolen.command("snapshot packages"), "ok");
  const auto title = rectOf(packages, "Recharge");
  const auto firstRow = rectOf(packages, "60 coins");
  ASSERT_TRUE(title && firstRow) << plat::json::write(packages).substr(0, 3000);
  EXPECT_LE((*title)[1] + (*title)[3], 64) << "the title in the bar";
  EXPECT_GE((*firstRow)[1], 64) << "the first row below the bar";
  const auto shot = pictureNamed(run.shots(), "packages");
  ASSERT_TRUE(shot);
  const double scale = shot->pixelWidth() / 375.0;  // pixels a point
  const auto ground = shot->pixelAt(static_cast<int>(200 * scale), static_cast<int>(30 * scale));
  EXPECT_LT(ground.red + ground.green + ground.blue, 1.5) << "the bar's painted ground behind the title";
  bool chevron = false;
  for (int x = static_cast<int>(6 * scale); x < static_cast<int>(24 * scale) && !chevron; ++x) {
    for (int y = static_cast<int>(26 * scale); y < static_cast<int>(58 * scale) && !chevron; ++y) {
      const auto c = shot->pixelAt(x, y);
      chevron = c.red > 0.85 && c.green > 0.85 && c.blue > 0.85;
    }
  }
  EXPECT_TRUE(chevron) << "the white back chevron on the bar";

  // Cancel: no charge, and the list takes taps again.
  const size_t verifications = hoste2e::requestsTo(run.set, "/liveapi/bank/applePay/verifyReceipt");
  ASSERT_EQ(tavolen.command("tap 300 coins"), "ok");
  ASSERT_EQ(hoste2e::waitShown(tavolen, "Confirm purchase"), "ok");
  ASSERT_EQ(tavolen.command("tap Cancel"), "ok");
  // Buy: the charge, then the notice.
  ASSERT_EQ(hoste2e::waitShown(tavolen, "60 coins"), "ok");
  ASSERT_EQ(tavolen.command("tap 60 coins"), "ok");
  ASSERT_EQ(hoste2e::waitShown(tavolen, "Buy"), "ok");
  ASSERT_EQ(tavolen.command("snapshot confirmation"), "ok");
  EXPECT_EQ(hoste2e::requestsTo(run.set, "/liveapi/bank/applePay/verifyReceipt"), verifications)
      << "nothing is charged before Buy";
  ASSERT_EQ(tavolen.command("tap Buy"), "ok");
  ASSERT_EQ(hoste2e::waitShown(tavolen, "Purchase complete"), "ok");
  ASSERT_EQ(tavolen.command("snapshot purchase-complete"), "ok");
  ASSERT_EQ(tavolen.command("tap OK"), "ok");
  EXPECT_TRUE(hoste2e::until([&] {
    return hoste2e::requestsTo(run.set, "/liveapi/bank/applePay/verifyReceipt") == verifications + 1;
  })) << "one purchase verified";

  // Back on the wallet: the balance with the recharge, the header and the
  // day headers where they were, the new bill first.
  ASSERT_EQ(tavolen.command("tap Done"), "ok");
  ASSERT_EQ(hoste2e::waitShown(tavolen, "360"), "ok");
  ASSERT_EQ(hoste2e::waitShown(tavolen, "+60coins"), "ok");
  const Json::Value after = lookAt(tavolen, "MoneyViewController");
  ASSERT_EQ(tavolen.command("snapshot wallet-after-recharge"), "ok");
  const auto balanceAfter = rectOf(after, "Balance");
  const auto todayAfter = firstDay(after);
  const auto laterAfter = rectOf(after, seeded::servedDay(kNewestLessonBill));
  const auto dayAfter = rectOf(after, seeded::servedDay(kEarlierLessonBill));
  const auto newBill = rectOf(after, "+60coins");
  ASSERT_TRUE(balanceAfter && laterAfter && dayAfter && newBill) << plat::json::write(after).substr(0, 3000);
  EXPECT_EQ(*balanceAfter, *balanceBefore);
  // Today's day (the account's opening bill, written when the server
  // started) stays the first header right under the balance, the new bill
  // its first row: every earlier day moves down by one 55-point row. Where
  // midnight came between the opening and the purchase, the purchase is the
  // first bill of a later day, under a 25-point header of its own.
  ASSERT_TRUE(todayBefore && todayAfter);
  const bool dayTurned = todayAfter->first != todayBefore->first;
  if (dayTurned) EXPECT_GT(todayAfter->first, todayBefore->first) << "a later day";
  const double moved = 55 + (dayTurned ? 25 : 0);
  EXPECT_EQ(todayAfter->second, todayBefore->second) << "the first day header right under the balance";
  EXPECT_DOUBLE_EQ((*laterAfter)[1], (*laterBefore)[1] + moved) << "one more 55-point row above";
  EXPECT_DOUBLE_EQ((*dayAfter)[1], (*dayBefore)[1] + moved) << "one more 55-point row above";
  EXPECT_GT((*newBill)[1], todayAfter->second[1]) << "the new bill in today's day";
  EXPECT_LT((*newBill)[1], (*laterAfter)[1]);
  ASSERT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);
  run.set.stop();

  EXPECT_TRUE(hoste2e::hasPicture(run.shots(), "InAPPPurchaseViewController-AlertView")) << run.shots();
  EXPECT_TRUE(hoste2e::hasPicture(run.shots(), "wallet-after-recharge")) << run.shots();
}

// The teacher's picture as the wallet draws it: the light teal ground of
// the seeded avatar of Oliver Hayes (local/avatar/200003.jpg), which the
// placeholder head does not show.
bool nearTeal(const plat::ui::Color& c) {
  return std::abs(c.red - 0xA8 / 255.0) < 0.08 && std::abs(c.green - 0xD8 / 255.0) < 0.08 &&
         std::abs(c.blue - 0xDC / 255.0) < 0.08;
}

// A gift in the live room, as a student walks there: the room tells its
// minute price in coins; the quick gift leaves the wallet a "Gift" row with
// the teacher's picture (not the platform's benefit), whose bill details
// name the teacher.
TEST(HostWalletE2eTest, AGiftInTheLiveRoomIsAGiftRowOfTheTeacherInTheWallet) {
  hoste2e::SetInFolder run("gift-wallet-e2e");
  hoste2e::HostProcess tavolen;
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(tavolen, run, kPhone, kStudentTinyId));

  // Course 300004 costs 600 fen a minute: the room's own line says so.
  ASSERT_EQ(tavolen.command("course 300004"), "ok");
  std::string tree;
  ASSERT_TRUE(hoste2e::until([&] {
    tree = tavolen.command("tree");
    return tree.find("6 coins a minute") != std::string::npos;
  })) << hoste2e::dumpOf(tree).substr(0, 4000);
  ASSERT_EQ(tavolen.command("snapshot live-room-price"), "ok");
  // The quick gift, once.
  const size_t presents = hoste2e::requestsTo(run.set, "/liveapi/v2/multilive/gift/present");
  ASSERT_EQ(tavolen.command("tapbutton wallet"), "ok") << hoste2e::dumpOf(tavolen.command("tree")).substr(0, 4000);
  // The request is recorded as it comes, before its answer charges the
  // ledger: the gift's bill is waited for, then it is checked to be the
  // only one (the class's minutes are charged into a bill of their own).
  auto gifts = [&] {
    std::vector<Json::Value> found;
    for (const Json::Value& bill : run.set.moneyService()->ledger().bills("100001")) {
      if (bill["kind"].asString() == testnet::MoneyLedger::kGift) found.push_back(bill);
    }
    return found;
  };
  ASSERT_TRUE(hoste2e::until([&] {
    return hoste2e::requestsTo(run.set, "/liveapi/v2/multilive/gift/present") == presents + 1 && !gifts().empty();
  }));
  ASSERT_EQ(gifts().size(), 1u);
  EXPECT_EQ(gifts()[0]["amount"].asInt64(), -8000) << "the first gift's 80 coins";
  // The room's exit, then the question's "Leave".
  ASSERT_EQ(tavolen.command("tapbutton Exit2"), "ok");
  ASSERT_EQ(hoste2e::waitShown(tavolen, "Leave"), "ok");
  ASSERT_EQ(tavolen.command("tapbutton Leave"), "ok");
  std::string gone;
  ASSERT_TRUE(hoste2e::treeLacks(tavolen, "WatchLiveViewController", &gone)) << gone;

  // The wallet: the new bill on top, a "Gift" row with the teacher's
  // picture, not the platform's "Benefit".
  ASSERT_EQ(tavolen.command("screen wallet"), "ok");
  ASSERT_EQ(hoste2e::waitShown(tavolen, "-80coins"), "ok");
  ASSERT_EQ(hoste2e::waitShown(tavolen, "Gift"), "ok");
  const Json::Value wallet = lookAt(tavolen, "MoneyViewController");
  ASSERT_EQ(tavolen.command("snapshot wallet-after-gift"), "ok");
  const auto gift = rectOf(wallet, "Gift");
  const auto amount = rectOf(wallet, "-80coins");
  ASSERT_TRUE(gift && amount) << plat::json::write(wallet).substr(0, 3000);
  EXPECT_LT(std::abs((*gift)[1] - (*amount)[1]), 30) << "the amount and \"Gift\" on one row";
  // The row's picture: the teacher's avatar, loaded from the local content.
  const Json::Value* avatar = nullptr;
  for (const Json::Value& p : wallet["pictures"]) {
    const double y = p["rect"][1].asDouble();
    if (y <= (*gift)[1] + (*gift)[3] && y + p["rect"][3].asDouble() >= (*gift)[1] && p["rect"][0].asDouble() < 80) {
      avatar = &p;
    }
  }
  ASSERT_NE(avatar, nullptr) << plat::json::write(wallet["pictures"]).substr(0, 3000);
  EXPECT_EQ((*avatar)["name"].asString(), "") << "a downloaded picture, no kind icon: " << plat::json::write(*avatar);
  EXPECT_EQ((*avatar)["placeholder"].asString(), "") << plat::json::write(*avatar);
  const auto shot = pictureNamed(run.shots(), "wallet-after-gift");
  ASSERT_TRUE(shot);
  const double scale = shot->pixelWidth() / 375.0;
  const Json::Value& r = (*avatar)["rect"];
  // Inside the round picture, above the face: the avatar's ground.
  const auto ground = shot->pixelAt(static_cast<int>((r[0].asDouble() + r[2].asDouble() / 2) * scale),
                                    static_cast<int>((r[1].asDouble() + r[3].asDouble() * 0.1) * scale));
  EXPECT_TRUE(nearTeal(ground)) << "the teacher's picture: " << ground.red << " " << ground.green << " " << ground.blue;
  for (const Json::Value& t : wallet["texts"]) {
    const double y = t["rect"][1].asDouble();
    if (std::abs(y - (*gift)[1]) < 30) EXPECT_NE(t["text"].asString(), "Benefit") << "the gift's row";
  }

  // Its bill details: the bill's row names the teacher.
  ASSERT_EQ(tavolen.command("tap Gift"), "ok");
  ASSERT_EQ(hoste2e::waitShown(tavolen, "Transaction details"), "ok");
  ASSERT_EQ(hoste2e::waitShown(tavolen, "Oliver Hayes"), "ok");
  const Json::Value detail = lookAt(tavolen, "MoneyBillViewController");
  ASSERT_EQ(tavolen.command("snapshot gift-bill-detail"), "ok");
  EXPECT_TRUE(rectOf(detail, "Oliver Hayes")) << plat::json::write(detail["texts"]).substr(0, 3000);
  EXPECT_TRUE(rectOf(detail, "-80coins")) << plat::json::write(detail["texts"]).substr(0, 3000);
  bool course = false;
  for (const Json::Value& t : detail["texts"]) {
    course = course || t["text"].asString().find("Live now: everyday English") != std::string::npos;
  }
  EXPECT_TRUE(course) << "the kind line names the class";
  ASSERT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);
  run.set.stop();
  for (const char* name : {"live-room-price", "wallet-after-gift", "gift-bill-detail"}) {
    EXPECT_TRUE(hoste2e::hasPicture(run.shots(), name)) << name << " in " << run.shots();
  }
}

}  // namespace hostwallete2etest
