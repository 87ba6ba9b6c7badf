// The chat's cells: the message cell base (sending state, names and
// avatars, the edit menu, resending, avatar taps), the text cell (menu,
// copy, translation and notes against the loopback application server,
// links) and the time, notice, live-course and advert rows.
#include <gtest/gtest.h>

#include <cmath>

#include "app/account/UserMgr.h"
#include "app/chat/BQChatAdvertCell.h"
#include "app/chat/BQChatLivingCell.h"
#include "app/chat/BQChatRowModels.h"
#include "app/chat/BQChatSystemCell.h"
#include "app/chat/BQChatTextCell.h"
#include "app/chat/BQChatTimeCell.h"
#include "app/ui/BQHeadView.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/UIImageUtils.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/UIViewMorlin.h"
#include "app/ui/WebViewController.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/LocalAnalytics.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Toast.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/app/chat/ChatRowsTestSupport.h"
#include "tests/app/chat/ChatTestSupport.h"

namespace chatcellstest {

using chatrowstest::message;
using chatrowstest::text;

constexpr const char* kPeer = "6001";
constexpr const char* kOwner = "8001";

class ChatCellsTest : public chattest::ChatTest {
 protected:
  void SetUp() override {
    chattest::ChatTest::SetUp();
    UserMgr::sharedInstance().userInfoDic().clear();
    plat::ui::MenuController::sharedMenuController().resetForTesting();
    plat::ui::Pasteboard::generalPasteboard().resetForTesting();
    plat::ui::AlertView::resetForTesting();
    analytics_ = std::make_shared<plat::LocalAnalytics>();
    plat::Analytics::setShared(analytics_);
    window_ = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    if (auto* first = plat::ui::Responder::currentFirstResponder()) first->forceResignFirstResponder();
    plat::ui::AlertView::resetForTesting();
    plat::ui::MenuController::sharedMenuController().resetForTesting();
    plat::Analytics::setShared(nullptr);
    window_.reset();
    UserMgr::sharedInstance().userInfoDic().clear();
    chattest::ChatTest::TearDown();
  }
  static void addUser(const std::string& uid, const std::string& nickname, Json::Value extra = Json::Value()) {
    Json::Value dic = extra.isObject() ? extra : Json::Value(Json::objectValue);
    dic["uid"] = uid;
    dic["nickname"] = nickname;
    UserMgr::sharedInstance().addUserWithDic(dic);
  }
  static std::shared_ptr<BQChatTextModel> textModel(const std::string& body, bool inMsg,
                                                    const std::string& sender = kPeer, int status = 2) {
    auto model = std::make_shared<BQChatTextModel>();
    model->msgText = body;
    model->inMsg = inMsg;
    model->msg = message(1767225600, !inMsg, sender, {text(body)}, status);
    return model;
  }
  template <class Cell>
  std::shared_ptr<Cell> shown() {
    auto cell = std::make_shared<Cell>();
    // Tall enough for any row, as the table would frame it.
    UIViewMorlin::setHeight(*cell, 400);
    window_->addSubview(cell);
    return cell;
  }
  static void setStatus(const std::shared_ptr<BQChatBaseModel>& model, int status) {
    model->msg->getMessagePtr()->GetMsgNode()->Write([&](chatrowstest::Record& r) { r.set_status(status); });
  }
  std::vector<std::string> menuActionsAfterLongPress(BQChatMsgCell& cell) {
    plat::ui::TouchInjector finger(*window_);
    finger.longPress(plat::ui::TouchInjector::centerInWindow(*cell.bubble()), 0.8);
    std::vector<std::string> actions;
    for (const auto& item : plat::ui::MenuController::sharedMenuController().visibleItems()) {
      actions.push_back(item.action);
    }
    return actions;
  }

