// The profile editor's rows and saves: the sections of students and
// teachers, the nickname default, the age, the region text, the verified
// teacher's title notice, the price in fen, and every change sent as one
// pair against the loopback account service (refusals, failures, no
// network, a region without a nation).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/account/EditProfileViewController.h"
#include "app/chat/BQChatViewController.h"
#include "app/core/DeviceMgr.h"
#include "app/profile/MyInfoTableViewCell.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/ui/NSDateUtils.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/SingleEditViewController.h"
#include "platform/Calendar.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "tests/app/account/ProfileEditorTestSupport.h"

namespace profileeditortest {

using accounttest::kUid;

// The fields every request of the account carries besides the change.
const std::set<std::string>& requestFields() {
  // Built once, on the first call, and handed out by reference afterwards. lastChange() takes
  // these names out of a request, so a common field missing here would turn up as part of the
  // change, while a change's own field added here would vanish from every comparison.
  static const std::set<std::string> fields = {"login_uid", "login_token", "qrzt_ct", "platform", "version",
                                                "appkey",    "sign",        "current"};
  return fields;
}

// Adds to the editor's fixture the means to check a save from both ends. waitForModify() waits
// until the loopback service has recorded the request, lastChange() then reads what the newest one
// carried, and cachedRecordIsShown() tells whether the screen has gone over to the record that
// UserMgr holds. lastChange() does not wait, so a test calls waitForModify() first.
class ProfileEditorScreenTest : public accounttest::ProfileEditorTest {
 protected:
  // The change's own fields of the last "account/info/modify".
  testnet::Fields lastChange() const {
    // Stays empty when no request has been recorded. The pairs keep the order in which they were
    // sent, so a change of several fields has to be sorted before it is compared.
    testnet::Fields out;
    const auto sent = requestsTo("/liveapi/account/info/modify");
    if (sent.empty()) return out;
    for (const auto& [name, value] : sent.back().fields()) {
      if (!requestFields().count(name)) out.emplace_back(name, value);
    }
    return out;
  }
  // The count is the running total, not the number since the last call, and it must match exactly.
  // A failed assertion leaves only this helper, and the test goes on behind it.
  void waitForModify(size_t count) { ASSERT_TRUE(runUntil([&] { return modifyCount() == count; })); }
  bool cachedRecordIsShown(EditProfileViewController& screen) {
    // Compares the pointers, not the fields: a separate record with equal values does not count as
    // the cached one. With nothing cached the answer is false, even if the screen has no record
    // either.
    auto cached = UserMgr::sharedInstance().getUserInfoById(kUid);
    return cached && screen.userModel() == cached;
  }
};

// The sections are counted over the same record with only the teacher flag changed: 2+2+2 rows for
// a student, and a fourth section of 6 more for a teacher, which makes 12.
TEST_F(ProfileEditorScreenTest, AStudentSeesThreeSectionsOfSixRowsAndATeacherFourOfTwelve) {
  struct Case {
    bool teacher;
    std::vector<int> rows;
  } cases[] = {{false, {2, 2, 2}}, {true, {2, 2, 2, 6}}};
  for (const auto& c : cases) {
    auto screen = open(record(), c.teacher);
    auto table = screen->tableView();
    // Fatal, because the loop below asks for the rows of each expected section and must not ask
    // the table for one it does not have.
    ASSERT_EQ(table->numberOfSections(), static_cast<int>(c.rows.size())) << c.teacher;
    for (size_t s = 0; s < c.rows.size(); ++s) {
      EXPECT_EQ(table->numberOfRowsInSection(static_cast<int>(s)), c.rows[s]) << c.teacher << " section " << s;
    }
  }
  auto teacher = open(record(), true);
  // Index 3 is the section that only a teacher has. Its first and last items are compared by
  // identity, which ties the heights of rows 0 and 5 below to the video cell and the price cell.
  const auto& items = teacher->dataList()[3].items;
  EXPECT_EQ(items[0].get(), teacher->myVideoCell().get());
  EXPECT_EQ(items[5].get(), teacher->priceCell().get());
  auto table = teacher->tableView();
  EXPECT_EQ(table->rectForRowAtIndexPath(plat::ui::IndexPath::forRow(0, 3)).height(),
            EditProfileViewController::kVideoRowHeight);
  EXPECT_EQ(table->rectForRowAtIndexPath(plat::ui::IndexPath::forRow(5, 3)).height(),
            EditProfileViewController::kPriceRowHeight);
  // An ordinary row for contrast: the two special heights belong to their own rows and not to the
  // whole table.
  EXPECT_EQ(table->rectForRowAtIndexPath(plat::ui::IndexPath::forRow(1, 0)).height(), 50);
}

// The rows start below the clear title bar: none lies under its title or
// its back button.
TEST_F(ProfileEditorScreenTest, TheRowsStartBelowTheTitleBar) {
  auto screen = open(record());
  auto nav = screen->navigationController();
  ASSERT_TRUE(nav);
  const auto& bar = *nav->navigationBar();
  // The bar, the row and the table are all converted to the same null target, so that the three
  // positions can be compared directly although the views have different parents.
  const double barBottom = bar.convertRectToView(bar.bounds(), nullptr).maxY();
  auto table = screen->tableView();
  // The row's rectangle is read right after this, so the layout has to be settled first.
  table->layoutIfNeeded();
  const plat::ui::Rect first = table->rectForRowAtIndexPath(plat::ui::IndexPath::forRow(0, 0));
  EXPECT_GE(table->convertRectToView(first, nullptr).y(), barBottom);
  // Checks the table itself besides its first row. A table that began under the bar and merely
  // pushed its rows down would pass the check above and fail here.
  EXPECT_GE(table->convertRectToView(table->bounds(), nullptr).y(), barBottom);
}

TEST_F(ProfileEditorScreenTest, AMissingNicknameShowsTheLoginUidAndGoesToTheEditor) {
  // The empty nickname is what brings up the default; record() without an argument would give
  // "Ann".
  auto screen = open(record(""));
  EXPECT_EQ(screen->nameCell()->valueLabel()->text(), kUid);
  tapCell(*screen, *screen->nameCell());
  // The cast is also the check that the tap pushed the single-value editor: with any other screen
  // on top it yields null, and the assertion stops the test before the pointer is used.
  auto editor = std::dynamic_pointer_cast<SingleEditViewController>(nav_->topViewController());
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->content(), kUid);
  EXPECT_EQ(editor->editType(), kSingleEditNickname);
  // Shown, not saved.
  EXPECT_EQ(modifyCount(), 0u);
}

