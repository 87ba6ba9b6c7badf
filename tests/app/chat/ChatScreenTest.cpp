// The chat screen with the IM kit signed in against the loopback access
// point: history pages read from the kit's store, typed texts sent through
// the send wrapper, resends, deletions, received messages, and pictures
// written and sent.
#include <gtest/gtest.h>

#include "app/chat/BQChatModel.h"
#include "app/chat/BQChatRowModels.h"
#include "app/chat/BQChatViewController.h"
#include "app/chat/BQGroupInfoModel.h"
#include "app/chat/BQImTextTypeModel.h"
#include "app/chat/BQChatSystemCell.h"
#include "app/chat/BQMoreView.h"
#include "app/course/BecomeSuperStudent.h"
#include "app/course/SuperStudentMgr.h"
#include "app/live/LiveUtil.h"
#include "app/ui/UIImageUtils.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"
#include "testnet/bdhserver/BdhServer.h"
#include "tests/app/chat/ChatScreenTestSupport.h"
#include "tests/app/ui/ViewKitTestSupport.h"

namespace chatscreentest {

using chattest::PostedNames;

// Drives a chat screen by direct calls and posted notifications, then checks its rows, the
// loopback server's records and the notices it sends to the rest of the application. Separators
// are rows of their own, so expected counts include them: 25 texts stored 61 s apart give a first
// page of 20 texts and 20 separators, 40 rows. Calls such as sendText() change the rows before
// they return, while sends, history pages and group requests finish on the main loop and are
// waited for with PumpUntil(). Stored messages and server answers must be in place before the step
// that reads them.
TEST_F(ChatScreenTest, AFirstPageOfTwentyMessagesApartGivesFortyRowsAndShowsTheBottom) {
  openTwentyFiveApart();
  EXPECT_EQ(screen_->dataArray().size(), 40u);
  EXPECT_EQ(countOf(true), 20u);
  auto table = screen_->table();
  const double bottom = table->contentSize().height - table->bounds().height();
  // Were the content shorter than the table, this offset would not be positive and the comparison
  // that follows would prove nothing about scrolling.
  ASSERT_GT(bottom, 0);
  EXPECT_DOUBLE_EQ(table->contentOffset().y, bottom);
  // The newest stored message is the last row.
  auto last = std::dynamic_pointer_cast<BQChatTextModel>(screen_->dataArray().back());
  ASSERT_TRUE(last);
  EXPECT_EQ(last->msgText, "old 24");
}

// Three texts are less than a page of twenty, so the first page already holds the whole history.
// The later refresh must still finish, and must leave the row count alone, separators included.
TEST_F(ChatScreenTest, AShortHistoryEndsAtTheNextEmptyPageAndPullingDownAddsNothing) {
  signInOrFail();
  store(3, 61);
  open();
  EXPECT_EQ(countOf(false), 3u);
  const size_t rows = screen_->dataArray().size();
  screen_->refreshData();
  // The refresh ends on the main loop. Comparing counts while isRefreshing() is still true would
  // pass even if rows were yet to come.
  ASSERT_TRUE(PumpUntil([&] { return !screen_->isRefreshing(); }));
  EXPECT_EQ(screen_->dataArray().size(), rows);
}

TEST_F(ChatScreenTest, ATypedTextShowsAtOnceReachesTheAccessPointAndTellsTheRecentList) {
  signInOrFail();
  open();
  // The recorder has to exist before sendText(), or a notice posted early would be missed.
  PostedNames posts({kNotificationSendMessage});
  screen_->sendText("hello there");
  // Read with no pumping in between: the row has to be there when sendText() returns, without
  // waiting for the access point.
  auto row = std::dynamic_pointer_cast<BQChatTextModel>(screen_->dataArray().back());
  ASSERT_TRUE(row);
  EXPECT_EQ(row->msgText, "hello there");
  EXPECT_FALSE(row->inMsg);
  // The server's record and the posted notice are separate events, so the wait asks for both
  // before the status and the notice are checked.
  ASSERT_TRUE(PumpUntil([&] { return server.sentMessages().size() == 1 && !posts.posted.empty(); }));
  EXPECT_EQ(row->msg->status(), 2);
  // The notice's object is a whole BQChatModel that names the conversation by its peer, with
  // nothing unread after one's own text.
  auto model = posts.posted.back().object.as<BQChatModel>();
  ASSERT_TRUE(model);
  EXPECT_EQ(model->user, chatsignedintest::kPeer);
  EXPECT_EQ(model->type, 1);
  EXPECT_EQ(model->unreadCount, 0u);
}

TEST_F(ChatScreenTest, SpacesOnlyAreRefusedLineBreaksOnlyAreSent) {
  signInOrFail();
  open();
  // The count is compared with the one before, so a refused text may add neither a row of its own
  // nor a separator.
  const size_t before = screen_->dataArray().size();
  screen_->sendText("   ");
  EXPECT_EQ(screen_->dataArray().size(), before);
  auto toast = plat::ui::Toast::current();
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->text(), LangUtil::langForKey("no_send_null", "Tolvar"));
  screen_->sendText("\n\n");
  ASSERT_TRUE(PumpUntil([&] { return server.sentMessages().size() == 1; }));
}