  std::shared_ptr<plat::LocalAnalytics> analytics_;
  std::shared_ptr<plat::ui::Window> window_;
};

// ---- Message cell base ----

TEST_F(ChatCellsTest, TheSendingStateFollowsTheMessageStatus) {
  auto cell = shown<BQChatTextCell>();
  // Already failed: the mark at once, no timer.
  cell->setContent(textModel("a", false, chattest::kUid, 3));
  EXPECT_FALSE(cell->sendFailBtn()->isHidden());
  EXPECT_TRUE(cell->sendingView()->isHidden());
  EXPECT_FALSE(cell->isPolling());

  // Sending: the spinner turns and the status is read every 0.1 s.
  auto sending = textModel("b", false, chattest::kUid, 1);
  cell->setContent(sending);
  EXPECT_TRUE(cell->isPolling());
  EXPECT_FALSE(cell->sendingView()->isHidden());
  EXPECT_TRUE(cell->activityIndicator()->isAnimating());
  EXPECT_TRUE(cell->sendFailBtn()->isHidden());
  plat::MainLoop::main().runFor(plat::seconds(0.35));
  EXPECT_TRUE(cell->isPolling()) << "still sending";
  EXPECT_FALSE(cell->sendingView()->isHidden());
  setStatus(sending, 2);
  plat::MainLoop::main().runFor(plat::seconds(0.1));
  EXPECT_FALSE(cell->isPolling());
  EXPECT_TRUE(cell->sendingView()->isHidden());
  EXPECT_TRUE(cell->sendFailBtn()->isHidden());

  // Sending, then failing.
  auto failing = textModel("c", false, chattest::kUid, 1);
  cell->setContent(failing);
  setStatus(failing, 3);
  plat::MainLoop::main().runFor(plat::seconds(0.1));
  EXPECT_FALSE(cell->isPolling());
  EXPECT_TRUE(cell->sendingView()->isHidden());
  EXPECT_FALSE(cell->sendFailBtn()->isHidden());

  // The model loses its message while polled.
  auto lost = textModel("d", false, chattest::kUid, 1);
  cell->setContent(lost);
  lost->msg.reset();
  plat::MainLoop::main().runFor(plat::seconds(0.1));
  EXPECT_FALSE(cell->isPolling());
  EXPECT_TRUE(cell->sendingView()->isHidden());
  EXPECT_TRUE(cell->sendFailBtn()->isHidden());
}

TEST_F(ChatCellsTest, ReceivedRowsShowNoSendingStateAndTheNameOnlyWhenAsked) {
  addUser(kPeer, "Peter");
  auto cell = shown<BQChatTextCell>();
  struct Case {
    bool inMsg;
    bool nick;
    int status;
    bool nameShown;
  };
  const Case cases[] = {{true, false, 1, false}, {true, true, 3, true}, {false, true, 2, false}};
  for (const Case& c : cases) {
    auto model = textModel("hi", c.inMsg, c.inMsg ? kPeer : chattest::kUid, c.status);
    model->isShowNickName = c.nick;
    cell->setContent(model);
    cell->layoutIfNeeded();
    if (c.inMsg) {
      EXPECT_TRUE(cell->sendingView()->isHidden());
      EXPECT_TRUE(cell->sendFailBtn()->isHidden());
      EXPECT_FALSE(cell->isPolling());
      // Avatar on the left, bubble beside it, below the name when shown.
      EXPECT_EQ(UIViewMorlin::left(*cell->headView()), 10);
      EXPECT_EQ(UIViewMorlin::left(*cell->bubble()), 60);
      EXPECT_EQ(UIViewMorlin::top(*cell->bubble()),
                c.nick ? UIViewMorlin::bottom(*cell->nameLable()) + 4 : 15);
    } else {
      EXPECT_EQ(UIViewMorlin::right(*cell->headView()), UIViewMorlin::width(*cell->contentView()) - 10);
      EXPECT_EQ(UIViewMorlin::right(*cell->bubble()), UIViewMorlin::left(*cell->headView()) - 5);
      EXPECT_EQ(UIViewMorlin::right(*cell->sendingView()), UIViewMorlin::left(*cell->bubble()) - 10);
    }
    EXPECT_EQ(!cell->nameLable()->isHidden(), c.nameShown) << c.inMsg << c.nick;
    if (c.nameShown) {
      EXPECT_EQ(cell->nameLable()->text(), "Peter");
    }
  }
}

TEST_F(ChatCellsTest, TheSenderRecordDecidesAvatarBadgesAndName) {
  Json::Value admin;
  admin["is_admin"] = true;
  addUser("6100", "Tavolen", admin);
  Json::Value teacher;
  teacher["user_type"] = "2";
  teacher["vip_status"] = 0;
  addUser("6101", "Tina", teacher);
  Json::Value verified = teacher;
  verified["vip_status"] = 1;
  addUser("6102", "Vera", verified);
  Json::Value student;
  student["had_superstudent_qualify"] = true;
  student["vip_status"] = 1;
  addUser("6103", "Sam", student);
  // The user type is read as a number, whatever its text looks like.
  Json::Value padded = verified;
  padded["user_type"] = "02";
  addUser("6104", "Otto", padded);
  struct Case {
    const char* uid;
    const char* name;
    bool v;
    bool vip;
    bool admin;
  };
  const Case cases[] = {{"6100", "Tavolen", true, false, true},
                        {"6101", "Tina", false, false, false},
                        {"6102", "Vera", true, false, false},
                        {"6103", "Sam", false, true, false},
                        {"6104", "Otto", true, false, false}};
  auto cell = shown<BQChatTextCell>();
  std::vector<std::string> opened;
  cell->setHeadViewBlock([&](const std::string& uid) { opened.push_back(uid); });
  for (const Case& c : cases) {
    cell->setContent(textModel("hi", true, c.uid));
    EXPECT_EQ(cell->nameLable()->text(), c.name) << c.uid;
    EXPECT_EQ(!cell->headView()->vImageView()->isHidden(), c.v) << c.uid;
    EXPECT_EQ(!cell->headView()->vipImageView()->isHidden(), c.vip) << c.uid;
    EXPECT_EQ(cell->is_admin(), c.admin) << c.uid;
    if (c.admin) {
      ASSERT_TRUE(cell->headView()->imageView()->image());
      EXPECT_EQ(cell->headView()->imageView()->image()->name(), "official");
    }
    cell->headPressed();
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"6101", "6102", "6103", "6104"})) << "the official account opens nothing";
}