TEST_F(ProfileEditorScreenTest, TheAgeRowCountsWholeYearsAndAnEmptyBirthdayShowsNone) {
  auto model = record();
  // With no birthday the row's value is an empty text, not an age of zero.
  model->birthday = "";
  auto screen = open(model);
  EXPECT_EQ(screen->ageCell()->valueLabel()->text(), "");
  model = record();
  model->birthday = "2000-06-01";
  screen = open(model);
  // The age grows as time passes, so the expected text is worked out at run time with the date
  // helpers instead of being written down as a number.
  const auto expected = NSStringUtils::fromDateToAge(NSDateUtils::stringToDate("2000-06-01", std::string("yyyy-MM-dd")));
  ASSERT_TRUE(expected);
  EXPECT_EQ(screen->ageCell()->valueLabel()->text(), *expected);
  // Keeps the comparison above from passing on two empty texts.
  EXPECT_FALSE(screen->ageCell()->valueLabel()->text().empty());
}

// Follows the birthday from the tap to the request. The tap makes the date field first responder,
// the picker comes up in place of the keyboard, and the tool bar's right button sends the chosen
// date and puts everything away again.
TEST_F(ProfileEditorScreenTest, TheBirthdayPickerComesUpWithTheCoverAndItsDoneSavesTheDate) {
  auto model = record();
  model->birthday = "1990-03-04";
  auto screen = open(model);
  EXPECT_EQ(screen->datePicker()->datePickerMode(), plat::ui::DatePickerMode::Date);
  EXPECT_EQ(screen->datePicker()->locale(), "en");
  tapCell(*screen, *screen->ageCell());
  ASSERT_TRUE(screen->dateField()->isFirstResponder());
  EXPECT_EQ(plat::ui::Keyboard::shared().inputView(), screen->datePicker().get());
  EXPECT_DOUBLE_EQ(screen->cover()->alpha(), EditProfileViewController::kCoverAlpha);
  // The picker starts on the record's own birthday. The date is split with the current calendar,
  // so 1990-03-04 has to come back as 1990, 3 and 4.
  const auto shown = plat::Calendar::current().components(screen->datePicker()->date());
  EXPECT_EQ(shown.year, 1990);
  EXPECT_EQ(shown.month, 3);
  EXPECT_EQ(shown.day, 4);
  // A later date than now is held at the latest date.
  screen->datePicker()->chooseDate(plat::Clock::current().wallNow() + std::chrono::hours(24 * 400));
  // The date chosen was 400 days ahead. The check is "not later than now" and not equality,
  // because the clock may have moved on since the picker was held at its limit.
  EXPECT_LE(screen->datePicker()->date(), plat::Clock::current().wallNow());
  auto chosen = NSDateUtils::stringToDate("1995-07-08", std::string("yyyy-MM-dd"));
  ASSERT_TRUE(chosen);
  screen->datePicker()->chooseDate(*chosen);
  // Pressed through the button's control event and not by calling the handler, so the wiring of
  // the button is covered too.
  screen->toolBar()->rightButton()->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  waitForModify(1);
  // The date goes out in the form yyyy-MM-dd, the same form the record holds it in.
  EXPECT_EQ(lastChange(), (testnet::Fields{{"birthday", "1995-07-08"}}));
  EXPECT_FALSE(screen->dateField()->isFirstResponder());
  EXPECT_EQ(screen->cover()->alpha(), 0);
}

