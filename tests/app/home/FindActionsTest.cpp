// What the find-teacher screen does with what comes to it and what it is
// tapped on: lesson invitations and their cancellations (by the server's
// clock, for the signed-in teacher, with the background alert), follow
// notices applied one every 0.3 s, and the screens and actions its cards,
// rows, "all" buttons, adverts and bar buttons lead to.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/account/LoginMgr.h"
#include "app/chat/BQNotifyMsgModel.h"
#include "app/chat/ChatNotifications.h"
#include "app/core/AppDelegate.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/feed/BQDynamicDetailViewController.h"
#include "app/feed/BQDynamicListViewController.h"
#include "app/home/find/BQOnLineTeacherViewController.h"
#include "app/home/find/FindTeacherCell.h"
#include "app/home/find/GoodTeacherCell.h"
#include "app/home/follow/FollowMgr.h"
#include "app/home/search/aboutUserViewController.h"
#include "app/home/search/searchViewController.h"
#include "app/ui/WebViewController.h"
#include "platform/Json.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "tests/app/home/FindScreenTestSupport.h"

namespace findactionstest {

namespace ui = plat::ui;
using findtest::content;

// The room invitation() uses by default, so that a cancellation of kRoom meets the invitation sent
// before it.
constexpr const char* kRoom = "room-7";

class FindActionsTest : public findtest::FindScreenTest {
 protected:
  // Invitations are dated by the server's clock, because that is the clock the screen measures
  // their age with. The alert test reads the device clock for its fire date instead.
  static double now() { return LoginMgr::sharedInstance().getServerTime(); }
  // The cast drops fractions of a second. Of the fields, to_uid says whom the invitation is for
  // and room_id is what a cancellation is matched with.
  static Json::Value invitation(double sentAt, const std::string& to, const std::string& room = kRoom) {
    Json::Value msg(Json::objectValue);
    msg["msg_time"] = static_cast<Json::Int64>(sentAt);
    msg["to_uid"] = to;
    msg["room_id"] = room;
    msg["uid"] = "100001";
    msg["avatar"] = "mia.png";
    msg["nickname"] = "Mia";
    return msg;
  }
  // Sends a notice the way the screen hears it: the payload travels as JSON text inside the model,
  // not as an object. In these tests tag "201" is an invitation and "204" a cancellation.
  static void notice(const std::string& tag, const Json::Value& msg) {
    BQNotifyMsgModel model;
    model.tag = tag;
    model.msg = plat::json::write(msg, plat::json::Style::kCompact);
    NotificationUtil::postNotification(kNotificationNotifyMessage, plat::NotificationObject::make(std::move(model)));
  }
  // Names the room and nothing else, so the screen can match it to an invitation by room only.
  static Json::Value cancellation(const std::string& room) {
    Json::Value msg(Json::objectValue);
    msg["room_id"] = room;
    return msg;
  }
  // The stored list of cancelled rooms. It reads as null, not as an empty array, as long as
  // nothing was ever stored.
  static Json::Value waitingList() {
    return plat::UserDefaults::standardUserDefaults().objectForKey(storedKey(kWaitingListKeyPrefix));
  }
  static const std::vector<Json::Value>& invitations() { return AVPairUtil::sharedInstance().invitations(); }
  // Posts a follow change as other screens would see it. The state is text, "1" for followed and
  // "0" for not, and ends up in the teacher's isNoticed field.
  static void follow(const std::string& uid, const std::string& state) {
    Json::Value change(Json::objectValue);
    change["target_uid"] = uid;
    change["content"] = state;
    NotificationUtil::postNotification(kAttentionChangeNotification, plat::NotificationObject::make(change));
  }
  // Reads the flag from the screen's own data rather than from a cell, so the teacher need not be
  // scrolled into view.
  std::string noticedIn(size_t section, size_t index) const {
    return screen_->arraysection()[static_cast<Json::ArrayIndex>(section)]["userList"][static_cast<Json::ArrayIndex>(index)]
        ["isNoticed"]
            .asString();
  }
  // A bare pointer for the casts. It holds only while the controller is on the stack, so it must
  // not be used after backToScreen().
  ui::ViewController* top() const { return nav_->topViewController().get(); }
  void backToScreen() {
    nav_->popToRootViewControllerAnimated(false);
    pass();
  }
};

TEST_F(FindActionsTest, AnInvitationSixtySecondsOldOpensItsLessonThreeSecondsLater) {
  showLoaded(content(0, 0, 0));
  // Sixty seconds is the oldest age that still opens. The test with 61 seconds holds the other
  // side of the limit.
  notice("201", invitation(now() - 60, hometest::kUid));
  // 2.9 s and then 0.2 s more enclose the delay: nothing at 2.9, the lesson at 3.1.
  pass(2.9);
  EXPECT_TRUE(invitations().empty()) << "not before the 3 s";
  pass(0.2);
  ASSERT_EQ(invitations().size(), 1u);
  EXPECT_EQ(invitations()[0]["room_id"].asString(), kRoom);
  EXPECT_EQ(invitations()[0]["uid"].asString(), "100001");
  EXPECT_TRUE(plat::ui::Application::sharedApplication().scheduledLocalNotifications().empty())
      << "in the foreground no alert";
}

TEST_F(FindActionsTest, ACancellationWithinTheThreeSecondsStopsTheLesson) {
  showLoaded(content(0, 0, 0));
  notice("201", invitation(now() - 10, hometest::kUid));
  pass(1);
  notice("204", cancellation(kRoom));
  // The room is on the stored list as soon as the notice is handled, with no time passed, so it is
  // there when the delay ends.
  ASSERT_EQ(waitingList().size(), 1u);
  EXPECT_EQ(waitingList()[0].asString(), kRoom);
  // Four seconds have now gone since the invitation, past the 3 s at which the lesson would have
  // opened.
  pass(3);
  EXPECT_TRUE(invitations().empty());
}

TEST_F(FindActionsTest, AnInvitationSixtyOneSecondsOldIsOnlyReported) {
  showLoaded(content(0, 0, 0));
  // The report needs an answer on the server too. It is set before the notice because the late
  // invitation is reported on arrival.
  answer("base/bug/gather", 0);
  notice("201", invitation(now() - 61, hometest::kUid));
  ASSERT_TRUE(runUntil([&] { return countOf("base/bug/gather") == 1; }));
  EXPECT_EQ(fieldOf(lastTo("base/bug/gather"), "text"),
            "【iOS】用户：5001-页面：FindteacherViewController-错误信息：邀请超时 Failed: err=5001");
  // Longer than the 3 s delay, so a lesson that was opened in spite of the report would be seen.
  pass(4);
  EXPECT_TRUE(invitations().empty());
}

TEST_F(FindActionsTest, AnInvitationForAnotherTeacherOrWithAnotherTagIsIgnored) {
  showLoaded(content(0, 0, 0));
  answer("base/bug/gather", 0);
  // Each of the two notices breaks one condition only: the first has the right tag and another
  // teacher, the second the right teacher and another tag. Either one alone must be enough to drop
  // it.
  notice("201", invitation(now() - 5, "5002"));
  notice("202", invitation(now() - 5, hometest::kUid));
  pass(4);
  settle();
  EXPECT_TRUE(invitations().empty());
  // Unlike an invitation that came too late, these two are not even reported.
  EXPECT_EQ(countOf("base/bug/gather"), 0u);
  EXPECT_TRUE(waitingList().isNull());
}

TEST_F(FindActionsTest, InTheBackgroundOneAlertFiresThreeSecondsLater) {
  showLoaded(content(0, 0, 0));
  auto& app = plat::ui::Application::sharedApplication();
  // The screen learns that the application is in the background from this stored flag. It is set
  // after loading, just before the notice.
  plat::UserDefaults::standardUserDefaults().setBool(true, kDefaultsKeyBackground);
  // Read right before the notice is posted, because the fire date is counted from the device's
  // time at that moment.
  const double sent = plat::Clock::current().unixSeconds();
  notice("201", invitation(now(), hometest::kUid));
  // A copy of the list, so the reference to its first alert stays valid after the alert has fired
  // and left the application's list.
  const auto scheduled = app.scheduledLocalNotifications();
  ASSERT_EQ(scheduled.size(), 1u);
  const ui::LocalNotification& alert = scheduled[0];
  EXPECT_NEAR(alert.fireDate, sent + 3, 0.001);
  EXPECT_EQ(alert.alertBody, LangUtil::langForKey("1v1inv", kFindTextsTable));
  // Without this line the compare above would also pass if both texts were empty.
  EXPECT_FALSE(alert.alertBody.empty());
  EXPECT_EQ(alert.alertAction, alert.alertBody);
  EXPECT_EQ(alert.applicationIconBadgeNumber, 1);
  EXPECT_EQ(alert.soundName, ui::LocalNotification::kDefaultSoundName);
  pass(3.1);
  // The alert comes in addition to the lesson: after the same 3 s the invitation is opened in the
  // background as well.
  EXPECT_EQ(invitations().size(), 1u);
  EXPECT_TRUE(app.scheduledLocalNotifications().empty()) << "fired once";
}

TEST_F(FindActionsTest, ACancellationListGrowsOnlyByNewRooms) {
  showLoaded(content(0, 0, 0));
  notice("204", cancellation("r1"));
  notice("204", cancellation("r2"));
  // A room already listed and, on the next line, a blank room id: neither adds an entry. Four
  // notices thus leave two rooms, in order of first arrival.
  notice("204", cancellation("r1"));
  notice("204", cancellation(""));
  ASSERT_EQ(waitingList().size(), 2u);
  EXPECT_EQ(waitingList()[0].asString(), "r1");
  EXPECT_EQ(waitingList()[1].asString(), "r2");
  // A listed room opens nothing, even for a fresh invitation.
  notice("201", invitation(now(), hometest::kUid, "r2"));
  // The invitation is new and meant for this teacher, so the listed room is the only thing that
  // can hold it back.
  pass(4);
  EXPECT_TRUE(invitations().empty());
}

TEST_F(FindActionsTest, FollowNoticesAreAppliedOneEveryThreeTenthsOfASecond) {
  // Two label sections of two teachers each. Teachers are numbered 800 + 10 x section + place, so
  // 801 is the second one of section 0.
  Json::Value lists = content(2, 2, 0);
  // Teacher 800 is listed in both sections.
  lists["labelTeacherList"][1]["userList"][0]["uid"] = "800";
  showLoaded(lists);
  follow("800", "1");
  follow("801", "1");
  // Notices only join a queue when they arrive, and no list changes until the next tick.
  EXPECT_EQ(screen_->pendingFollowChanges(), 2u);
  // One tick takes one notice from the queue, but applies it to each section that has the teacher.
  pass(0.3);
  EXPECT_EQ(screen_->pendingFollowChanges(), 1u);
  EXPECT_EQ(noticedIn(0, 0), "1");
  EXPECT_EQ(noticedIn(1, 0), "1") << "every section that lists the teacher";
  EXPECT_EQ(noticedIn(0, 1), "0") << "the second notice waits for the next tick";
  pass(0.3);
  EXPECT_EQ(screen_->pendingFollowChanges(), 0u);
  EXPECT_EQ(noticedIn(0, 1), "1");
  // The same path backwards: an unfollow must also reach both copies of teacher 800.
  follow("800", "0");
  pass(0.3);
  EXPECT_EQ(noticedIn(0, 0), "0");
  EXPECT_EQ(noticedIn(1, 0), "0");
}

TEST_F(FindActionsTest, AFollowNoticeForNobodyListedChangesNothingAndLeavesTheQueue) {
  showLoaded(content(2, 2, 0));
  // A copy taken before the notice, so that the whole data can be compared afterwards and a change
  // to an unrelated teacher would be noticed too.
  const Json::Value before = screen_->arraysection();
  follow("999", "1");
  pass(0.3);
  // A notice that matches nobody is dropped as well. If it stayed at the head, the ones behind it
  // would have to wait.
  EXPECT_EQ(screen_->pendingFollowChanges(), 0u);
  EXPECT_EQ(screen_->arraysection(), before);
}

TEST_F(FindActionsTest, ACardOpensItsTeachersPage) {
  showLoaded(content(2, 3, 0));
  auto cell = std::dynamic_pointer_cast<FindTeacherCell>(screen_->strip(1)->cellForRowAtIndexPath({2, 0}));
  ASSERT_TRUE(cell);
  // The button finds its teacher through its tag, which holds section and place in one number:
  // section 1 and place 2 give 102.
  EXPECT_EQ(cell->thecell()->btnselect()->tag(), 102);
  ASSERT_TRUE(finger_->tapView(*cell->thecell()->btnselect()));
  pass();
  auto page = userPageOnTop();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->uid(), "812") << "section 1, teacher 2";
}