TEST_F(ChatCellsTest, AnEmptyModelSenderFallsBackToTheMessagesOwn) {
  addUser(kOwner, "Ms Owner");
  auto cell = shown<BQChatTextCell>();
  std::vector<std::string> opened;
  cell->setHeadViewBlock([&](const std::string& uid) { opened.push_back(uid); });
  // A group notice shows the owner instead of the message's sender.
  auto notice = textModel("notice", true, "6300");
  notice->sender = kOwner;
  cell->setContent(notice);
  EXPECT_EQ(cell->nameLable()->text(), "Ms Owner");
  cell->headPressed();
  // Unknown to the cache: the identifier stands as the name until its
  // record comes, and the tap names it.
  answer("account/info/getBasic", 1);
  cell->setContent(textModel("plain", true, "6300"));
  EXPECT_EQ(cell->nameLable()->text(), "6300");
  cell->headPressed();
  EXPECT_EQ(opened, (std::vector<std::string>{kOwner, "6300"}));
  ASSERT_TRUE(runUntil([&] { return countOf("account/info/getBasic") == 1; }));
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/account/info/getBasic")[0], "target_uid"), "6300");
}

// A row the user just sent is drawn before the send task names the
// message's sender: the cell takes the signed-in user for it, whose face
// it shows and whose page a tap opens. A received row without a sender
// has no one to show.
TEST_F(ChatCellsTest, ARowJustSentIsTheSignedInUsersBeforeItsMessageNamesASender) {
  const std::string res = plat::AppPaths::documents() + "/res";
  ASSERT_TRUE(plat::FileManager::createDirectory(res + "/user/image", true));
  ASSERT_TRUE(plat::FileManager::writeAtomically(
      res + "/user/image/me.jpg",
      UIImageUtils::imageWithColor(plat::ui::Color::fromBytes(40, 120, 200), plat::ui::Size{90, 90})->jpegData(0.9)));
  server_.addResourceFolder(res);
  Json::Value me;
  me["avatar"] = "me.jpg";
  addUser(chattest::kUid, "Mia", me);
  auto sending = textModel("hello", false, "", 1);
  ASSERT_EQ(sending->msg->sender(), "");
  auto cell = shown<BQChatTextCell>();
  std::vector<std::string> opened;
  cell->setHeadViewBlock([&](const std::string& uid) { opened.push_back(uid); });
  cell->setContent(sending);
  ASSERT_EQ(cell->nameLable()->text(), "Mia") << "the signed-in user's record";
  EXPECT_TRUE(cell->nameLable()->isHidden()) << "a sent row shows no name";
  ASSERT_TRUE(runUntil([&] {
    auto face = cell->headView()->imageView()->image();
    return face && face->name().empty() && face->pixelWidth() == 90;
  })) << "the user's own face in place of the placeholder";
  cell->headPressed();
  EXPECT_EQ(opened, (std::vector<std::string>{chattest::kUid}));

  cell->setContent(textModel("hi", true, ""));
  EXPECT_EQ(cell->nameLable()->text(), "");
  ASSERT_TRUE(cell->headView()->imageView()->image());
  EXPECT_EQ(cell->headView()->imageView()->image()->name(), kHeadPlaceholderImage);
}