TEST_F(ChatScreenTest, DeletingTheOnlyMessageUnderASeparatorTakesTheSeparatorToo) {
  signInOrFail();
  open();
  screen_->sendText("one");
  screen_->sendText("two");
  // Both texts reach the server before a row is deleted, so the deletions act on messages already
  // sent.
  ASSERT_TRUE(PumpUntil([&] { return server.sentMessages().size() == 2; }));
  // separator, one, two
  ASSERT_EQ(screen_->dataArray().size(), 3u);
  // Row 2 is "two", and the separator stays because "one" is still under it. Row 1 is then the
  // last message, and its removal takes row 0 as well: the count goes from 3 to 2 to 0.
  screen_->OnDeleteCellAt(plat::ui::IndexPath::forRow(2, 0));
  ASSERT_EQ(screen_->dataArray().size(), 2u);
  screen_->OnDeleteCellAt(plat::ui::IndexPath::forRow(1, 0));
  EXPECT_TRUE(screen_->dataArray().empty());
}

TEST_F(ChatScreenTest, AResentTextIsAppendedWithASeparatorAfterAMinuteAndTheOldRowGoes) {
  signInOrFail();
  open();
  screen_->sendText("first");
  ASSERT_TRUE(PumpUntil([&] { return server.sentMessages().size() == 1; }));
  // The clock moves just past the minute, so the resent text needs a separator of its own.
  clock_->advanceSeconds(61);
  // Row 1 is the text and row 0 its separator. A new separator and a new text are appended and the
  // old pair goes, which leaves two rows; an old separator left behind would make three.
  screen_->OnAgainCellAt(plat::ui::IndexPath::forRow(1, 0));
  ASSERT_EQ(screen_->dataArray().size(), 2u);
  EXPECT_TRUE(std::dynamic_pointer_cast<BQChatTimeModel>(screen_->dataArray()[0]));
  auto row = std::dynamic_pointer_cast<BQChatTextModel>(screen_->dataArray()[1]);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->msgText, "first");
  // Two is the first send plus the resend, which shows that the text went out again and its row
  // was not just moved.
  ASSERT_TRUE(PumpUntil([&] { return server.sentMessages().size() == 2; }));
}

