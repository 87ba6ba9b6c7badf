// The live room's chat panel and its line cell, with the IM kit signed in
// against the loopback IM access point: measuring and drawing rows,
// receiving by type (chat, barrage, teacher messages, gifts, notices),
// sending by mode and toggle with the recorder hand-off, silencing, the
// input's length cut, the keyboard states, a picture of the panel fed
// through the access point's group, and the viewer's room reading the
// group's messages with the sender's fallback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/account/UserMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/chat/ZELMessageListenerImpl.h"
#include "app/core/NotificationUtil.h"
#include "app/live/GiftModel.h"
#include "app/live/IMMsgRecord.h"
#include "app/live/LiveBarrageView.h"
#include "platform/ui/Label.h"
#include "app/live/LiveCommonChatCell.h"
#include "app/live/LiveCommonChatView.h"
#include "app/live/LiveGiftView.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveRecorder.h"
#include "app/live/LiveTranslationView.h"
#include "app/live/LiveViewBox.h"
#include "app/core/BaseViewController.h"
#include "app/live/LiveSuperStudentListView.h"
#include "app/live/LiveModel.h"
#include "app/live/WatchLiveViewController.h"
#include "app/live/UserAlertView.h"
#include "app/ui/BQHitTableView.h"
#include "app/viewcontroller/live/AVpair/avpairmessage.h"
#include "platform/Text.h"
#include "platform/WorkQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"
#include "testnet/imserver/ServerMessages.h"
#include "testnet/appserver/LiveCourseService.h"
#include "platform/ui/NavigationController.h"
#include "platform/net/LocalStreamPlayerKit.h"
#include "tests/app/chat/ChatSignedInTestSupport.h"

namespace livechattest {

using chatsignedintest::kPeer;
using chatsignedintest::kUid;

// The records and fields further down spell out 300001 and 200001 as literals, so these two
// constants and those texts have to change together.
constexpr const char* kGroup = "@TGS#live300001";
constexpr const char* kOwner = "200001";

// Takes the place of the shared recorder and keeps what the panel hands over, so a test can
// compare types and bytes. The data is copied into a vector, since the pointer is not known to
// stay valid after the call. Callers get a null record back.
class RecordingRecorder : public LiveRecorder {
 public:
  std::shared_ptr<BaseRecord> append(uint64_t type, int64_t, const uint8_t* data, int64_t datalen) override {
    records.emplace_back(static_cast<int>(type), std::vector<uint8_t>(data, data + datalen));
    return nullptr;
  }
  std::vector<std::pair<int, std::vector<uint8_t>>> records;
};

// The box is unbounded, so the text cannot wrap for lack of width. The font has to be the size 15
// that the cell draws with, or the bubble widths compared with this would be off.
double oneLine(const std::string& text) {
  const double inf = std::numeric_limits<double>::max();
  return plat::ui::measureText(text, plat::ui::Font::systemFontOfSize(15), plat::ui::Size{inf, inf}, 0, 1).width;
}

// The row keeps its height as text, and the cell derives the bubble's height from it. Callers that
// do not look at the height can leave the default.
LiveChatRow chatRow(const std::string& sender, const std::string& text, const std::string& height = "40") {
  LiveChatRow row;
  row.msg_type = kLiveRowChat;
  row.msg = LiveMsgObj(kLiveMsgChat, text, sender);
  row.row_height = height;
  return row;
}

// Here msg holds a notice in place of a chat record, and msg_type has to agree with it. An empty
// fromuid makes a notice without a name.
LiveChatRow noticeRow(int64_t msgType, const std::string& content, const std::string& from = "") {
  LiveSystemMsgModel notice;
  notice.msgType = msgType;
  notice.content = content;
  notice.fromuid = from;
  LiveChatRow row;
  row.msg_type = kLiveRowSystem;
  row.msg = notice;
  row.row_height = "40";
  return row;
}

// Puts a panel into a plain view that plays the room. A test can feed it in two ways: received()
// with post() hands a message over inside the process, while groupOfTheRoom() with the server's
// group delivery takes the whole path through the IM kit. Recorder, user cache and live manager
// are shared by the process, so they are put back around each test.
class LiveChatTest : public chatsignedintest::ChatSignedInTest {
 protected:
  void SetUp() override {
    ChatSignedInTest::SetUp();
    // The shared recorder is a plain pointer to a member of this fixture, so TearDown has to clear
    // it before the fixture goes away.
    LiveRecorder::setSharedInstanceForTesting(&recorder_);
    plat::ui::Toast::resetForTesting();
    UserMgr::sharedInstance().resetForTesting();
    // These three users are in the cache from the start, so their names can be drawn at once, such
    // as "@Leo" for the peer. Another id, such as 7001, has no profile here yet.
    for (const auto& [uid, name] : std::vector<std::pair<std::string, std::string>>{
             {kUid, "Mia"}, {kPeer, "Leo"}, {kOwner, "Daniel"}}) {
      Json::Value dic(Json::objectValue);
      dic["uid"] = uid;
      dic["nickname"] = name;
      UserMgr::sharedInstance().addUserWithDic(dic);
    }
    // The sensitive-word list is empty here.
    answer("im/sensitiveWord/v2/getList", 0, plat::json::parse(R"({"cn": [], "en": []})").value());
    window_ = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
    room_ = std::make_shared<plat::ui::View>(window_->bounds());
    // The picture test compares pixels with this colour and with its mix with the bubble's black,
    // so a change here changes the numbers there.
    room_->setBackgroundColor(plat::ui::Color::fromBytes(30, 60, 90));
    window_->addSubview(room_);
  }
  void TearDown() override {
    // The listener posts to the panel, so it is taken off before the panel goes.
    ZELManager::sharedInstance().setMessageListener(nullptr);
    // The panel was created with a plain pointer to the room, so it is released first, then the
    // room, then the window.
    panel_.reset();
    room_.reset();
    window_.reset();
    LiveRecorder::setSharedInstanceForTesting(nullptr);
    LiveMgr::sharedInstance().resetForTesting();
    UserMgr::sharedInstance().resetForTesting();
    ChatSignedInTest::TearDown();
  }
  // Mode 1 is the teacher's panel, with the teacher toggle and no barrage button; mode 2 is the
  // viewer's, where the barrage button is used. The width leaves 24 points of the screen, which
  // become 12 on either side once the panel has slid in. A test has to call this before it touches
  // panel_.
  void open(int mode) {
    LiveCommonChatObj info;
    info.group_id = kGroup;
    info.owner_id = kOwner;
    info.title = "Small talk that works";
    info.tmp_id = "300001";
    const plat::ui::Rect screen = window_->bounds();
    panel_ = LiveCommonChatView::create(plat::ui::Rect(0, 0, screen.width() - 24, 300), room_.get(), info);
    panel_->setShowType(mode);
    room_->addSubview(panel_);
  }
  // A message of the group as the IM kit keeps a received one.
  std::shared_ptr<ZELMessage> received(const std::string& sender, const std::string& json,
                                       const std::string& group = kGroup) {
    auto elem = std::make_shared<ZELTextElem>();
    elem->text = json;
    auto msg = std::make_shared<ZELMessage>();
    msg->addElem(elem);
    // Saving ties the message to its sender and to the group's conversation, which the panel needs
    // to fall back on the IM sender and to drop other groups. Nothing is shown until the message
    // is given to post().
    EXPECT_EQ(ZELManager::sharedInstance().getConversation(2, group)->saveMessage(msg, sender, false), 0);
    return msg;
  }
  void post(const ZELMessages& msgs) {
    // Observers run inside this call, so a test may look at the rows on the next line unless the
    // panel itself delays the work.
    NotificationUtil::postNotification(kNotificationNewMessage, plat::NotificationObject::make(BQNewMessages{msgs}));
  }
  std::vector<int64_t> recordedTypes() const {
    std::vector<int64_t> types;
    for (const auto& [type, bytes] : recorder_.records) {
      EXPECT_EQ(type, 7);
      // The first four bytes hold the type with the lowest byte first, so 8, 0, 0, 0 gives 8. A
      // record shorter than that gives -1, which matches no expected type and fails the comparison
      // instead of reading past the end.
      types.push_back(bytes.size() >= 4 ? bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24 : -1);
    }
    return types;
  }
  // The room's group at the access point (the user and the peer its
  // members), known before the sign-in so that the sign-in's group list
  // holds it, and the application's message listener, which posts what the
  // kit receives.
  void groupOfTheRoom() {
    testnet::GroupRecord room;
    room.type = "Public";
    room.name = "Small talk that works";
    room.owner = chatsignedintest::kPeerTinyId;
    room.members = {testnet::GroupMemberRecord{}, testnet::GroupMemberRecord{}};
    room.members[0].tinyId = chatsignedintest::kTinyId;
    room.members[1].tinyId = chatsignedintest::kPeerTinyId;
    server.setGroup(kGroup, room);
    ZELManager::sharedInstance().setMessageListener(std::make_shared<ZELMessageListenerImpl>());
  }
  // Lets the delayed calls that fell due reach the main loop and run.
  void drainDelays() {
    // The queue has to be drained before the loop is settled, because it is what puts the calls on
    // the loop. No time passes here, so the clock must have been moved on beforehand.
    plat::WorkQueue::global().drain();
    Settle();
  }
  // Sends and waits until the access point has the send and its echo came.
  void sendAndSettle(const std::function<void()>& send) {
    // The count is taken before the send, and a message the access point refuses counts as well. A
    // call that is expected to send nothing must not go through here, since the wait would fail.
    const size_t before = server.sentMessages().size();
    send();
    EXPECT_TRUE(PumpUntil([&] { return server.sentMessages().size() > before; }));
    Settle();
  }