TEST_F(ChatCellsTest, ARecordArrivingAfterTheCellWasReusedChangesNothing) {
  Json::Value content;
  content["uid"] = "6400";
  content["nickname"] = "Late Larry";
  answer("account/info/getBasic", 0, content);
  addUser("6401", "Quick Quinn");
  auto cell = shown<BQChatTextCell>();
  cell->setContent(textModel("first", true, "6400"));
  cell->setContent(textModel("second", true, "6401"));
  ASSERT_TRUE(runUntil([&] { return UserMgr::sharedInstance().userInfoDic().count("6400") == 1; }));
  settle();
  EXPECT_EQ(cell->nameLable()->text(), "Quick Quinn");
}

TEST_F(ChatCellsTest, TheResendQuestionRunsAgainCellOnlyForRepeat) {
  auto cell = shown<BQChatTextCell>();
  cell->setIndexPath(plat::ui::IndexPath::forRow(4, 0));
  std::vector<int> again;
  cell->setAgainCell([&](const plat::ui::IndexPath& p) { again.push_back(p.row); });
  cell->setContent(textModel("x", false, chattest::kUid, 3));
  cell->layoutIfNeeded();
  plat::ui::TouchInjector finger(*window_);
  for (const char* key : {"cancel", "repeat"}) {
    ASSERT_TRUE(finger.tapView(*cell->sendFailBtn()));
    auto alerts = plat::ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), LangUtil::langForKey("RepeatThisMsg", "Tolvar"));
    EXPECT_TRUE(alerts[0]->title().empty());
    ASSERT_TRUE(alerts[0]->clickButtonWithTitle(LangUtil::langForKey(key, "Tolvar")));
    plat::MainLoop::main().runFor(plat::seconds(1));
  }
  EXPECT_EQ(again, std::vector<int>{4});
}

// ---- Text rows ----

TEST_F(ChatCellsTest, TheTextMenuOffersWhatTheRowAccepts) {
  auto cell = shown<BQChatTextCell>();
  cell->setContent(textModel("received", true));
  EXPECT_EQ(menuActionsAfterLongPress(*cell),
            (std::vector<std::string>{kChatMenuAdd, kChatMenuTranslate, kChatMenuCopy, kChatMenuDelete}));
  auto& menu = plat::ui::MenuController::sharedMenuController();
  EXPECT_TRUE(cell->isFirstResponder());
  EXPECT_EQ(menu.arrowDirection(), plat::ui::MenuArrowDirection::Down);
  EXPECT_EQ(menu.targetRect(), cell->bubble()->frame());
  EXPECT_EQ(menu.menuItems().at(0).title, LangUtil::langForKey("addNots", "Tolvar"));
  menu.setMenuVisible(false, false);

  cell->setContent(textModel("sent", false, chattest::kUid));
  EXPECT_EQ(menuActionsAfterLongPress(*cell),
            (std::vector<std::string>{kChatMenuTranslate, kChatMenuCopy, kChatMenuDelete}));
  // Copy puts the text on the pasteboard; delete hands the row back.
  std::vector<int> deleted;
  cell->setIndexPath(plat::ui::IndexPath::forRow(2, 0));
  cell->setDelectCell([&](const plat::ui::IndexPath& p) { deleted.push_back(p.row); });
  EXPECT_TRUE(menu.performItem(kChatMenuCopy));
  EXPECT_EQ(plat::ui::Pasteboard::generalPasteboard().string(), std::optional<std::string>("sent"));
  EXPECT_FALSE(menu.isMenuVisible());
  EXPECT_FALSE(menu.performItem(kChatMenuDelete)) << "the menu is closed";
  menuActionsAfterLongPress(*cell);
  EXPECT_TRUE(menu.performItem(kChatMenuDelete));
  EXPECT_EQ(deleted, std::vector<int>{2});
  // The base row accepts none of them.
  auto live = shown<BQChatLivingCell>();
  auto model = std::make_shared<BQChatLivingModel>();
  model->inMsg = true;
  model->msg = message(1767225600, false, kPeer, {text("x")});
  live->setContent(model);
  EXPECT_TRUE(menuActionsAfterLongPress(*live).empty());
}