TEST_F(ChatScreenTest, OnlyThisConversationsMessagesAreAppendedAndMarkedRead) {
  signInOrFail();
  open();
  PostedNames posts({kNotificationCleanUnRead});
  auto other = std::make_shared<ZELMessage>();
  auto elem = std::make_shared<ZELTextElem>();
  elem->text = "elsewhere";
  other->addElem(elem);
  // The last argument stores the message as unread, here in a conversation other than the open
  // one.
  ASSERT_EQ(ZELManager::sharedInstance().getConversation(1, std::string("7002"))->saveMessage(other, std::string("7002"), false), 0);
  auto mine = std::make_shared<ZELMessage>();
  auto elem2 = std::make_shared<ZELTextElem>();
  elem2->text = "here";
  mine->addElem(elem2);
  // This one is unread too; otherwise the unread count awaited at the end would be 0 from the
  // start and show nothing.
  ASSERT_EQ(peerChat()->saveMessage(mine, std::string(chatsignedintest::kPeer), false), 0);
  Settle();
  // The foreign message is posted first, while the list and the recorder are still empty. Any row
  // or notice it caused would show at once, and the single notice counted later must then belong
  // to the second message.
  plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationChatMessage, other);
  EXPECT_TRUE(screen_->dataArray().empty());
  EXPECT_TRUE(posts.posted.empty());
  plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationChatMessage, mine);
  ASSERT_FALSE(screen_->dataArray().empty());
  auto row = std::dynamic_pointer_cast<BQChatTextModel>(screen_->dataArray().back());
  ASSERT_TRUE(row);
  EXPECT_EQ(row->msgText, "here");
  ASSERT_EQ(posts.posted.size(), 1u);
  // This notice carries the peer's uid as a plain string, unlike kNotificationSendMessage from
  // this screen, which carries a BQChatModel.
  EXPECT_EQ(*posts.posted[0].object.as<std::string>(), chatsignedintest::kPeer);
  // Marking the conversation as read may end later than the row and the notice, so the count is
  // waited for.
  ASSERT_TRUE(PumpUntil([&] { return peerChat()->getUnReadMessageNum() == 0; }));
}