  // The barrages flying over the room.
  std::vector<std::shared_ptr<LiveBarrageView>> barrages() const {
    std::vector<std::shared_ptr<LiveBarrageView>> found;
    for (const auto& v : room_->subviews()) {
      // Looks at the direct subviews of the room only, which is where barrages are added. A test
      // that has released room_ cannot call this.
      if (auto b = std::dynamic_pointer_cast<LiveBarrageView>(v)) found.push_back(b);
    }
    return found;
  }

  RecordingRecorder recorder_;
  std::shared_ptr<plat::ui::Window> window_;
  std::shared_ptr<plat::ui::View> room_;
  std::shared_ptr<LiveCommonChatView> panel_;
};

// ---- The cell ----

TEST_F(LiveChatTest, TheBubbleFitsShortLinesAndStopsAtTheTextWidth) {
  // 90 points of the screen's width are kept free of text.
  const double textWidth = plat::ui::Screen::mainScreen().bounds().width() - 90;
  EXPECT_DOUBLE_EQ(LiveCommonChatCell::getTvContentWidth(), textWidth);
  auto cell = std::make_shared<LiveCommonChatCell>(plat::ui::TableViewCellStyle::Default, kLiveChatCellId,
                                                   plat::ui::Rect(0, 0, textWidth + 6, 40));
  struct Case {
    std::string text;
    bool wraps;
  };
  const std::vector<Case> cases = {{"hi", false}, {std::string(200, 'w'), true}};
  // One cell shows both texts in turn, so the long line must not inherit the width of the short
  // one.
  for (const Case& c : cases) {
    const LiveChatRow row = chatRow(kPeer, c.text, "57");
    cell->setComContent(row);
    const double shown = oneLine("@Leo " + c.text);
    // A short line gets its own width plus 15 points, rounded down: text 50.4 points wide would
    // give a bubble of 65. A line that wraps stops at the text width.
    const double expected = c.wraps ? std::floor(textWidth) : std::floor(shown + 3 + 12);
    EXPECT_DOUBLE_EQ(cell->bubble().frame().width(), expected) << c.text.size();
    // The row height "57" less 5 gives 52.
    EXPECT_DOUBLE_EQ(cell->bubble().frame().height(), 52) << "five points lower than the row";
    EXPECT_EQ(cell->textView().attributedText()->string(), "@Leo " + c.text);
    EXPECT_FALSE(cell->nameButton().isHidden());
    EXPECT_DOUBLE_EQ(cell->nameButton().frame().width(), oneLine("@Leo"));
  }
  // The height is measured on the name and the text joined by a colon.
  const LiveChatRow row = chatRow(kPeer, std::string(120, 'x'));
  // The drawn line joins name and text with a space, but the height is measured with a colon and
  // on a width 10 points narrower. Both have to be repeated here to reach the same number, to
  // which the cell adds 15.
  const double measured = plat::ui::measureText("@Leo:" + std::string(120, 'x'), plat::ui::Font::systemFontOfSize(15),
                                                plat::ui::Size{textWidth - 10, std::numeric_limits<double>::max()})
                              .height;
  EXPECT_DOUBLE_EQ(LiveCommonChatCell::getCellHeight(row), measured + 15);
  // Notices without a name are measured with five leading spaces that do
  // not show.
  const LiveChatRow notice = noticeRow(0, "class begins");
  EXPECT_DOUBLE_EQ(LiveCommonChatCell::heightForContent(notice, 100),
                   plat::ui::measureText("     class begins", plat::ui::Font::systemFontOfSize(15),
                                         plat::ui::Size{100, std::numeric_limits<double>::max()})
                       .height);
  // The cell showed a named chat line before, so this also checks that the name button is hidden
  // again on reuse.
  cell->setSysContent(notice);
  EXPECT_EQ(cell->textView().attributedText()->string(), "class begins");
  EXPECT_TRUE(cell->nameButton().isHidden());
}

TEST_F(LiveChatTest, OnlyTheNoStudyTimeNoticeSetsTheNoMoneyFlagAndTapsPostIt) {
  auto cell = std::make_shared<LiveCommonChatCell>(plat::ui::TableViewCellStyle::Default, kLiveChatCellId,
                                                   plat::ui::Rect(0, 0, 300, 40));
  std::vector<std::string> heard;
  for (const char* name : {kNotificationLiveChatTapped, kNotificationLiveChatNoMoney}) {
    // The address of heard serves as the observer's key. The list lives on this stack frame, so
    // the observer has to be removed before the test returns.
    NotificationUtil::registerNotification(&heard, [&heard](const plat::Notification& n) { heard.push_back(n.name); },
                                           name);
  }
  struct Case {
    LiveChatRow row;
    bool named;
    bool noMoney;
  };
  // The same cell goes through the rows in this order, so the flag must go on, off and on again,
  // and a named notice must clear it as well. Type 3 is the one that sets it.
  const std::vector<Case> cases = {{noticeRow(3, ""), false, true},
                                   {chatRow(kPeer, "hello"), false, false},
                                   {noticeRow(3, ""), false, true},
                                   {noticeRow(2, " joined", kPeer), true, false},
                                   {noticeRow(1, "for you"), false, false}};
  for (const Case& c : cases) {
    // Both kinds of notice have the same row type, so the flag in the case and not the row decides
    // which setter is called.
    if (c.named) cell->setSysStyle1Content(c.row);
    else if (c.row.msg_type == kLiveRowSystem) cell->setSysContent(c.row);
    else cell->setComContent(c.row);
    EXPECT_EQ(cell->is_No_Money(), c.noMoney) << c.row.msg_type;
    heard.clear();
    cell->tapped();
    // The general tap is posted for each row, and the no-money one follows it, in that order.
    EXPECT_EQ(heard, c.noMoney ? (std::vector<std::string>{"30001", "COMMON_CHAT_TEXTVIEW_CLICK_NO_MONEY"})
                               : std::vector<std::string>{"30001"});
  }
  NotificationUtil::removeObserver(&heard);
  // The no-study-time line: the notice words, then the tappable one.
  cell->setSysContent(noticeRow(3, ""));
  const auto text = *cell->textView().attributedText();
  EXPECT_EQ(text.string(), LangUtil::langForKey("noStudyG", "Tolvar") + LangUtil::langForKey("click", "Tolvar"));
  // The tappable word comes last, so the final character carries its underline and colour while
  // the first one has the colour of the notice.
  const auto tap = text.attributesAtIndex(text.length() - 1);
  EXPECT_EQ(tap.underlineStyle, std::optional<int>(1));
  EXPECT_EQ(*tap.foregroundColor, plat::ui::Color::fromBytes(0x43, 0xE6, 0x86));
  EXPECT_EQ(*text.attributesAtIndex(0).foregroundColor, plat::ui::Color::fromBytes(0xE3, 0x7A, 0x38));
}

TEST_F(LiveChatTest, TheNameOpensTheCardOfAnotherUserOnly) {
  // Naming the peer as the room's owner is what makes isLiveOwner() true on the card below.
  // TearDown resets the manager.
  LiveMgr::sharedInstance().setIm_room_liveId(kPeer);
  auto cell = std::make_shared<LiveCommonChatCell>(plat::ui::TableViewCellStyle::Default, kLiveChatCellId,
                                                   plat::ui::Rect(0, 0, 300, 40));
  cell->setComContent(chatRow(kUid, "mine"));
  cell->nameButton().sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  // The user's own name must not open a card. This is checked first, while no card is up.
  EXPECT_EQ(UserAlertView::current(), nullptr);
  cell->setComContent(chatRow(kPeer, "theirs"));
  cell->nameButton().sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  auto card = UserAlertView::current();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->uid(), kPeer);
  EXPECT_TRUE(card->isLiveOwner());
  card->cancle();
}