TEST_F(ChatCellsTest, ATranslationIsAppendedOnceUnderTheText) {
  answer("base/translate/query", 0, Json::Value("Good morning"));
  auto screen = std::make_shared<chatrowstest::CountingChatScreen>();
  auto cell = std::make_shared<BQChatTextCell>();
  screen->view()->addSubview(cell);
  auto model = textModel("早上好", true);
  cell->setContent(model);
  cell->translate();
  EXPECT_TRUE(cell->tring());
  cell->translate();  // while one runs: nothing
  ASSERT_TRUE(runUntil([&] { return model->tra; }));
  EXPECT_EQ(model->msgText, "早上好\nGood morning");
  EXPECT_EQ(model->msgTextOld, "早上好");
  EXPECT_FALSE(cell->tring());
  EXPECT_EQ(screen->reloads, 1);
  cell->translate();  // translated once
  settle();
  const auto requests = requestsTo("/liveapi/base/translate/query");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(fieldOf(requests[0], "querytext"), "早上好");
  EXPECT_EQ(fieldOf(requests[0], "login_uid"), chattest::kUid);
  EXPECT_EQ(fieldOf(requests[0], "time"),
            std::to_string(static_cast<int64_t>(plat::Clock::current().unixSeconds())));
  // The row is measured again with both lines.
  EXPECT_GT(BQChatTextCell::heightForModel(*model), BQChatTextCell::heightForModel(*textModel("早上好", true)));
}

TEST_F(ChatCellsTest, ARefusedTranslationChangesNothingAndCanBeAskedAgain) {
  answer("base/translate/query", 3, Json::Value("ignored"));
  auto cell = shown<BQChatTextCell>();
  auto model = textModel("hola", true);
  cell->setContent(model);
  cell->translate();
  ASSERT_TRUE(runUntil([&] { return !cell->tring(); }));
  EXPECT_EQ(model->msgText, "hola");
  EXPECT_FALSE(model->tra);
  cell->translate();
  ASSERT_TRUE(runUntil([&] { return countOf("base/translate/query") == 2; }));
}

TEST_F(ChatCellsTest, NotesSaveTheUntranslatedTextAndAGroupsRecord) {
  answer("account/favorites/add", 0);
  auto cell = shown<BQChatTextCell>();
  auto person = textModel("hello\nhola", true);
  person->msgTextOld = "hello";
  person->tra = true;
  cell->setContent(person);
  cell->add();
  // POSTs run side by side: the second waits, so that the order is known.
  ASSERT_TRUE(runUntil([&] { return countOf("account/favorites/add") == 1; }));
  auto group = textModel("group text", true, "6500");
  group->groupId = "g1";
  group->groupName = "Phonics";
  group->groupOwnerId = kOwner;
  group->groupOwnerName = "Ms Owner";
  cell->setContent(group);
  cell->add();
  ASSERT_TRUE(runUntil([&] { return countOf("account/favorites/add") == 2; }));
  ASSERT_TRUE(runUntil([&] {
    auto toast = plat::ui::Toast::current();
    return toast && toast->text() == LangUtil::langForKey("addsuce", "kesra");
  })) << "the saver confirms the note";
  const auto saved = requestsTo("/liveapi/account/favorites/add");
  struct Expect {
    const char* recordType;
    const char* recordId;
    const char* user;
    const char* text;
    const char* groupname;
    const char* username;
  };
  const Expect expects[] = {{"3", kPeer, kPeer, "hello", "", ""},
                            {"4", "g1", kOwner, "group text", "Phonics", "Ms Owner"}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(fieldOf(saved[i], "record_type"), expects[i].recordType) << i;
    EXPECT_EQ(fieldOf(saved[i], "record_id"), expects[i].recordId) << i;
    EXPECT_EQ(fieldOf(saved[i], "record_rel_uid"), expects[i].user) << i;
    EXPECT_EQ(fieldOf(saved[i], "content_type"), "2") << i;
    const std::optional<Json::Value> content = plat::json::parse(fieldOf(saved[i], "content"));
    ASSERT_TRUE(content && content->isObject()) << fieldOf(saved[i], "content");
    EXPECT_EQ((*content)["text"].asString(), expects[i].text) << i;
    EXPECT_EQ((*content)["groupname"].asString(), expects[i].groupname) << i;
    EXPECT_EQ((*content)["username"].asString(), expects[i].username) << i;
  }
}

TEST_F(ChatCellsTest, ARefusedNoteShowsTheServersMessage) {
  server_.setAnswer("/liveapi/account/favorites/add", testnet::Answer::envelope(5, "Too many notes", Json::Value()));
  auto cell = shown<BQChatTextCell>();
  cell->setContent(textModel("keep me", true));
  cell->add();
  ASSERT_TRUE(runUntil([&] {
    auto toast = plat::ui::Toast::current();
    return toast && toast->text() == "Too many notes";
  }));
}