TEST_F(ChatScreenTest, APictureIsWrittenAsJpegUnderTheSecondsNameAndShownAtOnce) {
  signInOrFail();
  open();
  // Asked for before the picture is handed over: the name comes from the current second, so the
  // first picture goes to this same path. Searching with rfind() from position 0 gives 0 just when
  // the path starts with the prefix.
  const std::string path = BQChatViewController::uploadFilePath();
  EXPECT_EQ(path.rfind(plat::AppPaths::documents() + "/uploadFile", 0), 0u);
  auto picture = UIImageUtils::imageWithColor(plat::ui::Color::fromBytes(10, 200, 10), plat::ui::Size{1600, 400});
  screen_->getImage(picture, std::string());
  auto row = std::dynamic_pointer_cast<BQChatImageModel>(screen_->dataArray().back());
  ASSERT_TRUE(row);
  EXPECT_EQ(row->path, path);
  // Its full-quality JPEG is far under 400 KB: the size stays.
  EXPECT_EQ(row->picWidth, 1600);
  EXPECT_EQ(row->picHeight, 400);
  const auto bytes = plat::FileManager::contentsOfFile(path);
  ASSERT_TRUE(bytes);
  ASSERT_GT(bytes->size(), 3u);
  // A JPEG file begins with the bytes FF D8. The cast matters: where char is signed, the first
  // byte would read as -1 and not equal 0xFF.
  EXPECT_EQ(static_cast<unsigned char>((*bytes)[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>((*bytes)[1]), 0xD8);
  // A second picture in the same second gets a file of its own.
  screen_->getImage(picture, std::string());
  auto second = std::dynamic_pointer_cast<BQChatImageModel>(screen_->dataArray().back());
  ASSERT_TRUE(second);
  EXPECT_NE(second->path, row->path);
  // The first file must survive the second picture, because its row still points at that path and
  // a resend uses it.
  EXPECT_TRUE(plat::FileManager::fileExists(row->path));
}

TEST_F(ChatScreenTest, OlderPagesKeepTheRowsInViewTwentyPointsDown) {
  openTwentyFiveApart();
  ASSERT_EQ(screen_->dataArray().size(), 40u);
  auto table = screen_->table();
  // The chat opens scrolled to the bottom. Offset 0 puts the oldest loaded row at the top, which
  // is the place the older page must not disturb.
  table->setContentOffset(plat::ui::Point{0, 0}, false);
  screen_->refreshData();
  ASSERT_TRUE(PumpUntil([&] { return !screen_->isRefreshing(); }));
  // The first page took 20 of the 25 texts. The other five come with five separators, so 40 rows
  // become 50.
  ASSERT_EQ(screen_->dataArray().size(), 50u);
  // The ten older rows now sit above what was at the top.
  double added = 0;
  // The older rows take indexes 0 to 9, so their summed heights are how far the former top row has
  // moved down.
  for (int i = 0; i < 10; ++i) added += screen_->tableViewHeightForRowAtIndexPath(plat::ui::IndexPath::forRow(i, 0));
  ASSERT_GT(added, 20);
  // If the ten rows were 400 points high the offset would be 380: the former top row then stands
  // 20 points below the table's top edge, and a strip of the older rows shows above it.
  EXPECT_DOUBLE_EQ(table->contentOffset().y, added - 20);
  // Row 0 is the separator above the oldest text, hence index 1.
  auto oldest = std::dynamic_pointer_cast<BQChatTextModel>(screen_->dataArray()[1]);
  ASSERT_TRUE(oldest);
  EXPECT_EQ(oldest->msgText, "old 0");
}

TEST_F(ChatScreenTest, ResendingVoiceAndPictureRowsSendsTheSameContentAgain) {
  signInOrFail();
  open();
  screen_->sendAudioData(std::string("clip-bytes"), 3);
  auto picture = UIImageUtils::imageWithColor(plat::ui::Color::fromBytes(200, 10, 10), plat::ui::Size{300, 200});
  screen_->getImage(picture, std::string());
  // separator, voice, picture
  ASSERT_EQ(screen_->dataArray().size(), 3u);
  auto voice = std::dynamic_pointer_cast<BQChatSoundModel>(screen_->dataArray()[1]);
  auto image = std::dynamic_pointer_cast<BQChatImageModel>(screen_->dataArray()[2]);
  ASSERT_TRUE(voice && image);
  // The voice row is taken out, the picture slides from index 2 to 1, and a new voice row is
  // appended at 2. The test clock has not been moved, so no separator joins them and the count
  // stays 3.
  screen_->OnAgainCellAt(plat::ui::IndexPath::forRow(1, 0));
  ASSERT_EQ(screen_->dataArray().size(), 3u);
  EXPECT_EQ(screen_->dataArray()[1], image);
  auto voiceAgain = std::dynamic_pointer_cast<BQChatSoundModel>(screen_->dataArray()[2]);
  ASSERT_TRUE(voiceAgain);
  // Shared pointers compare by identity: a resend must build a new row, and a new message for it,
  // while the bytes and the length are carried over.
  EXPECT_NE(voiceAgain, voice);
  EXPECT_EQ(voiceAgain->data, "clip-bytes");
  EXPECT_EQ(voiceAgain->second, 3);
  EXPECT_NE(voiceAgain->msg, voice->msg);
  // The same index now names the picture, which moved up when the voice row was resent.
  screen_->OnAgainCellAt(plat::ui::IndexPath::forRow(1, 0));
  ASSERT_EQ(screen_->dataArray().size(), 3u);
  EXPECT_EQ(screen_->dataArray()[1], voiceAgain);
  auto imageAgain = std::dynamic_pointer_cast<BQChatImageModel>(screen_->dataArray()[2]);
  ASSERT_TRUE(imageAgain);
  EXPECT_NE(imageAgain, image);
  EXPECT_EQ(imageAgain->path, image->path);
  EXPECT_EQ(imageAgain->picWidth, 300);
  EXPECT_EQ(imageAgain->picHeight, 200);
  auto elem = std::dynamic_pointer_cast<ZELImageElem>(imageAgain->msg->getElem(0));
  ASSERT_TRUE(elem);
  // The new message has to name the very file the old row names, so deleting that file with the
  // old row would break the resend.
  EXPECT_EQ(elem->path.value_or(""), image->path);
}

// The kit gives a message its addresses only from its own upload, so the
// stored pictures here carry their file paths: the row must end up with the
// path of the message it was sent as, not of a newer one.
TEST_F(ChatScreenTest, ASentPictureRowIsRefreshedFromItsStoredMessagePastNewerOnes) {
  signInOrFail();
  open();
  auto chat = peerChat();
  auto picture = [](const std::string& path) {
    auto msg = std::make_shared<ZELMessage>();
    auto elem = std::make_shared<ZELImageElem>();
    elem->path = path;
    msg->addElem(elem);
    return msg;
  };
  auto sent = picture("/gone/target.png");
  ASSERT_EQ(chat->saveMessage(sent, std::string(chatsignedintest::kUid), true), 0);
  // Two newer messages, each a second later and from the peer, follow the target. Taking the
  // conversation's newest message instead of looking for the id would give the wrong path.
  for (int i = 0; i < 2; ++i) {
    clock_->advanceSeconds(1);
    ASSERT_EQ(chat->saveMessage(picture("/gone/newer" + std::to_string(i) + ".png"),
                                std::string(chatsignedintest::kPeer), true),
              0);
  }
  Settle();
  auto row = std::make_shared<BQChatImageModel>();
  // The width and the direction are set to values the stored message does not have, so the checks
  // at the end can tell a refreshed row from an untouched one.
  row->picWidth = 300;
  row->inMsg = true;
  screen_->getLastMsg(nullptr, row, sent->msgId());
  // The row starts with an empty path, so a path appearing is the sign that the stored message has
  // been found and copied in.
  ASSERT_TRUE(PumpUntil([&] { return !row->path.empty(); }));
  EXPECT_EQ(row->path, "/gone/target.png");
  EXPECT_EQ(row->msg->msgId(), sent->msgId());
  EXPECT_FALSE(row->inMsg);
  EXPECT_NE(row->picWidth, 300);
}

// With the big-data server behind the access point a sent picture is
// uploaded: its file is gone and its row shows the uploaded addresses, read
// back from the stored message.
TEST_F(ChatScreenTest, AnUploadedPictureLeavesNoFileAndItsRowShowsTheAddresses) {
  testnet::BdhServer bdh;
  std::string error;
  ASSERT_TRUE(bdh.start(testnet::BdhServerOptions{}, &error)) << error;
  server.setTransferKeys(bdh.transferKeys());
  signInOrFail();
  open();
  screen_->getImage(viewkittest::noisePicture(300, 200), std::string());
  auto row = std::dynamic_pointer_cast<BQChatImageModel>(screen_->dataArray().back());
  ASSERT_TRUE(row);
  // A copy is kept because row->path is replaced by an address after the upload, and the file
  // could then no longer be looked up.
  const std::string file = row->path;
  EXPECT_TRUE(plat::FileManager::fileExists(file));
  ASSERT_TRUE(PumpUntil([&] { return row->path.rfind("http", 0) == 0; })) << row->path;
  EXPECT_FALSE(plat::FileManager::fileExists(file));
  EXPECT_EQ(row->pathBig.rfind("http", 0), 0u) << row->pathBig;
  EXPECT_FALSE(row->inMsg);
  EXPECT_EQ(bdh.storedFiles().size(), 1u);
}

TEST_F(ChatScreenTest, ALargePictureIsReducedToEightHundredWide) {
  signInOrFail();
  open();
  // Noise does not compress: its full-quality JPEG is far over 400 KB.
  screen_->getImage(viewkittest::noisePicture(1600, 1000), std::string());
  auto row = std::dynamic_pointer_cast<BQChatImageModel>(screen_->dataArray().back());
  ASSERT_TRUE(row);
  // Both sides shrink by the same factor: 1600 by 1000 is halved to 800 by 500.
  EXPECT_EQ(row->picWidth, 800);
  EXPECT_EQ(row->picHeight, 500);
  const auto bytes = plat::FileManager::contentsOfFile(row->path);
  ASSERT_TRUE(bytes);
  // The file is decoded again, as the row's own numbers would not show that the written picture
  // was reduced too.
  auto written = plat::ui::Image::imageWithData(std::vector<uint8_t>(bytes->begin(), bytes->end()));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->pixelWidth(), 800);
  EXPECT_EQ(written->pixelHeight(), 500);
}

// ---- Group chats ----

// Opened while the IM kit is still signing in (it signs in after the
// application's own sign-in), the group chat's conversation names nobody:
// once the IM sign-in is done the chat takes it again and loads the
// group's history from the access point.
TEST_F(ChatGroupScreenTest, AChatOpenedBeforeTheImSignInLoadsOnceItIsDone) {
  imGroupOfPeer();
  storeGroupHistory({"welcome 1", "welcome 2"});
  answer("superstudent/group/getLivingCourse", 0, Json::Value(Json::objectValue));
  ASSERT_FALSE(ZELManager::sharedInstance().getCurrentIdentifier());
  // Opened by hand rather than with openGroup(), whose wait also asks for isFristConeIn(); here
  // that is awaited after the sign-in.
  screen_ = std::make_shared<BQChatViewController>();
  screen_->setGid("g-1");
  screen_->setGroupInfo(group(chatsignedintest::kPeer));
  nav_ = plat::ui::NavigationController::withRootViewController(std::make_shared<plat::ui::ViewController>());
  window_->setRootViewController(nav_);
  nav_->pushViewController(screen_, false);
  screen_->view();
  // The first refresh has to end by itself although nobody is signed in, leaving an empty list and
  // a conversation with no self identifier.
  ASSERT_TRUE(PumpUntil([&] { return !screen_->isRefreshing(); }));
  ASSERT_TRUE(screen_->conversation());
  EXPECT_EQ(screen_->conversation()->getSelfIdentifier(), "");
  EXPECT_TRUE(screen_->dataArray().empty());

  signInOrFail();
  ASSERT_TRUE(PumpUntil([&] { return screen_->isFristConeIn() && !screen_->isRefreshing(); }));
  EXPECT_EQ(screen_->conversation()->getSelfIdentifier(), chatsignedintest::kUid);
  std::vector<std::string> texts;
  for (const auto& row : screen_->dataArray()) {
    // Separators and other rows fail the cast and are skipped, so the comparison covers the texts
    // and their order alone.
    if (auto text = std::dynamic_pointer_cast<BQChatTextModel>(row)) texts.push_back(text->msgText);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"welcome 1", "welcome 2"}));
}