// A part that repeats the one before it is left out: three equal names give one, "中国", "上海", "上海"
// give "中国-上海", and three different names are all joined with dashes.
TEST_F(ProfileEditorScreenTest, RegionTextsThatRepeatAreShownOnce) {
  // The name texts are shown only in Chinese; in other languages the row is made of the codes. The
  // codes "China", "P" and "C" below match none of the expected texts, so a row built from them
  // would fail.
  useLanguage("zh-Hans");
  struct Case {
    const char* nation;
    const char* province;
    const char* city;
    const char* shown;
  } cases[] = {
      {"新加坡", "新加坡", "新加坡", "新加坡"},
      {"中国", "上海", "上海", "中国-上海"},
      {"中国", "浙江", "杭州", "中国-浙江-杭州"},
  };
  for (const auto& c : cases) {
    auto screen = open(record());
    NowLocalModel region;
    region.nation = "China";
    region.province = "P";
    region.city = "C";
    region.nationText = c.nation;
    region.provinceText = c.province;
    region.cityText = c.city;
    // Called as the picker calls its delegate, without opening the picker.
    screen->localViewPickerResults(region);
    EXPECT_EQ(screen->cityCell()->valueLabel()->text(), c.shown) << c.shown;
  }
}

TEST_F(ProfileEditorScreenTest, AVerifiedTeachersTitleRowOffersAChatWithTheFirstAdministrator) {
  Json::Value config(Json::objectValue);
  config["admin_account"] = "staff1,staff2";
  // The answer has to be in place before checkAppCofig() asks for it. The reply arrives later, so
  // the test waits for the list of administrators: without it there would be no one to chat with
  // when the row is tapped.
  answer("base/getServerConfig", 0, config);
  DeviceMgr::sharedInstance().checkAppCofig();
  ASSERT_TRUE(runUntil([] { return DeviceMgr::sharedInstance().getAdminAcounts().has_value(); }));

  auto model = record("Tess");
  // Both halves of the test use user type "2"; only vip_status differs. With 1 the title row
  // brings up a notice, with 0 it opens the editor.
  model->user_type = "2";
  model->vip_status = 1;
  auto screen = open(model, true);
  tapCell(*screen, *screen->titleCell());
  EXPECT_FALSE(std::dynamic_pointer_cast<SingleEditViewController>(nav_->topViewController()));
  std::shared_ptr<BQCustomAlertView> alert;
  // The notice is a subview of the window and not a screen on the navigation stack, so it has to
  // be looked for here. If there were several, the last one would be taken.
  for (const auto& v : window_->subviews()) {
    if (auto a = std::dynamic_pointer_cast<BQCustomAlertView>(v)) alert = a;
  }
  ASSERT_TRUE(alert);
  // The callback is checked before it is called on the next line.
  ASSERT_TRUE(alert->btnClick());
  // Index 0 is the button that opens the chat. Calling the callback directly stands for the press.
  alert->btnClick()(0);
  pass();
  auto chat = std::dynamic_pointer_cast<BQChatViewController>(nav_->topViewController());
  ASSERT_TRUE(chat);
  // Of "staff1,staff2" the first name is used. The chat's title, checked next, is the nickname of
  // the record being edited and not the administrator's name.
  EXPECT_EQ(chat->uid(), "staff1");
  EXPECT_EQ(chat->title(), "Tess");

  // A teacher that is not verified edits the title.
  model = record("Tom");
  // The title is filled in this time, so that the editor's starting content can be checked as
  // well.
  model->user_type = "2";
  model->vip_status = 0;
  model->job_title = "Lead";
  screen = open(model, true);
  tapCell(*screen, *screen->titleCell());
  auto editor = std::dynamic_pointer_cast<SingleEditViewController>(nav_->topViewController());
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->editType(), kSingleEditJobTitle);
  EXPECT_EQ(editor->content(), "Lead");
}