TEST_F(FindActionsTest, AllOfALabelOpensItsRelatedUsersAndCountsTheEvent) {
  // Two label sections and one course, so the "all" buttons 0 and 1 belong to labels and 2 to the
  // courses.
  showLoaded(content(2, 1, 1));
  ASSERT_TRUE(finger_->tapView(*screen_->moreButton(1)));
  pass();
  auto related = dynamic_cast<aboutUserViewController*>(top());
  ASSERT_TRUE(related);
  EXPECT_EQ(related->strtitle(), std::optional<std::string>("Label 1"));
  EXPECT_EQ(related->strsearch(), "11");
  EXPECT_EQ(related->lab_id(), "11") << "the stored default label";
  const auto events = analytics_->recorder().callsOf("event");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].args["event"].asString(), "10000");
  EXPECT_EQ(events[0].args["label"].asString(), "Label 1");
  backToScreen();

  ASSERT_TRUE(finger_->tapView(*screen_->moreButton(2)));
  pass();
  auto courses = dynamic_cast<BQDynamicListViewController*>(top());
  ASSERT_TRUE(courses) << "the course section's all";
  EXPECT_EQ(courses->type(), 4);
  EXPECT_EQ(courses->label_id(), "11");
  // Still the one event of the label's button: the "all" of the courses is not counted.
  EXPECT_EQ(analytics_->recorder().callsOf("event").size(), 1u);
}