TEST_F(ChatGroupScreenTest, TheOwnerGetsThePublishButtonAndNeverTheBanner) {
  signInOrFail();
  Json::Value living(Json::objectValue);
  // The server does have a running course, so a missing banner comes from the user being the owner
  // and not from an empty answer.
  living["course_id"] = "c-9";
  answer("superstudent/group/getLivingCourse", 0, living);
  openGroup(group(chatsignedintest::kUid));
  EXPECT_EQ(screen_->title(), "Readers(12)");
  screen_->chatTool()->moreView()->showLive();
  EXPECT_EQ(screen_->chatTool()->moreView()->btnView()->subviews().size(), 3u);
  // A request that was wrongly made gets time to go out before its absence is checked.
  Settle();
  EXPECT_FALSE(screen_->liveBtn());
  EXPECT_TRUE(requestsTo("superstudent/group/getLivingCourse").empty());
}

TEST_F(ChatGroupScreenTest, AMemberSeesNoBannerWithoutACourse) {
  signInOrFail();
  answer("superstudent/group/getLivingCourse", 0, Json::Value(Json::objectValue));
  openGroup(group("6001"));
  EXPECT_EQ(screen_->chatTool()->moreView()->btnView()->subviews().size(), 2u);
  // The request must have been made first; without this wait the missing banner could just mean
  // that the screen had not asked yet. Settle() then leaves time for the answer to be handled.
  ASSERT_TRUE(PumpUntil([&] { return !requestsTo("superstudent/group/getLivingCourse").empty(); }));
  Settle();
  EXPECT_FALSE(screen_->liveBtn());
}