// One coin is 100 fen. The record and the request hold whole fen as text, the row and the price
// screen show coins: "150" is shown as 1.5, and an entered "12.5" is stored and sent as "1250".
TEST_F(ProfileEditorScreenTest, APriceIsStoredAndSentAsFen) {
  auto model = record();
  model->singlelive_unit_price = "150";
  auto screen = open(model, true);
  EXPECT_EQ(screen->priceCell()->valueLabel()->text(), "1.5coin per minute");
  tapCell(*screen, *screen->priceCell());
  auto price = std::dynamic_pointer_cast<SetPriceViewController>(nav_->topViewController());
  ASSERT_TRUE(price);
  // The price screen is given the amount in coins, already converted, and not the "150" of the
  // record.
  EXPECT_EQ(price->content(), "1.5");
  screen->priceChangeDidFinish("12.5");
  // Read through the test's own pointer and before the request is waited for: the change is
  // written into the record that was handed in, without waiting for the service's answer.
  EXPECT_EQ(model->singlelive_unit_price, "1250");
  EXPECT_EQ(screen->priceCell()->valueLabel()->text(), "12.5coins per minute");
  waitForModify(1);
  EXPECT_EQ(lastChange(), (testnet::Fields{{"singlelive_unit_price", "1250"}}));
}

TEST_F(ProfileEditorScreenTest, EachChangeIsSentAsOnePairAndTheCachedRecordComesIn) {
  // One case is one edit: `change` plays the delegate call that ends it, `sent` is the single pair
  // expected in the request, and `stored` reads the same field back from the screen's record.
  struct Case {
    const char* name;
    std::function<void(EditProfileViewController&)> change;
    testnet::Fields sent;
    std::function<std::string(const UserModel&)> stored;
  };
  const std::vector<Case> cases = {
      {"nickname", [](EditProfileViewController& s) { s.singleEditViewEndEdited("Bea", kSingleEditNickname); },
       {{"nickname", "Bea"}}, [](const UserModel& m) { return m.nickname; }},
      {"title", [](EditProfileViewController& s) { s.singleEditViewEndEdited("Coach", kSingleEditJobTitle); },
       {{"job_title", "Coach"}}, [](const UserModel& m) { return m.job_title; }},
      {"topic", [](EditProfileViewController& s) { s.singleEditViewEndEdited("Idioms", kSingleEditGoodTopic); },
       {{"good_topic", "Idioms"}}, [](const UserModel& m) { return m.good_topic; }},
      {"gender", [](EditProfileViewController& s) { s.selectGenderDidFinish("0"); }, {{"gender", "0"}},
       [](const UserModel& m) { return m.gender; }},
      {"nationality",
       [](EditProfileViewController& s) {
         // Only the code is filled in, as the code is what gets sent for a nationality.
         LocalModel country;
         country.code = "China";
         s.countryListDidSelected(country);
       },
       {{"nationality", "China"}}, [](const UserModel& m) { return m.nationality; }},
  };
  // Runs on through all the cases, because the service's count does too: the first case waits for
  // 1 request, the fifth for 5.
  size_t sent = 0;
  for (const auto& c : cases) {
    auto screen = open(record());
    c.change(*screen);
    waitForModify(++sent);
    EXPECT_EQ(lastChange(), c.sent) << c.name;
    // Has to come before the next check. Once the save has gone through, the screen replaces the
    // record it was opened with by the cached one, and it is the cached one whose field is to be
    // compared.
    EXPECT_TRUE(runUntil([&] { return cachedRecordIsShown(*screen); })) << c.name;
    EXPECT_EQ(c.stored(*screen->userModel()), c.sent[0].second) << c.name;
  }
  // A gender row shows the default table's word.
  auto screen = open(record());
  screen->selectGenderDidFinish("1");
  EXPECT_EQ(screen->genderCell()->valueLabel()->text(), "Male");
  // An edit type the editor does not know and an empty gender send nothing.
  screen->singleEditViewEndEdited("x", 3);
  screen->selectGenderDidFinish("");
  // The five cases made 5 requests and the gender "1" is the sixth. The unknown edit type and the
  // empty gender must not add a seventh.
  waitForModify(++sent);
  // waitForModify() returns as soon as the sixth request is there, so a stray one could still be
  // on its way. The count is taken again after things have settled.
  settle();
  EXPECT_EQ(modifyCount(), sent);
}