TEST_F(FindActionsTest, TheRowsAndTheCourseCardsOpenTheirScreens) {
  // No label sections, two courses, no advert, one live class and one 1v1 teacher. With no label
  // sections in front, the courses are strip 0.
  showLoaded(content(0, 0, 2, 0, 1, 1));
  ASSERT_TRUE(finger_->tapView(*screen_->entoAVpairList()));
  pass();
  auto online = dynamic_cast<BQOnLineTeacherViewController*>(top());
  ASSERT_TRUE(online);
  EXPECT_EQ(online->label_id(), "11");
  backToScreen();

  ASSERT_TRUE(finger_->tapView(*screen_->entolive()));
  pass();
  auto live = dynamic_cast<BQDynamicListViewController*>(top());
  ASSERT_TRUE(live);
  EXPECT_EQ(live->type(), 1);
  backToScreen();

  // Places count from 0, so this is the second card and its course is "c1".
  auto card = std::dynamic_pointer_cast<GoodTeacherCell>(screen_->strip(0)->cellForRowAtIndexPath({1, 0}));
  ASSERT_TRUE(card);
  ASSERT_TRUE(finger_->tapView(*card->btn()));
  EXPECT_EQ(LiveUtil::sharedInstance().requestedCourses(), std::vector<std::string>{"c1"});
}