TEST_F(ChatGroupScreenTest, AMemberSeesTheBannerWhileTheOwnersCourseRuns) {
  signInOrFail();
  Json::Value living(Json::objectValue);
  living["course_id"] = "c-9";
  answer("superstudent/group/getLivingCourse", 0, living);
  openGroup(group("6001"));
  ASSERT_TRUE(PumpUntil([&] { return screen_->liveBtn() != nullptr; }));
  EXPECT_EQ(screen_->course_id(), "c-9");
  auto banner = screen_->liveBtn();
  EXPECT_EQ(banner->titleForState(plat::ui::kControlStateNormal).value_or(""),
            "  " + LangUtil::langForKey("click_me_join_living", "Tolvar"));
  // It slides out from under the navigation background, which is in front
  // of the screen's views.
  const auto& views = screen_->view()->subviews();
  auto background = screen_->getNavBackgroudView();
  ASSERT_TRUE(background);
  EXPECT_EQ(views.back(), background);
  // Gives a view's place among the subviews. A banner that was not a subview would come out as
  // end(), which is not before the background, so the comparison would fail as it should.
  const auto at = [&](const std::shared_ptr<plat::ui::View>& v) { return std::find(views.begin(), views.end(), v); };
  EXPECT_LT(at(banner), at(background));
  // The slide follows the test clock, so half a second is added before the banner's resting place,
  // its top edge at viewTop(), is compared.
  clock_->advanceSeconds(0.5);
  Settle();
  EXPECT_DOUBLE_EQ(banner->frame().minY(), screen_->viewTop());
}