// ---- Receiving ----

TEST_F(LiveChatTest, ChatLinesTakeTheImSenderAndScrollFromTheThirdRow) {
  signInOrFail();
  open(2);
  EXPECT_TRUE(panel_->tableView().isHidden()) << "no rows yet";
  const std::string longText(120, 'x');
  // The record names no sender, so the row takes the one the IM kit gives. The long text makes
  // rows tall enough that three of them overflow the list.
  post({received(kPeer, R"({"type": 1, "text": ")" + longText + R"("})")});
  ASSERT_EQ(panel_->rows().size(), 1u);
  EXPECT_EQ(panel_->rows()[0].chat()->sender, std::optional<std::string>(kPeer));
  EXPECT_FALSE(panel_->tableView().isHidden());
  // Of these three messages just the first adds a row: an empty sender counts as none, the second
  // belongs to another group, and the third is not JSON. The count goes from 1 to 2.
  post({received(kPeer, R"({"type": 1, "text": ")" + longText + R"(", "sender": ""})"),
        received(kPeer, R"({"type": 1, "text": "elsewhere"})", "@TGS#other"),
        received(kPeer, "not a record")});
  ASSERT_EQ(panel_->rows().size(), 2u);
  EXPECT_EQ(panel_->rows()[1].chat()->sender, std::optional<std::string>(kPeer));
  panel_->tableView().layoutIfNeeded();
  EXPECT_EQ(panel_->tableView().contentOffset().y, 0) << "two lines do not scroll";
  // A sender named in the record wins over the IM sender, so a message sent by the peer is shown
  // as the owner's.
  post({received(kPeer, R"({"type": 1, "text": ")" + longText + R"(", "sender": "200001"})")});
  ASSERT_EQ(panel_->rows().size(), 3u);
  EXPECT_EQ(panel_->rows()[2].chat()->sender, std::optional<std::string>(kOwner));
  // Gives the scroll to the last row the time to finish.
  Advance(1);
  // The list is at its end when the offset equals the content height less the visible height.
  const double bottom = panel_->tableView().contentSize().height - panel_->tableView().frame().height();
  EXPECT_GT(bottom, 0);
  EXPECT_DOUBLE_EQ(panel_->tableView().contentOffset().y, bottom);
  // Heights are measured once and kept as whole points.
  for (const LiveChatRow& row : panel_->rows()) {
    // The height is cut and not rounded: 57.9 would be kept as "57".
    EXPECT_EQ(row.row_height, std::to_string(static_cast<int64_t>(std::floor(LiveCommonChatCell::getCellHeight(row)))));
  }
}