TEST_F(ChatCellsTest, OnlyWebLinksOpen) {
  auto cell = shown<BQChatTextCell>();
  struct Case {
    const char* text;
    bool opens;
  };
  const Case cases[] = {{"https://ok.test/a is it", true},
                        {"HTTP://ok.test/b", true},
                        {"ftp://files.test/a here", false},
                        {"file:///etc/passwd", false},
                        {"javascript://x.test/%0Aalert(1)", false},
                        {"httpx://ok.test", false}};
  plat::ui::TouchInjector finger(*window_);
  for (const Case& c : cases) {
    plat::ui::Application::sharedApplication().resetForTesting();
    cell->setContent(textModel(c.text, true));
    cell->layoutIfNeeded();
    ASSERT_EQ(cell->contentLabel()->links().size(), 1u) << c.text;
    EXPECT_EQ(cell->contentLabel()->links()[0].type, plat::ui::LinkType::Url) << c.text;
    // A finger on the first character of the text.
    const plat::ui::Rect frame = cell->contentLabel()->convertRectToView(cell->contentLabel()->bounds(), nullptr);
    finger.tap(plat::ui::Point{frame.origin.x + 3, frame.origin.y + frame.height() / 2});
    const auto& opened = plat::ui::Application::sharedApplication().openedURLs();
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.text;
    if (c.opens && !opened.empty()) {
      EXPECT_EQ(opened[0], cell->contentLabel()->links()[0].text);
    }
  }
}

TEST_F(ChatCellsTest, BubblesStretchWithTheirCornersAndTailKept) {
  // The drawn bubble of a one-line and of a wrapped text: its tail beside
  // the first line towards the avatar, not smeared down the side; its
  // corners round; the flat body in the margins beside the text.
  std::string wrapped;
  for (int i = 0; i < 30; ++i) wrapped += "wordy ";
  const plat::ui::Color received = plat::ui::Color::whiteColor();
  const plat::ui::Color sent = plat::ui::Color::fromBytes(0xA0, 0xDC, 0xFF);
  auto cell = shown<BQChatTextCell>();
  for (const bool inMsg : {true, false}) {
    for (const std::string& message : {std::string("hi"), wrapped}) {
      cell->setContent(textModel(message, inMsg, inMsg ? kPeer : chattest::kUid));
      cell->layoutIfNeeded();
      const auto picture = plat::ui::snapshotImage(*cell->bubble(), 1);
      ASSERT_TRUE(picture);
      const int w = picture->pixelWidth();
      const int h = picture->pixelHeight();
      ASSERT_GE(w, 45);
      ASSERT_GE(h, 40);
      const int tailX = inMsg ? 2 : w - 3;
      const std::string what = std::string(inMsg ? "received " : "sent ") + std::to_string(w) + " x " + std::to_string(h);
      EXPECT_GT(picture->pixelAt(tailX, 12).alpha, 0.9) << what << ": the tail";
      EXPECT_EQ(picture->pixelAt(tailX, h - 6).alpha, 0) << what << ": the tail is not stretched down the side";
      for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) {
        EXPECT_EQ(picture->pixelAt(x, y).alpha, 0) << what << ": corner " << x << ", " << y;
      }
      const plat::ui::Color ground = inMsg ? received : sent;
      for (const auto& [x, y] : {std::pair{10, h / 2}, {w - 10, h / 2}, {w / 2, 3}, {w / 2, h - 3}}) {
        const plat::ui::Color c = picture->pixelAt(x, y);
        EXPECT_NEAR(c.red, ground.red, 0.01) << what << " at " << x << ", " << y;
        EXPECT_NEAR(c.green, ground.green, 0.01) << what << " at " << x << ", " << y;
        EXPECT_NEAR(c.blue, ground.blue, 0.01) << what << " at " << x << ", " << y;
        EXPECT_EQ(c.alpha, 1) << what << " at " << x << ", " << y;
      }
    }
  }
}