TEST_F(ProfileEditorScreenTest, ARegionGoesThroughItsOwnRequestAndPostsTheRegionNotice) {
  int notices = 0;
  // Registered before the region is changed, so that the notice cannot be missed. The block counts
  // into a local variable by reference.
  plat::NotificationCenter::defaultCenter().addObserver(this, "BQNotificationUpdateDiQu",
                                                        [&](const plat::Notification&) { ++notices; });
  auto screen = open(record());
  NowLocalModel region;
  region.nation = "China";
  region.province = "Zhejiang";
  region.city = "Hangzhou";
  region.nationText = "中国";
  region.provinceText = "浙江";
  region.cityText = "杭州";
  screen->localViewPickerResults(region);
  // Not Chinese: the codes are the names.
  EXPECT_EQ(screen->cityCell()->valueLabel()->text(), "China-Zhejiang-Hangzhou");
  waitForModify(1);
  // The three codes travel in one request, and the Chinese names set above are not sent. They are
  // sorted by field name, which makes the comparison independent of the order of sending.
  testnet::Fields regionSent = lastChange();
  std::sort(regionSent.begin(), regionSent.end());
  EXPECT_EQ(regionSent, (testnet::Fields{{"city", "Hangzhou"}, {"nation", "China"}, {"province", "Zhejiang"}}));
  ASSERT_TRUE(runUntil([&] { return notices == 1; }));
  EXPECT_TRUE(runUntil([&] { return cachedRecordIsShown(*screen); }));
  // By now the screen shows the cached record, so this tells that the saved region has reached the
  // cache.
  EXPECT_EQ(screen->userModel()->city, "Hangzhou");

  // The picker gets the screen's choice and the names split from the text.
  tapCell(*screen, *screen->cityCell());
  auto picker = std::dynamic_pointer_cast<LocalViewController>(nav_->topViewController());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->province(), "Zhejiang");
  // The row reads "China-Zhejiang-Hangzhou", and its second and third parts become the picker's
  // names. That is why the province's name is "Zhejiang" here and not the "浙江" chosen above.
  EXPECT_EQ(picker->provinceText(), "Zhejiang");
  EXPECT_EQ(picker->cityText(), "Hangzhou");
  // The observer's block refers to the local count, so it is taken off before that variable goes.
  plat::NotificationCenter::defaultCenter().removeObserver(this);
}