TEST_F(LiveChatTest, BarrageNeverShowsWhileTheScreenIsCleared) {
  signInOrFail();
  open(2);
  panel_->toggleAnima(true);
  Advance(1);
  EXPECT_TRUE(panel_->container().isHidden());
  post({received(kPeer, R"({"type": 2, "text": "while cleared"})")});
  // A barrage is added after a delay, so the clock has to pass it and the delayed call has to run
  // before an empty room proves that the message was dropped.
  Advance(1);
  drainDelays();
  EXPECT_TRUE(barrages().empty());
  panel_->toggleAnima(false);
  Advance(1);
  EXPECT_FALSE(panel_->container().isHidden());
  post({received(kPeer, R"({"type": 2, "text": "fly"})")});
  EXPECT_TRUE(barrages().empty()) << "0.1 s later";
  Advance(1);
  ASSERT_TRUE(PumpUntil([this] { return barrages().size() == 1; }));
  // Over the room, the sender's cached name and the text at size 15.
  const LiveBarrageView& flying = *barrages()[0];
  EXPECT_EQ(flying.textLabel()->text(), "fly");
  EXPECT_EQ(flying.nameLabel()->text(), "Leo");
  EXPECT_EQ(flying.textLabel()->font().pointSize(), 15);
  // A barrage flies over the room and leaves no line in the chat list.
  EXPECT_TRUE(panel_->rows().empty());
  // A teacher message goes to the teacher-message list.
  post({received(kOwner, R"({"type": 8, "text": "page 12"})")});
  // The teacher message, type 8, is added without a delay and takes its sender from the IM kit, as
  // the record names none.
  ASSERT_EQ(panel_->translationView().getdatalist().size(), 1u);
  EXPECT_EQ(panel_->translationView().getdatalist()[0]->text, "page 12");
  EXPECT_EQ(panel_->translationView().getdatalist()[0]->senderid, kOwner);
  panel_->clearList();
  EXPECT_TRUE(panel_->translationView().getdatalist().empty());
  EXPECT_TRUE(panel_->translationView().isHidden());
}