// A web page advert whose address is no web address (a file of the
// device, as the screen would build it, another scheme) opens nothing; the
// tap is still counted.
TEST_F(FindActionsTest, AWebPageAdvertOpensWebAddressesOnly) {
  showLoaded(content(0, 0, 0, 1));
  for (const std::string& key : {std::string("file:///etc/passwd"), std::string("FILE:///etc/passwd?btnVipShow=0"),
                                 std::string("javascript:alert(1)"), std::string("fernwickopen://becomevip"),
                                 std::string("/etc/passwd"), std::string()}) {
    SCOPED_TRACE(key);
    Json::Value ad(Json::objectValue);
    ad["event_type"] = 3;
    Json::Value param(Json::objectValue);
    param["key"] = key;
    // The parameters are JSON text within the advert, so the screen has to parse them a second
    // time to reach the key.
    ad["param"] = plat::json::write(param, plat::json::Style::kCompact);
    screen_->adbtn(ad);
    pass();
    EXPECT_EQ(top(), screen_.get()) << "no page screen";
  }
  // One event for each of the six addresses, though none of them opened a page.
  EXPECT_EQ(analytics_->recorder().callsOf("event").size(), 6u);
}

TEST_F(FindActionsTest, AdvertsActByTheirEventType) {
  showLoaded(content(0, 0, 0, 1));
  auto& app = plat::ui::Application::sharedApplication();
  // The key is pasted into the JSON as it is, so it must not contain quotes or backslashes.
  const auto advert = [](int type, const std::string& key) {
    Json::Value ad(Json::objectValue);
    ad["event_type"] = type;
    ad["param"] = "{\"key\":\"" + key + "\"}";
    return ad;
  };
  // Type 1 takes the key as a user id and opens that user's page.
  screen_->adbtn(advert(1, "201"));
  pass();
  ASSERT_TRUE(userPageOnTop());
  EXPECT_EQ(userPageOnTop()->uid(), "201");
  backToScreen();

  // The post's page stays open over a post it finds.
  Json::Value found(Json::objectValue);
  found["dynamic_id"] = "p9";
  found["owner_uid"] = "201";
  answer("v2/dynamic/info", 0, found);
  answer("v2/dynamic/getComment", 0, Json::Value(Json::arrayValue));
  // Type 2 takes the key as a post id. Both answers of the post's page are set before this call,
  // since the page asks for them when it opens.
  screen_->adbtn(advert(2, "p9"));
  pass();
  auto post = dynamic_cast<BQDynamicDetailViewController*>(top());
  ASSERT_TRUE(post);
  EXPECT_EQ(post->dynamic_id(), "p9");
  EXPECT_EQ(post->type(), 1);
  backToScreen();

  EXPECT_TRUE(analytics_->recorder().callsOf("event").empty()) << "types 1 and 2 count nothing";
  screen_->adbtn(advert(3, "https://ads.test/spring"));
  pass();
  auto page = dynamic_cast<WebViewController*>(top());
  ASSERT_TRUE(page);
  // Only the start is compared, so the screen may add to the address.
  EXPECT_EQ(page->strurl().rfind("https://ads.test/spring", 0), 0u) << page->strurl();
  backToScreen();

  screen_->adbtn(advert(4, "https://outside.test/app"));
  EXPECT_EQ(app.openedURLs(), std::vector<std::string>{"https://outside.test/app"});
  EXPECT_EQ(top(), screen_.get()) << "opened outside the application";
  const auto events = analytics_->recorder().callsOf("event");
  // Types 3 and 4 each count one event, and the event's label is the advert's address.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].args["event"].asString(), "10001");
  EXPECT_EQ(events[0].args["label"].asString(), "https://ads.test/spring");
  EXPECT_EQ(events[1].args["label"].asString(), "https://outside.test/app");

  screen_->adbtn(advert(5, "300001"));
  EXPECT_EQ(LiveUtil::sharedInstance().lastCourseId(), "300001");
  // Types 6 and 0 have no action: the find screen stays on top.
  screen_->adbtn(advert(6, "x"));
  screen_->adbtn(advert(0, "x"));
  pass();
  EXPECT_EQ(top(), screen_.get());
  // The count has not moved since type 4, so type 5, which asks for a course, counts nothing
  // either.
  EXPECT_EQ(analytics_->recorder().callsOf("event").size(), 2u);

  // A carousel page hands its advert's index to the same table.
  ASSERT_TRUE(finger_->tapView(*screen_->adview()->buttons()[0]));
  pass();
  ASSERT_TRUE(userPageOnTop());
  EXPECT_EQ(userPageOnTop()->uid(), "900");
}