// The screen takes over the choice even though no request follows.
TEST_F(ProfileEditorScreenTest, ARegionWithoutANationUpdatesTheScreenAndSendsNothing) {
  auto screen = open(record());
  NowLocalModel region;
  region.provinceText = "Somewhere";
  screen->localViewPickerResults(region);
  // An empty nation is still a choice: the value is present and holds an empty text, which is not
  // the same as having none.
  ASSERT_TRUE(screen->nation().has_value());
  EXPECT_EQ(*screen->nation(), "");
  // Gives a request time to show up; a count taken at once would be zero in any case.
  settle();
  EXPECT_EQ(modifyCount(), 0u);
}

// Two kinds of trouble follow each other on one screen. First the service answers with code 9,
// then it closes the connection; both lead to the same tip, and the second has to be reported as
// well.
TEST_F(ProfileEditorScreenTest, ARefusedOrFailedSaveShowsTheTipAndAFailureIsReported) {
  answer("account/info/modify", 9);
  auto screen = open(record());
  screen->singleEditViewEndEdited("Bea", kSingleEditNickname);
  waitForModify(1);
  ASSERT_TRUE(runUntil([&] { return shownTip() == text("tip_edit_profile_failed"); }));
  // The screen keeps what the user chose and holds its own record.
  EXPECT_EQ(screen->nameCell()->valueLabel()->text(), "Bea");
  // The cached record comes in only after a save that went through.
  EXPECT_FALSE(cachedRecordIsShown(*screen));

  // Replaces the refusal for the same path, so the next save gets no answer at all.
  server_.setAnswer("/liveapi/account/info/modify", testnet::Answer::closed());
  screen->selectGenderDidFinish("1");
  // (A closed connection may end the request before the server records
  // it: the failure is what counts.)
  // The transport reports its own failure too; the screen's report is the
  // one that names the profile change.
  std::string report;
  ASSERT_TRUE(runUntil([&] {
    // The list is searched again from the start on each try, since reports of other failures may
    // come in before or after the one looked for.
    for (const auto& r : requestsTo("/liveapi/base/bug/gather")) {
      const std::string t = fieldOf(r, "text");
      if (t.find("修改个人资料出错：") != std::string::npos) report = t;
    }
    return !report.empty();
  }));
  // The report also names the screen it comes from.
  EXPECT_NE(report.find("EditProfileViewController"), std::string::npos) << report;
  EXPECT_EQ(shownTip(), text("tip_edit_profile_failed"));
}

TEST_F(ProfileEditorScreenTest, WithoutNetworkEveryResultToastsAndChangesNothing) {
  auto model = record();
  // Set to values that differ from those the cases below try to set, "0" and "China", so that a
  // change slipping through would be seen at the end.
  model->gender = "1";
  model->nationality = "Japan";
  auto screen = open(model, true);
  // Comes after open(), so the screen is built with the network up and loses it before any result
  // arrives.
  setNetwork(false);
  struct Case {
    const char* name;
    std::function<void()> act;
  } cases[] = {
      {"nickname", [&] { screen->singleEditViewEndEdited("Bea", kSingleEditNickname); }},
      {"gender", [&] { screen->selectGenderDidFinish("0"); }},
      {"nationality",
       [&] {
         LocalModel country;
         country.code = "China";
         screen->countryListDidSelected(country);
       }},
      {"price", [&] { screen->priceChangeDidFinish("3"); }},
      {"region",
       [&] {
         NowLocalModel region;
         region.nation = "China";
         screen->localViewPickerResults(region);
       }},
      {"birthday", [&] { screen->clickTabBarRightButton(); }},
  };
  // The cases share one screen, because none of them may leave a trace on it. The birthday case
  // calls the tool bar button's handler directly, without opening the date picker.
  for (const auto& c : cases) {
    // Every case expects the same toast. Without the reset, the text left by one case would let
    // the next one pass.
    plat::ui::Toast::resetForTesting();
    c.act();
    EXPECT_EQ(toastText(), noNetworkText()) << c.name;
  }
  settle();
  EXPECT_EQ(modifyCount(), 0u);
  // `model` is the record the screen was opened with, so these values show that nothing was
  // written into it before the network was checked.
  EXPECT_EQ(model->nickname, "Ann");
  EXPECT_EQ(model->gender, "1");
  EXPECT_EQ(model->nationality, "Japan");
  EXPECT_EQ(model->nation, "");
  EXPECT_EQ(model->birthday, "");
}

}  // namespace profileeditortest