TEST_F(LiveChatTest, NoticesShowToWhomTheirTypeSays) {
  signInOrFail();
  open(2);
  struct Case {
    std::string notice;
    bool shown;
    std::string content;
  };
  // msgType decides who sees a notice: 1 and 3 need touid to be the signed-in user, 0 and 2 show
  // to others as well, and 7 is unknown and dropped. msgTextType chooses a fixed text: 5 and 9
  // replace the content, while 1 hides the notice even though it is for everyone.
  const std::vector<Case> cases = {
      {R"({"msgType": 1, "touid": "7001", "content": "not yours"})", false, ""},
      {R"({"msgType": 1, "touid": ")" + std::string(kUid) + R"(", "content": "yours"})", true, "yours"},
      {R"({"msgType": 3, "touid": "7001"})", false, ""},
      {R"({"msgType": 0, "touid": "7001", "content": "to all"})", true, "to all"},
      {R"({"msgType": 2, "fromuid": "7001", "msgTextType": 5})", true,
       LangUtil::fill(LangUtil::langForKey("tesk_live_super_student_enter", "demvo"), {""})},
      {R"({"msgType": 0, "msgTextType": 1, "content": "dropped"})", false, ""},
      {R"({"msgType": 0, "msgTextType": 9})", true, LangUtil::langForKey("updatedLook", "Tolvar")},
      {R"({"msgType": 7, "content": "nobody"})", false, ""},
  };
  for (const Case& c : cases) {
    const size_t before = panel_->rows().size();
    // The notice is JSON carried as the text of a chat record, so it is escaped once more when the
    // record is written.
    LiveMsgObj record(kLiveMsgSystem, c.notice, kPeer);
    post({received(kPeer, record.getJsonStr())});
    ASSERT_EQ(panel_->rows().size(), before + (c.shown ? 1 : 0)) << c.notice;
    if (c.shown) {
      EXPECT_EQ(panel_->rows().back().notice()->content, c.content) << c.notice;
    }
  }
  // A silenced user is announced to all, once the profile is there.
  const size_t before = panel_->rows().size();
  // Type 1 with touid "9" would be hidden from this user, but text type 3 shows it anyway. User
  // 7001 is not among the cached ones, so the row comes later and has to be waited for.
  post({received(kOwner, LiveMsgObj(kLiveMsgSystem, R"({"msgType": 1, "touid": "9", "fromuid": "7001",
                                                          "msgTextType": 3})", kOwner).getJsonStr())});
  ASSERT_TRUE(PumpUntil([&] { return panel_->rows().size() == before + 1; }));
  EXPECT_EQ(panel_->rows().back().notice()->content, LangUtil::langForKey("silenced", "Tolvar"));
}

TEST_F(LiveChatTest, GiftsGoToTheRowOfTheirSenderElseTheLessBusyRow) {
  signInOrFail();
  open(2);
  // The number is written as 3 and the id as 7 in the JSON, yet both are read back as text from
  // the banner below.
  auto gift = [&](const std::string& sender) {
    post({received(sender, LiveMsgObj(kLiveMsgGift, R"({"gift_id": 7, "gift_numbber": 3})", sender).getJsonStr())});
  };
  LiveGiftView& first = panel_->giftView(0);
  LiveGiftView& second = panel_->giftView(1);
  // Both idle and even: the second row, whose tick takes the gift.
  gift(kPeer);
  // With 0 and 0 waiting the tie goes to the second row. The gift waits there until a tick moves
  // it into view, which brings the count back to 0.
  EXPECT_EQ(second.getTaskCount(), 1);
  EXPECT_EQ(second.getCurShowUid(), std::nullopt);
  clock_->advanceSeconds(LiveGiftView::kTickSeconds);
  EXPECT_EQ(second.getCurShowUid(), std::optional<std::string>(kPeer));
  EXPECT_EQ((*second.showingDic())["gid"].asString(), "7");
  EXPECT_EQ((*second.showingDic())["num"].asString(), "3");
  EXPECT_EQ(second.getTaskCount(), 0);
  // The same sender again: the row showing it.
  gift(kPeer);
  // The second row shows this sender, so it gets the gift although the first row is idle.
  EXPECT_EQ(second.getTaskCount(), 1);
  // Another sender: the row with fewer waiting tasks.
  gift(kOwner);
  // The first row has 0 waiting against 1, so it is chosen.
  EXPECT_EQ(first.getTaskCount(), 1);
  // A third sender with the rows even (1 and 1): the second.
  gift(kUid);
  EXPECT_EQ(second.getTaskCount(), 2);
  EXPECT_EQ(first.getTaskCount(), 1);
  // A tick later the first row shows its sender, who keeps it.
  clock_->advanceSeconds(LiveGiftView::kTickSeconds);
  EXPECT_EQ(first.getCurShowUid(), std::optional<std::string>(kOwner));
  gift(kOwner);
  // The counts are 0 and 1 here, and the gift goes to the row that shows its sender, making 1 and
  // 1.
  EXPECT_EQ(first.getTaskCount(), 1);
  EXPECT_EQ(second.getTaskCount(), 1);
  // Each gift also reads as a line: the sender's name, then the gift text.
  ASSERT_EQ(panel_->rows().size(), 5u);
  const LiveSystemMsgModel* line = panel_->rows()[0].notice();
  EXPECT_EQ(line->msgType, 2);
  EXPECT_EQ(line->fromuid, kPeer);
  // The name's place in the text is filled with nothing, because the row draws the name from
  // fromuid.
  EXPECT_EQ(line->content, LangUtil::fill(LangUtil::langForKey("tesk_live_gift_hand", "demvo"), {""}));
}

// ---- Sending ----

TEST_F(LiveChatTest, TheTeachersTextIsATeacherMessageWhileItsToggleIsOnAndASavedNote) {
  signInOrFail();
  open(1);
  EXPECT_TRUE(panel_->teacherButton().isSelected());
  EXPECT_FALSE(panel_->teacherButton().isHidden());
  EXPECT_TRUE(panel_->barrageButton().isHidden());
  // The answer has to be in place before the send, since the note is saved as part of it.
  answer("account/courseware/add", 0, Json::Value());
  sendAndSettle([&] { panel_->sendMsg("look at page 3"); });
  ASSERT_TRUE(PumpUntil([&] { return !requestsTo("account/courseware/add").empty(); }));
  const auto note = requestsTo("account/courseware/add").back();
  // The id and the title come from the tmp_id and title that open() gave the panel.
  EXPECT_EQ(note.field("record_id").value_or(""), "300001");
  EXPECT_EQ(note.field("record_type").value_or(""), "1");
  EXPECT_EQ(note.field("content_type").value_or(""), "2");
  const Json::Value content = plat::json::parse(note.field("content").value_or("")).value_or(Json::Value());
  EXPECT_EQ(content["text"].asString(), "look at page 3");
  EXPECT_EQ(content["title"].asString(), "Small talk that works");
  EXPECT_EQ(recordedTypes(), (std::vector<int64_t>{8}));
  // The teacher list fills when the sent message comes back, so this is waited for and not read at
  // once.
  ASSERT_TRUE(PumpUntil([&] { return panel_->translationView().getdatalist().size() == 1; }));

  panel_->teacherButton().sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  EXPECT_FALSE(panel_->teacherButton().isSelected());
  sendAndSettle([&] { panel_->sendMsg("a plain line"); });
  // With the toggle off the same call sends type 1. It shows as a chat row, and the number of
  // saved notes stays at 1.
  EXPECT_EQ(recordedTypes(), (std::vector<int64_t>{8, 1}));
  ASSERT_TRUE(PumpUntil([&] { return panel_->rows().size() == 1; }));
  EXPECT_EQ(panel_->rows()[0].chat()->sender, std::optional<std::string>(kUid));
  EXPECT_EQ(requestsTo("account/courseware/add").size(), 1u);

  // Only spaces: refused with a toast; nothing at all: nothing.
  panel_->sendMsg(" \n ");
  ASSERT_NE(plat::ui::Toast::current(), nullptr);
  EXPECT_EQ(plat::ui::Toast::current()->text(), LangUtil::langForKey("no_send_null", "Tolvar"));
  // The toast of the previous call may still be up, so the unchanged number of records, and not a
  // missing toast, shows that nothing was sent.
  panel_->sendMsg("");
  Settle();
  EXPECT_EQ(recordedTypes().size(), 2u);
}

TEST_F(LiveChatTest, AFadeInOrABarrageDueAfterItsRoomClosedTouchesNothing) {
  signInOrFail();
  open(2);
  panel_->show();
  post({received(kPeer, R"({"type": 2, "text": "late"})")});
  // The room closes before either delay ends; the panel outlives it.
  std::weak_ptr<plat::ui::View> closed = room_;
  room_->removeFromSuperview();
  room_.reset();
  ASSERT_TRUE(closed.expired());
  // Moves past the delays of both the fade-in and the barrage, and drainDelays() then runs what
  // fell due. With the room released, neither may reach for it.
  Advance(1);
  drainDelays();
  EXPECT_EQ(panel_->superview(), nullptr);
  EXPECT_DOUBLE_EQ(panel_->alpha(), 0) << "no fade-in into a closed room";
  for (const auto& v : window_->subviews()) {
    // The window still exists, so it is the one place left where a barrage could have been added.
    EXPECT_EQ(std::dynamic_pointer_cast<LiveBarrageView>(v), nullptr) << "no barrage flies anywhere";
  }
}

TEST_F(LiveChatTest, ABarrageIsSentOnlyOnceItsChargeIsAccepted) {
  wallClockPastStoredAnswers();
  signInOrFail();
  open(2);
  panel_->barrageButton().sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  ASSERT_TRUE(panel_->barrageButton().isSelected());
  answer("multilive/record/sendBarrage", 306, Json::Value(), "short");
  // sendAndSettle() cannot be used for the refused charge, since it waits for a message that must
  // not come. The count is compared by hand instead.
  const size_t sends = server.sentMessages().size();
  panel_->sendMsg("paid words");
  // The toast is the sign that the refusal has been handled. The Settle() below gives a message
  // sent by mistake the time to arrive.
  ASSERT_TRUE(PumpUntil([&] { return plat::ui::Toast::current() != nullptr; }));
  EXPECT_EQ(plat::ui::Toast::current()->text(), LangUtil::langForKey("tesk_tip_not_money", "demvo"));
  Settle();
  EXPECT_EQ(server.sentMessages().size(), sends);
  EXPECT_TRUE(recorder_.records.empty());

  answer("multilive/record/sendBarrage", 0, Json::Value());
  sendAndSettle([&] { panel_->sendMsg("paid words"); });
  // One record for two tries: the refused barrage must not be recorded either.
  EXPECT_EQ(recordedTypes(), (std::vector<int64_t>{2}));
  EXPECT_EQ(requestsTo("multilive/record/sendBarrage").back().field("course_id").value_or(""), "300001");
}

TEST_F(LiveChatTest, EveryTypeButTheWhiteboardStatusIsRecorded) {
  signInOrFail();
  open(1);
  // Type 17 is sent before and between the others, so its absence from the list does not depend on
  // its place. It still goes to the access point, because sendAndSettle() waits for each of the
  // four.
  for (int64_t type : {17, 4, 17, 9}) {
    sendAndSettle([&] { panel_->sendMsg("{}", type); });
  }
  EXPECT_EQ(recordedTypes(), (std::vector<int64_t>{4, 9}));
  // The record: the type, then the sender and the text, each ended by 0.
  std::vector<uint8_t> expected = {4, 0, 0, 0};
  for (char c : std::string(kUid)) expected.push_back(static_cast<uint8_t>(c));
  expected.push_back(0);
  expected.insert(expected.end(), {'{', '}', 0});
  EXPECT_EQ(recorder_.records[0].second, expected);
  std::vector<uint8_t> bytes;
  // A missing sender and a missing text each leave just their closing 0, so the length is 4 + 1 +
  // 1 = 6. The type 258 is 2 + 1 * 256 and shows that the low byte comes first.
  EXPECT_EQ(IMMsgRecord::strToBytes(bytes, 258, std::nullopt, std::nullopt), 6u);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{2, 1, 0, 0, 0, 0}));
}