TEST_F(ChatCellsTest, ALongTextWrapsAndTheBubbleStaysWithinTheScreen) {
  const double screenWidth = plat::ui::Screen::mainScreen().bounds().width();
  auto cell = shown<BQChatTextCell>();
  std::string longText;
  for (int i = 0; i < 60; ++i) longText += "wordy ";
  for (const std::string& body : {std::string("hi"), longText, std::string(400, 'x')}) {
    cell->setContent(textModel(body, false, chattest::kUid));
    EXPECT_LE(UIViewMorlin::width(*cell->bubble()), screenWidth - 81) << body.size();
    EXPECT_EQ(UIViewMorlin::height(*cell->bubble()), UIViewMorlin::height(*cell->contentLabel()) + 22);
    EXPECT_DOUBLE_EQ(BQChatTextCell::heightForModel(*textModel(body, false)),
                     UIViewMorlin::height(*cell->contentLabel()) + 52);
  }
  EXPECT_GT(UIViewMorlin::height(*cell->contentLabel()), 100) << "the long text wraps over many lines";
}

// ---- Time, notice, live-course and advert rows ----

TEST_F(ChatCellsTest, TheTimeRowShowsItsText) {
  BQChatTimeCell cell;
  BQChatTimeModel model;
  model.timeStr = "01-02 03:04";
  cell.setContent(model);
  EXPECT_EQ(cell.nameLable()->text(), "01-02 03:04");
  EXPECT_EQ(UIViewMorlin::height(cell), 22);
  EXPECT_EQ(cell.nameLable()->textAlignment(), plat::ui::TextAlignment::Center);
}

TEST_F(ChatCellsTest, ANoticeBoxHugsItsTextAndWrapsAtCellWidthLess114) {
  auto cell = shown<BQChatSystemCell>();
  const double width = UIViewMorlin::width(*cell);
  const double maxW = width - 114;
  EXPECT_EQ(cell->bgViewMaxW(), maxW);
  // The notice's 14-point text: as many ten-letter words a line as fit
  // the widest box, three lines of them.
  const plat::ui::Font font = plat::ui::Font::systemFontOfSize(14);
  const int perLine = chatrowstest::tenLetterWordsPerLine(font, maxW);
  const std::string notice = chatrowstest::tenLetterWords(2 * perLine + 1);
  const double line = font.lineHeight();
  struct Case {
    std::string text;
    double boxWidth;
    double textHeight;
  };
  const Case cases[] = {{"hello", font.widthOfText("hello") + 20, line},
                        {notice, font.widthOfText(chatrowstest::tenLetterWords(perLine)) + 20, 3 * line}};
  for (const Case& c : cases) {
    cell->setText(c.text);
    EXPECT_NEAR(UIViewMorlin::width(*cell->bgView()), c.boxWidth, 1e-9) << c.text;
    EXPECT_NEAR(UIViewMorlin::centerX(*cell->bgView()), width / 2, 1e-9);
    EXPECT_NEAR(UIViewMorlin::height(*cell->bgView()), c.textHeight + 10, 1e-9);
    EXPECT_EQ(cell->textLab()->textAlignment(), plat::ui::TextAlignment::Center);
    EXPECT_NEAR(BQChatSystemCell::heightForContent(c.text), c.textHeight + 40, 1e-9);
  }
  // A styled notice is measured by its plain text and left-aligned.
  cell->setAttributedText(plat::ui::AttributedString(notice));
  EXPECT_EQ(cell->textLab()->textAlignment(), plat::ui::TextAlignment::Left);
  EXPECT_NEAR(UIViewMorlin::height(*cell->bgView()), 3 * line + 10, 1e-9);
}

TEST_F(ChatCellsTest, ANoticeTapRunsItsBlockWhenItHasOne) {
  auto cell = shown<BQChatSystemCell>();
  cell->setText("tap me");
  plat::ui::TouchInjector finger(*window_);
  EXPECT_TRUE(finger.tapView(*cell));  // no block: ignored
  int taps = 0;
  cell->setGoBlock([&] { ++taps; });
  EXPECT_TRUE(finger.tapView(*cell));
  EXPECT_EQ(taps, 1);
}