TEST_F(ChatGroupScreenTest, TheExpiryNoticeIsAddedOnce) {
  signInOrFail();
  answer("superstudent/group/getLivingCourse", 0, Json::Value(Json::objectValue));
  auto info = group("6001", true);
  openGroup(info);
  auto notices = [&] {
    size_t n = 0;
    for (const auto& row : screen_->dataArray()) {
      if (auto t = std::dynamic_pointer_cast<BQImTextTypeModel>(row); t && t->textType == BQImTextTypeRemainDays) ++n;
    }
    return n;
  };
  EXPECT_EQ(notices(), 1u);
  // A second record object with the same group id, expired as well: updating the group must not
  // append the notice again.
  plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationUpdateGroupInfo, group("6001", true));
  EXPECT_EQ(notices(), 1u);
}

TEST_F(ChatGroupScreenTest, AGroupRecordThatCannotBeHadToastsAndLeaves) {
  signInOrFail();
  // No group record is given to the screen in this test, so it has to ask the server, which
  // refuses.
  answer("superstudent/group/getInfo", 1, Json::Value(Json::objectValue), "no such group");
  screen_ = std::make_shared<BQChatViewController>();
  screen_->setGid("g-1");
  nav_ = plat::ui::NavigationController::withRootViewController(std::make_shared<plat::ui::ViewController>());
  window_->setRootViewController(nav_);
  nav_->pushViewController(screen_, false);
  screen_->view();
  ASSERT_TRUE(PumpUntil([&] { return plat::ui::Toast::current() != nullptr; }));
  // The toast comes while the chat is still on the stack, over the root controller. After another
  // 0.3 s on the clock it is popped and one controller remains.
  EXPECT_EQ(nav_->viewControllers().size(), 2u);
  clock_->advanceSeconds(0.3);
  ASSERT_TRUE(PumpUntil([&] { return nav_->viewControllers().size() == 1; }));
}

TEST_F(ChatGroupScreenTest, FromALiveRoomAnAvatarTapOpensNoUserPage) {
  signInOrFail();
  answer("superstudent/group/getLivingCourse", 0, Json::Value(Json::objectValue));
  openGroup(group("6001"));
  screen_->setFrom_type(kChatFromLiveRoom);
  screen_->goUserIndexWithTargetUid("6001");
  // A page that must not open gives no event to wait for, so the loop simply runs for a second.
  plat::MainLoop::main().runFor(plat::seconds(1));
  EXPECT_EQ(nav_->topViewController(), screen_);
  // The same tap from an ordinary chat does open a page, which shows that the first half passed
  // because of the live room and not because the tap did nothing.
  screen_->setFrom_type(kChatFromOrdinary);
  screen_->goUserIndexWithTargetUid("6001");
  plat::MainLoop::main().runFor(plat::seconds(1));
  EXPECT_NE(nav_->topViewController(), screen_);
}

TEST_F(ChatGroupScreenTest, ThePostedRecordOfThisGroupReplacesTheRecordAndTheTitle) {
  signInOrFail();
  answer("superstudent/group/getLivingCourse", 0, Json::Value(Json::objectValue));
  openGroup(group("6001"));
  ASSERT_EQ(screen_->title(), "Readers(12)");
  auto other = group("6001");
  other->group_id = "g-2";
  other->name = "Writers";
  // A record for "g-2" has to be ignored although the notification's name matches: the group id
  // decides.
  plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationUpdateGroupInfo, other);
  EXPECT_EQ(screen_->title(), "Readers(12)");
  EXPECT_EQ(screen_->groupInfo()->name, "Readers");
  auto renamed = group("6001");
  renamed->name = "Speakers";
  renamed->group_number_count = 13;
  plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationUpdateGroupInfo, renamed);
  // The screen holds the posted object itself, not a copy of its fields. The title is built from
  // it as name and member count, "Speakers" and 13 giving "Speakers(13)".
  EXPECT_EQ(screen_->groupInfo(), renamed);
  EXPECT_EQ(screen_->title(), "Speakers(13)");
}