TEST_F(LiveChatTest, ASilencedSenderIsToldForChatAndHasGiftsRelayed) {
  signInOrFail();
  open(2);
  // From here on the access point refuses group messages with the silenced code, for the chat line
  // and the gift alike.
  server.setSendError("group_open_svc.group_msg_send", kIMSendSilenced, "silenced");
  sendAndSettle([&] { panel_->sendMsg("hello", kLiveMsgChat); });
  ASSERT_TRUE(PumpUntil([] { return plat::ui::Toast::current() != nullptr; }));
  EXPECT_EQ(plat::ui::Toast::current()->text(), LangUtil::langForKey("youSilenced", "Tolvar"));
  // A chat line ends with the toast; it must not be passed on through the application server.
  EXPECT_TRUE(requestsTo("im/group/send").empty());

  answer("im/group/send", 0, Json::Value());
  bool relayed = false;
  const std::string gift = R"({"gift_id":"7","gift_numbber":1})";
  // For a gift the refusal leads to a second request, to the application server, and the callback
  // runs after that one. Waiting for the flag covers both steps.
  sendAndSettle([&] { panel_->sendMsg(gift, kLiveMsgGift, [&] { relayed = true; }); });
  ASSERT_TRUE(PumpUntil([&] { return relayed; }));
  const auto post = requestsTo("im/group/send").back();
  EXPECT_EQ(post.field("im_room_id").value_or(""), kGroup);
  // The relay carries the whole record with type and sender, not just the gift's own JSON.
  EXPECT_EQ(post.field("content").value_or(""), LiveMsgObj(kLiveMsgGift, gift, std::string(kUid)).getJsonStr());
  EXPECT_TRUE(panel_->rows().empty()) << "the relayed message comes back from the group";
}

TEST_F(LiveChatTest, APastedTextIsCutAtTheLimitKeepingCharactersWhole) {
  open(2);
  struct Case {
    std::string text;
    size_t units;
  };
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  // The limit is 2000 UTF-16 units. In the second case unit 2000 is the first half of the emoji,
  // so the cut moves behind the pair and 1999 + 2 = 2001 units stay. Exactly 2000 is left as it
  // is.
  const std::vector<Case> cases = {{std::string(2500, 'a'), 2000},
                                   {std::string(1999, 'a') + emoji + "tail", 2001},
                                   {std::string(2000, 'b'), 2000},
                                   {"short", 5}};
  for (const Case& c : cases) {
    panel_->textField().setText(c.text);
    // The handler for edits is called by hand after the text is set; it is what shortens the
    // field.
    panel_->textDidChange();
    EXPECT_EQ(plat::text::utf16Length(panel_->textField().text()), c.units);
  }
  EXPECT_EQ(LiveCommonChatView::stringByReplacingWithSwearword("bad", "so bad, bad"), "so ***, ***");
  // An empty word matches nothing, so the text comes back unchanged.
  EXPECT_EQ(LiveCommonChatView::stringByReplacingWithSwearword("", "left alone"), "left alone");
}