TEST_F(ChatCellsTest, EveryLiveCourseRowHasTheSameHeightAndATapOpensTheCourse) {
  auto shortTitle = std::make_shared<BQChatLivingModel>();
  shortTitle->msgText = "Vowels";
  shortTitle->live_id = "42";
  auto longTitle = std::make_shared<BQChatLivingModel>();
  longTitle->msgText = std::string(300, 'w');
  longTitle->live_id = "43";
  const double h = BQChatLivingCell::heightForModel(*shortTitle);
  EXPECT_EQ(BQChatLivingCell::heightForModel(*longTitle), h);
  auto cell = shown<BQChatLivingCell>();
  // 15 above the bubble, heading at 11, picture 10 below it, 60 high,
  // 11 below it inside the bubble and 11 under the bubble.
  EXPECT_EQ(h, 15 + 11 + UIViewMorlin::height(*cell->title()) + 10 + 60 + 11 + 11);
  std::vector<std::string> opened;
  cell->setLiveBlock([&](const std::string& id) { opened.push_back(id); });
  for (const auto& model : {shortTitle, longTitle}) {
    model->inMsg = true;
    model->msg = message(1767225600, false, kPeer, {text("x")});
    cell->setContent(model);
    EXPECT_EQ(UIViewMorlin::height(*cell->cont()), 60) << "a long title is cut to the picture";
    EXPECT_EQ(cell->cont()->text(), model->msgText);
    cell->layoutIfNeeded();
    plat::ui::TouchInjector finger(*window_);
    ASSERT_TRUE(finger.tapView(*cell->bubble()));
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"42", "43"}));
}

TEST_F(ChatCellsTest, AnAdvertKeepsItsPictureAspectAndCutsItsTitleToTwoLines) {
  const double inner = plat::ui::Screen::mainScreen().bounds().width() - 121;
  auto advert = [](const std::string& title, double w, double h) {
    BQChatAdvertModel m;
    m.title = title;
    m.width = w;
    m.height = h;
    return m;
  };
  // Title at 14 points, sized to fit in whole points: one line, two at
  // most; details line 12. Row = 15 + 11 + title + 10 + picture + 20 + 12
  // + 11 + 15.
  const double line = plat::ui::Font::systemFontOfSize(14).lineHeight();
  const double oneLine = std::ceil(line), twoLines = std::ceil(2 * line);
  const std::string longTitle(400, 'T');
  struct Case {
    BQChatAdvertModel model;
    double picture;
    double title;
  };
  const Case cases[] = {{advert("Camp", 0, 0), 50, oneLine},
                        {advert("Camp", 300, 0), 50, oneLine},
                        {advert("Camp", 300, 150), inner / 2, oneLine},
                        // An aspect without a finite height is no usable size.
                        {advert("Camp", 1e-300, 1e308), 50, oneLine},
                        {advert(longTitle, 200, 400), inner * 2, twoLines}};
  BQChatAdvertCell cell;
  for (const Case& c : cases) {
    cell.setH(c.model);
    EXPECT_DOUBLE_EQ(UIViewMorlin::height(*cell.title()), c.title);
    EXPECT_DOUBLE_EQ(UIViewMorlin::top(*cell.image()), UIViewMorlin::bottom(*cell.title()) + 10);
    EXPECT_DOUBLE_EQ(UIViewMorlin::height(*cell.image()), c.picture);
    EXPECT_DOUBLE_EQ(BQChatAdvertCell::heightForModel(c.model), 15 + 11 + c.title + 10 + c.picture + 20 + 12 + 11 + 15);
  }
}

TEST_F(ChatCellsTest, AnAdvertTapCountsItsEventAndOpensWebLinksInTheWebScreen) {
  auto root = std::make_shared<BaseViewController>();
  auto nav = plat::ui::NavigationController::withRootViewController(root);
  auto cell = shown<BQChatAdvertCell>();
  cell->setVc(root);
  struct Case {
    const char* link;
    bool opens;
  };
  const Case cases[] = {{"https://ads.test/summer", true}, {"tel://123", false}, {"file:///etc/passwd", false}};
  for (const Case& c : cases) {
    auto model = std::make_shared<BQChatAdvertModel>();
    model->title = "Summer";
    model->link = c.link;
    model->inMsg = true;
    cell->setContent(model);
    cell->layoutIfNeeded();
    plat::ui::TouchInjector finger(*window_);
    ASSERT_TRUE(finger.tapView(*cell->bubble()));
    plat::MainLoop::main().runFor(plat::seconds(1));
  }
  const auto events = analytics_->recorder().callsOf("event");
  ASSERT_EQ(events.size(), 3u) << "one per tap";
  EXPECT_EQ(events[0].args["event"].asString(), "10001");
  EXPECT_EQ(events[0].args["label"].asString(), "https://ads.test/summer");
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  auto web = std::dynamic_pointer_cast<WebViewController>(nav->topViewController());
  ASSERT_TRUE(web);
  EXPECT_EQ(web->strurl(), "https://ads.test/summer");
  EXPECT_TRUE(web->hidesBottomBarWhenPushed());
}

}  // namespace chatcellstest