TEST_F(ChatGroupScreenTest, TappingTheExpiryNoticeOpensTheOfferAndAPurchaseRefetchesTheGroup) {
  signInOrFail();
  answer("superstudent/group/getLivingCourse", 0, Json::Value(Json::objectValue));
  // The manager is a singleton that outlives a test, so an offer left by another one would satisfy
  // the wait for this one.
  SuperStudentMgr::sharedInstance().resetForTesting();
  openGroup(group("6001", true));
  int index = -1;
  for (size_t i = 0; i < screen_->dataArray().size(); ++i) {
    auto t = std::dynamic_pointer_cast<BQImTextTypeModel>(screen_->dataArray()[i]);
    if (t && t->textType == BQImTextTypeRemainDays) index = static_cast<int>(i);
  }
  ASSERT_GE(index, 0);
  // What the server will say about the group after the purchase. The opened chat already has its
  // record, so this answer shows in the title only after a refetch.
  Json::Value fresh(Json::objectValue);
  fresh["group_id"] = "g-1";
  fresh["uid"] = "6001";
  fresh["name"] = "Readers again";
  fresh["group_number_count"] = 14;
  fresh["is_expired"] = 0;
  answer("superstudent/group/getInfo", 0, fresh);
  // The cell is taken from the screen's own table method, so its tap goes through the handling the
  // screen gives its cells.
  auto cell = std::dynamic_pointer_cast<BQChatSystemCell>(
      screen_->tableViewCellForRowAtIndexPath(*screen_->table(), plat::ui::IndexPath::forRow(index, 0)));
  ASSERT_TRUE(cell);
  // The offer: the teacher, his product, and a purchase the server accepts.
  Json::Value teacher(Json::objectValue);
  teacher["uid"] = "6001";
  teacher["nickname"] = "Ms Wu";
  teacher["user_type"] = "2";
  answer("account/info/getBasic", 0, teacher);
  answer("superstudent/trade/getProductList", 0, plat::json::parse(R"([{"product_id": 3, "money_amount": 990}])").value());
  answer("superstudent/trade/buyProduct", 0, plat::json::parse(R"({"group_id": "g-1"})").value());
  PostedNames recent({kNotificationSendMessage});
  cell->headPressed();
  EXPECT_EQ(SuperStudentMgr::sharedInstance().lastTid(), "6001");
  // The tap records the teacher's uid at once, but the offer appears later on the main loop.
  ASSERT_TRUE(PumpUntil([] { return SuperStudentMgr::sharedInstance().becomeSuperStudent() != nullptr; }));
  auto offer = SuperStudentMgr::sharedInstance().becomeSuperStudent();
  EXPECT_EQ(offer->coins(), 9);
  EXPECT_EQ(screen_->title(), "Readers(12)") << "nothing is refetched before the purchase";
  offer->confirmClick();
  ASSERT_TRUE(PumpUntil([&] { return screen_->title() == "Readers again(14)"; }));
  // The refetch has to name this group; the last request is taken, as it is the one the purchase
  // led to.
  EXPECT_EQ(requestsTo("superstudent/group/getInfo").back().field("group_id").value_or(""), "g-1");
  ASSERT_FALSE(recent.posted.empty());
  EXPECT_EQ(recent.posted.back().object.as<BQChatModel>()->user, "g-1");
}

TEST_F(ChatGroupScreenTest, TappingTheBannerOpensTheRunningCourse) {
  signInOrFail();
  LiveUtil::sharedInstance().resetForTesting();
  Json::Value living(Json::objectValue);
  // The id is a JSON number here, where other tests give a string; it must reach LiveUtil as the
  // text "77".
  living["course_id"] = 77;
  answer("superstudent/group/getLivingCourse", 0, living);
  openGroup(group("6001"));
  ASSERT_TRUE(PumpUntil([&] { return screen_->liveBtn() != nullptr; }));
  // Showing the banner must not open the course by itself; that waits for the tap.
  EXPECT_TRUE(LiveUtil::sharedInstance().lastCourseId().empty());
  screen_->liveBtn()->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  EXPECT_EQ(LiveUtil::sharedInstance().lastCourseId(), "77");
}

}  // namespace chatscreentest