TEST_F(LiveChatTest, AKeyboardHideDuringTheShowIsPlayedWhenItEnds) {
  open(2);
  DeviceMgr::sharedInstance().setIsAppOnForeground(true);
  const double start = panel_->frame().y();
  panel_->keyboardWillShow(216);
  // The upward move is still running here, as no time has passed since the call.
  EXPECT_EQ(panel_->keyboardState(), LiveChatKeyboard::kMovingUp);
  panel_->keyboardWillHide(216);
  // The state changes at once, while the move down is played after the one under way. The panel
  // must end exactly where it began and not 216 points off.
  EXPECT_EQ(panel_->keyboardState(), LiveChatKeyboard::kMovingDown);
  Advance(1);
  EXPECT_EQ(panel_->keyboardState(), LiveChatKeyboard::kDown);
  EXPECT_DOUBLE_EQ(panel_->frame().y(), start);
  // Up and down in turn; a hide while down only clears the height.
  panel_->keyboardWillShow(216);
  Advance(1);
  EXPECT_EQ(panel_->keyboardState(), LiveChatKeyboard::kUp);
  EXPECT_DOUBLE_EQ(panel_->frame().y(), start - 216);
  panel_->keyboardWillHide(216);
  Advance(1);
  EXPECT_EQ(panel_->keyboardState(), LiveChatKeyboard::kDown);
  EXPECT_DOUBLE_EQ(panel_->frame().y(), start);
  // The panel is down already, so this call must not start another move.
  panel_->keyboardWillHide(216);
  EXPECT_EQ(panel_->keyboardState(), LiveChatKeyboard::kDown);
}

TEST_F(LiveChatTest, TouchesOnEmptyAreasPassThrough) {
  open(2);
  // Frames have to be laid out before points are tested against them.
  window_->layoutIfNeeded();
  // The panel's empty area and the container's: nothing there takes it.
  EXPECT_EQ(panel_->hitTest({panel_->bounds().width() - 5, 5}), nullptr);
  auto box = std::make_shared<LiveViewBox>(plat::ui::Rect(0, 0, 100, 100));
  auto inner = std::make_shared<plat::ui::View>(plat::ui::Rect(10, 10, 20, 20));
  box->addSubview(inner);
  // The point lies inside the box but outside its child, and the box does not answer for itself.
  // The point (15, 15) falls in the child, which covers 10 to 30 both ways, and is taken by it.
  EXPECT_EQ(box->hitTest({50, 50}), nullptr);
  EXPECT_EQ(box->hitTest({15, 15}), inner.get());
  // The toggle still takes its touch.
  const plat::ui::Rect toggle = panel_->barrageButton().frame();
  EXPECT_EQ(panel_->hitTest({toggle.x() + 2, toggle.y() + 2}), &panel_->barrageButton());
}

// ---- The viewer's room, fed through the group ----

class WatchRoomThroughGroupTest : public LiveChatTest {
 protected:
  // The player kit is replaced by a local one that does nothing by itself, so a test decides with
  // report() when the stream is playing.
  void SetUp() override {
    LiveChatTest::SetUp();
    kit_ = std::make_shared<plat::net::LocalStreamPlayerKit>();
    kit_->setAutomatic(false);
    plat::net::StreamPlayerKit::setShared(kit_);
  }
  void TearDown() override {
    // The screen is null if the test stopped before openPlaying() made it. It is cleared first and
    // given a second for its delayed work, and only then released together with the navigation.
    if (room_screen_) room_screen_->clearPage();
    Advance(1);
    room_screen_.reset();
    nav_.reset();
    DeviceMgr::sharedInstance().setIsBusy(false);
    plat::net::StreamPlayerKit::setShared(nullptr);
    LiveChatTest::TearDown();
  }
  // The order matters: the clock makes delayed calls due, the queue hands them to the loop, and
  // Settle() runs them there.
  void passMillis(int64_t ms) {
    clock_->advance(plat::millis(ms));
    plat::WorkQueue::global().drain();
    Settle();
  }
  // The viewer's room of the course whose chat room is the group, its
  // stream playing.
  void openPlaying() {
    Json::Value dic(Json::objectValue);
    dic["course_id"] = "300001";
    dic["course_title"] = "Small talk that works";
    dic["teacher_uid"] = 200001;
    dic["live_status"] = 1;
    dic["im_room_id"] = kGroup;
    dic["had_superstudent_qualify"] = 1;
    dic["live_url"] = testnet::LiveCourseService::encipherAddress("rtmp://live.local/live/300001");
    // The same dictionary is the server's answer and the source of the model, so a refresh of the
    // course cannot change what the screen started with.
    answer("v2/multilive/course/getInfo", 0, dic);
    room_screen_ = WatchLiveViewController::initWithLiveModel(LiveModel::modelWithDictionary(dic));
    room_screen_->play(room_screen_->liveModel()->live_url);
    nav_ = plat::ui::NavigationController::withRootViewController(std::make_shared<BaseViewController>());
    window_->setRootViewController(nav_);
    nav_->pushViewController(room_screen_, false);
    // The player is created after a delay, so asking for it earlier would find none.
    passMillis(200);
    ASSERT_TRUE(kit_->lastPlayer());
    kit_->lastPlayer()->report(plat::net::kStreamEventPlaying);
    // The list of super students appears a moment after the stream reports that it plays, and the
    // test needs it to be there.
    passMillis(150);
    ASSERT_TRUE(room_screen_->superList());
  }

  std::shared_ptr<plat::net::LocalStreamPlayerKit> kit_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
  std::shared_ptr<WatchLiveViewController> room_screen_;
};

TEST_F(WatchRoomThroughGroupTest, ABecameSuperStudentLineWithoutSenderAddsItsImSenderToTheStrip) {
  // The group and the listener have to exist before the sign-in, so these three calls cannot
  // change places.
  groupOfTheRoom();
  signInOrFail();
  openPlaying();
  // Returns a copy, so each call shows the list as it is at that moment.
  const auto strip = [&] { return *room_screen_->superList()->dataList(); };
  ASSERT_TRUE(strip().empty());
  // The line names no sender, then an empty one: each time the member who
  // sent the message is the one who became a super student.
  for (const char* record : {R"({"type":14,"text":"{\"msgType\":2,\"msgTextType\":6}"})",
                             R"({"type":14,"text":"{\"msgType\":2,\"msgTextType\":6}","sender":""})"}) {
    // Clears what the previous record added. Without it the second round would start with the peer
    // listed and prove nothing.
    room_screen_->superList()->removeUser(kPeer);
    ASSERT_TRUE(strip().empty());
    ASSERT_TRUE(server.deliverGroupText(kPeer, kGroup, record));
    ASSERT_TRUE(PumpUntil([&] {
      // Settling inside the condition lets the message travel from the access point to the screen
      // between two looks at the list.
      Settle();
      return !strip().empty();
    })) << record;
    EXPECT_EQ(strip(), std::vector<std::string>{kPeer}) << record;
  }
}

}  // namespace livechattest