TEST_F(FindActionsTest, TheBarButtonsOpenTheSearchAndTheLabelChoice) {
  // Set before loading, so that the flag is known to be on and its clearing below is the work of
  // the button.
  plat::UserDefaults::standardUserDefaults().setBool(true, kFindTopRedPointKey);
  showLoaded(content(1, 1, 0));
  auto item = screen_->navigationItem();
  ASSERT_TRUE(item->rightBarButtonItem());
  item->rightBarButtonItem()->perform();
  pass();
  EXPECT_FALSE(flag(kFindTopRedPointKey)) << "opening the label choice clears the point's flag";
  // Both buttons are off as soon as one was used, so a second tap cannot push another screen
  // before this one shows again.
  EXPECT_FALSE(item->leftBarButtonItem()->isEnabled());
  EXPECT_FALSE(item->rightBarButtonItem()->isEnabled());
  auto filter = dynamic_cast<FilterViewController*>(top());
  ASSERT_TRUE(filter);
  // The choice screen gets the stored default label, here "11", as the one to mark.
  EXPECT_EQ(filter->selectedID(), "11");

  // A label chosen there becomes the stored one and loads its content.
  answer("/v3/discovery/loadDefault", 0, content(1, 2, 0));
  // Called directly, as the choice screen would do on a tap, while that screen is still on top.
  // The new label is therefore stored and loaded before the find screen shows again.
  screen_->didFinishFilterViewController("12");
  // The first request was the one of showLoaded, so the second is the one for the chosen label.
  waitForDefaults(2);
  EXPECT_EQ(sentField("/v3/discovery/loadDefault", "label_id"), "12");
  EXPECT_EQ(storedConfig()["default_label_id"].asString(), "12");
  backToScreen();
  EXPECT_TRUE(item->leftBarButtonItem()->isEnabled()) << "enabled again when the screen shows";
  EXPECT_TRUE(item->rightBarButtonItem()->isEnabled());
  EXPECT_TRUE(screen_->red()->isHidden());

  item->leftBarButtonItem()->perform();
  pass();
  EXPECT_TRUE(dynamic_cast<searchViewController*>(top()));
}

}  // namespace findactionstest