namespace livechattest {

// Counts the pixels of the rectangle (window points) whose colour is
// within a small distance of `rgb`.
int countNear(const plat::ui::Image& image, const plat::ui::Rect& area, int r, int g, int b, int tolerance = 24) {
  // Steps through the area one point at a time and leaves out its right and bottom edges, so a 4
  // by 4 area gives at most 16. Points are used as pixel positions, which holds just for an image
  // taken at scale 1. Each of the three channels has to be within the tolerance.
  int n = 0;
  for (double y = area.minY(); y < area.maxY(); ++y) {
    for (double x = area.minX(); x < area.maxX(); ++x) {
      const plat::ui::Color c = image.pixelAt(static_cast<int>(x), static_cast<int>(y));
      // Adding 0.5 before the cast rounds to the nearest value: a channel of 0.5 gives 127.5,
      // which becomes 128.
      const int dr = static_cast<int>(c.red * 255 + 0.5) - r;
      const int dg = static_cast<int>(c.green * 255 + 0.5) - g;
      const int db = static_cast<int>(c.blue * 255 + 0.5) - b;
      n += std::abs(dr) <= tolerance && std::abs(dg) <= tolerance && std::abs(db) <= tolerance;
    }
  }
  return n;
}

TEST_F(LiveChatTest, PictureOfAViewersPanelFedThroughTheGroup) {
  groupOfTheRoom();
  signInOrFail();
  open(2);
  panel_->show();
  Advance(1);
  // The panel slides in and comes to rest at x = 12, so the picture is not taken before that.
  ASSERT_TRUE(PumpUntil([&] { return panel_->frame().x() == 12; }));
  EXPECT_DOUBLE_EQ(panel_->alpha(), 1);

  // Three lines (one naming the teacher as its sender), a notice and a
  // gift, delivered by the access point to the room's group from the other
  // member and received through the kit.
  const std::vector<std::string> records = {
      R"({"type":1,"text":"Good evening everyone","sender":"200001"})",
      R"({"type":1,"text":"Can you hear me well?"})",
      R"({"type":1,"text":"Today we practise small talk at work"})",
      R"({"type":14,"text":"{\"msgType\":0,\"content\":\"Class begins in five minutes\"}"})",
      R"({"type":10,"text":"{\"gift_id\":\"3\",\"gift_numbber\":1}"})",
  };
  // The records go out one at a time, each after the row of the one before it has appeared, so the
  // indexes checked below are certain.
  for (const std::string& record : records) {
    const size_t before = panel_->rows().size();
    ASSERT_TRUE(server.deliverGroupText(kPeer, kGroup, record));
    ASSERT_TRUE(PumpUntil([&] {
      Settle();
      return panel_->rows().size() > before;
    })) << record;
  }
  ASSERT_EQ(panel_->rows().size(), 5u);
  EXPECT_EQ(panel_->rows()[0].chat()->sender, std::optional<std::string>(kOwner));
  EXPECT_EQ(panel_->rows()[1].chat()->sender, std::optional<std::string>(kPeer));
  EXPECT_EQ(panel_->rows()[3].msg_type, kLiveRowSystem);
  // The gift line is a notice row too; the rows carry no type of their own for gifts.
  EXPECT_EQ(panel_->rows()[4].msg_type, kLiveRowSystem);
  // A tick of its banner later the gift is on show.
  Advance(1);
  const std::optional<std::string> giver(kPeer);
  // Which of the two rows shows the gift depends on how busy they are, so either one will do.
  EXPECT_TRUE(panel_->giftView(0).getCurShowUid() == giver || panel_->giftView(1).getCurShowUid() == giver);
  window_->layoutIfNeeded();
  panel_->tableView().layoutIfNeeded();

  // Scale 1 makes one point one pixel, as countNear() expects.
  auto image = plat::ui::snapshotImage(*window_, 1);
  ASSERT_TRUE(image);
  // The picture is written to disk just when this variable names a folder; the checks work on the
  // image in memory.
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    plat::ui::writeSnapshot(*window_, std::string(dir) + "/live_chat_panel.png", 1);
  }
  // Each visible row: its bubble darker than the room, the name in 96AEB3,
  // chat text in white, notice and gift text in E37A38.
  int names = 0, white = 0, notices = 0;
  for (const auto& cell : panel_->tableView().visibleCells()) {
    auto line = std::dynamic_pointer_cast<LiveCommonChatCell>(cell);
    ASSERT_NE(line, nullptr);
    const plat::ui::Rect bubble = line->bubble().convertRectToView(line->bubble().bounds(), window_.get());
    // The room is (30, 60, 90); black at 0.5 over it is (15, 30, 45).
    EXPECT_GT(countNear(*image, bubble, 15, 30, 45, 6), static_cast<int>(bubble.width() * bubble.height() / 3));
    // The default tolerance of 24 also takes in pixels at the edges of letters, where the colour
    // is partly mixed with the bubble.
    names += countNear(*image, bubble, 0x96, 0xAE, 0xB3);
    white += countNear(*image, bubble, 255, 255, 255);
    notices += countNear(*image, bubble, 0xE3, 0x7A, 0x38);
  }
  EXPECT_GT(names, 20) << "user names in 96AEB3";
  EXPECT_GT(white, 20) << "chat text in white";
  EXPECT_GT(notices, 20) << "notice and gift text in E37A38";
  // Beside the bubbles the room shows through the panel.
  const plat::ui::Rect list = panel_->tableView().convertRectToView(panel_->tableView().bounds(), window_.get());
  // 4 by 4 points are 16 pixels, and each has to match the room's colour almost exactly. The strip
  // starts 2 points to the right of the list, where no bubble reaches.
  EXPECT_EQ(countNear(*image, plat::ui::Rect(list.maxX() + 2, list.minY(), 4, 4), 30, 60, 90, 2), 16);
}

}  // namespace livechattest
