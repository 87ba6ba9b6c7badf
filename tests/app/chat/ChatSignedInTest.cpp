// The chat managers with the IM kit signed in for real: the loopback IM
// access point exchanges the user signature, binds the account and starts
// the core user with its store, while the loopback application server
// answers the application's requests. The sign-in and its group list,
// application messages sent through the send wrapper, the wrapper's
// failures, and the message listener's notices.
#include <gtest/gtest.h>

#include "tests/app/chat/ChatSignedInTestSupport.h"

namespace chatsignedintest {

// Signs the IM kit in against the loopback access point and follows what comes back: login
// parameters, the group list, sent messages, reported failures and posted notices. signIn()
// returns its events in order, such as "posted" then "succ", or one "fail" with code and text.
// Server answers and send errors are set before the call that meets them, and results that come
// over the main loop are awaited with PumpUntil(). The last test calls the message listener
// directly, so its notices can be checked as soon as the call returns.
TEST_F(ChatSignedInTest, TheSignInGoesWithTheBuildsIdsThenLoadsTheGroups) {
  auto& defaults = plat::UserDefaults::standardUserDefaults();
  defaults.setObject(Json::Value("1"), "IM_IS_UPDATEBUSINOTIFY5001");
  defaults.setObject(Json::Value("1"), "IM_IS_UPDATE_EVALUATE5001");
  defaults.setObject(Json::Value("0"), "IM_IS_UPDATE_ADMIRE5001");
  // The flags are kept under keys that end in a uid. This one belongs to another user and is on,
  // so reading the wrong user's key would make isUpdateAdmire() true.
  defaults.setObject(Json::Value("1"), "IM_IS_UPDATE_ADMIRE6002");
  // A leftover entry: appending the fetched group instead of replacing the list would give two
  // groups, not one.
  GroupMgr::sharedInstance().setSuperGroupList({std::make_shared<BQGroupInfoModel>()});
  Json::Value list(Json::arrayValue);
  Json::Value group(Json::objectValue);
  group["group_id"] = "@TGS#1";
  // The uid comes as a JSON number and has to end up as the string "6002" in the model.
  group["uid"] = 6002;
  list.append(group);
  answer("superstudent/group/getList", 0, list);

  // The order counts: the sign-in notice is posted before the success block runs.
  EXPECT_EQ(signIn(kUid, kSig), (std::vector<std::string>{"posted", "succ"}));
  const auto& param = ZELManager::sharedInstance().loginParam();
  ASSERT_TRUE(param);
  EXPECT_EQ(param->accountType, "8765");
  EXPECT_EQ(param->appidAt3rd, "1400012345");
  EXPECT_EQ(param->sdkAppId, 1400012345);
  EXPECT_EQ(param->identifier, kUid);
  EXPECT_EQ(param->userSig, kSig);
  EXPECT_TRUE(ZELManager::sharedInstance().isLogin());
  EXPECT_EQ(ZELManager::sharedInstance().user()->tinyId, kTinyId) << "the access point's account";

  EXPECT_TRUE(IMMgr::sharedInstance().isUpdateBusiNotify());
  EXPECT_TRUE(IMMgr::sharedInstance().isUpdateEvaluate());
  EXPECT_FALSE(IMMgr::sharedInstance().isUpdateAdmire());
  const auto asked = requestsTo("superstudent/group/getList");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].method, "GET");
  EXPECT_EQ(asked[0].field("target_uid"), std::string(kUid));
  const auto& groups = GroupMgr::sharedInstance().superGroupList();
  ASSERT_EQ(groups.size(), 1u) << "the list before the sign-in is gone";
  EXPECT_EQ(groups[0]->group_id, "@TGS#1");
  EXPECT_EQ(groups[0]->uid, "6002");
  EXPECT_TRUE(reportsOfIMMgr().empty());
}

TEST_F(ChatSignedInTest, ARefusedGroupListIsReportedAndTheSignInStillSucceeds) {
  // The old entry must go even though the new list is refused, so the list ends up empty rather
  // than stale.
  GroupMgr::sharedInstance().setSuperGroupList({std::make_shared<BQGroupInfoModel>()});
  answer("superstudent/group/getList", 4, Json::Value(), "list refused");
  EXPECT_EQ(signIn(kUid, kSig), (std::vector<std::string>{"posted", "succ"}));
  EXPECT_TRUE(GroupMgr::sharedInstance().superGroupList().empty());
  // The report may arrive after the sign-in has succeeded, so it is waited for; the size is then
  // asserted before the first report is read.
  EXPECT_TRUE(PumpUntil([&] { return reportsOfIMMgr().size() == 1; }));
  ASSERT_EQ(reportsOfIMMgr().size(), 1u);
  EXPECT_EQ(reportsOfIMMgr()[0],
            BugMgr::reportText("GetGroupListWithCompletionBlock: err=list refused", "IMMgr"));
}

TEST_F(ChatSignedInTest, ARefusedSignInIsReportedAndFailsWithTheKitsCodeAndText) {
  // The expected text is asked from the kit's own table, so the test checks that it is passed on
  // unchanged without repeating its wording.
  const std::string text = SGNHelper::OIDBErrorCode2Msg(testnet::ImServer::kExchangeBadUserSig);
  const std::vector<std::string> events = signIn(kUid, "not-the-signature");
  EXPECT_EQ(events, std::vector<std::string>{"fail 70001 " + text});
  EXPECT_TRUE(PumpUntil([&] { return reportsOfIMMgr().size() == 1; }));
  ASSERT_EQ(reportsOfIMMgr().size(), 1u);
  EXPECT_EQ(reportsOfIMMgr()[0], BugMgr::reportText("Login Failed: code=70001 err=" + text, "IMMgr"));
  // The group list is fetched after a successful sign-in, so a refused one must leave no such
  // request.
  EXPECT_TRUE(requestsTo("superstudent/group/getList").empty());
}

TEST_F(ChatSignedInTest, ASentApplicationMessageNamesItsReceiver) {
  signInOrFail();
  PostedNames posts({kNotificationSendMessage});
  int succ = 0;
  std::vector<int> fails;
  // The receiver may be given as a number.
  IMMgr::sharedInstance().sendJosnMsg("Lesson over", Json::Value(7001), "5502", "25", [&] { ++succ; },
                                      [&](int code, const std::string&) { fails.push_back(code); });
  // Either block ends the wait, so a failed send shows up in the checks at once instead of running
  // into the timeout.
  ASSERT_TRUE(PumpUntil([&] { return succ + fails.size() > 0; }));
  EXPECT_EQ(succ, 1);
  EXPECT_TRUE(fails.empty());
  // Here the notice's object is the receiver's uid as a string, even though the receiver was given
  // as a number.
  ASSERT_EQ(posts.posted.size(), 1u);
  const auto receiver = posts.posted[0].object.as<std::string>();
  ASSERT_NE(receiver, nullptr);
  EXPECT_EQ(*receiver, kPeer);

  const auto sent = server.sentMessages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, kSendCommand);
  EXPECT_EQ(sent[0].toTinyId, kPeerTinyId);
  EXPECT_TRUE(sent[0].accepted);
  const auto mine = ZELManager::sharedInstance().getConversation(1, std::string(kPeer))->getLastMsgs(1);
  ASSERT_EQ(mine.size(), 1u);
  auto elem = std::dynamic_pointer_cast<ZELTextElem>(mine[0]->getElem(0));
  ASSERT_NE(elem, nullptr);
  // The raw string needs the delimiter j because the text itself contains a closing parenthesis
  // followed by a quote, which would end a plain raw string early.
  EXPECT_EQ(elem->text.value_or(""),
            R"j({"text":"Lesson over (Update Tavolen to see this message.)","type":"5502","value":"25"})j");
}

TEST_F(ChatSignedInTest, AnApplicationMessageWritesItsValueOnlyWhenItHasOne) {
  signInOrFail();
  const std::string look = LangUtil::langForKey("updatedLook", "Tolvar");
  struct Case {
    const char* type;
    std::optional<std::string> value;
    std::string sent;
  };
  // A missing value leaves the key out, an empty one is written as "", and "25" is written as it
  // is. The look text is spliced in between two raw strings, straight after "Off".
  const Case cases[] = {
      {"5501", std::nullopt, R"({"text":"Off)" + look + R"(","type":"5501"})"},
      {"TEACHERREFUSED", std::string(), R"({"text":"Off)" + look + R"(","type":"TEACHERREFUSED","value":""})"},
      {"5502", std::string("25"), R"({"text":"Off)" + look + R"(","type":"5502","value":"25"})"},
  };
  for (const Case& c : cases) {
    int succ = 0;
    IMMgr::sharedInstance().sendJosnMsg("Off", Json::Value(kPeer), c.type, c.value, [&] { ++succ; }, nullptr);
    // Each case waits for its own success, so the newest stored message read next is the one just
    // sent.
    ASSERT_TRUE(PumpUntil([&] { return succ == 1; })) << c.type;
    const auto mine = ZELManager::sharedInstance().getConversation(1, std::string(kPeer))->getLastMsgs(1);
    ASSERT_EQ(mine.size(), 1u) << c.type;
    auto elem = std::dynamic_pointer_cast<ZELTextElem>(mine[0]->getElem(0));
    ASSERT_NE(elem, nullptr) << c.type;
    EXPECT_EQ(elem->text.value_or(""), c.sent) << c.type;
  }
}

TEST_F(ChatSignedInTest, OnlyTheSignatureFailuresOfASendPostTheirNotice) {
  signInOrFail();
  struct Case {
    uint32_t code;
    size_t notices;
  };
  const Case cases[] = {{6014, 0}, {20002, 1}, {10001, 1}};
  for (const Case& c : cases) {
    server.setSendError(kSendCommand, c.code, "refused " + std::to_string(c.code));
    // A new recorder for each code, so notices of an earlier case are not counted again.
    PostedNames posts({kNotificationSendSignError});
    std::vector<int> order;  // 0: the failure block; 1: the notice
    // The address of order serves as the observer's key. The block refers to this loop turn's
    // vector, so it has to be removed before the turn ends.
    plat::NotificationCenter::defaultCenter().addObserver(
        &order, kNotificationSendSignError, [&](const plat::Notification&) { order.push_back(1); });
    int succ = 0;
    std::optional<std::pair<int, std::string>> fail;
    auto msg = std::make_shared<ZELMessage>();
    auto text = std::make_shared<ZELTextElem>();
    text->text = "hello";
    msg->addElem(text);
    auto conversation = ZELManager::sharedInstance().getConversation(1, std::string(kPeer));
    // The call itself returns 0 even for a send that will be refused; the refusal arrives later
    // through the failure block.
    EXPECT_EQ(sendBQMessage(*conversation, msg, [&] { ++succ; },
                            [&](int code, const std::string& t) {
                              fail = {code, t};
                              order.push_back(0);
                            }),
              0);
    ASSERT_TRUE(PumpUntil([&] { return succ > 0 || fail.has_value(); })) << c.code;
    plat::NotificationCenter::defaultCenter().removeObserver(&order);
    EXPECT_EQ(succ, 0);
    ASSERT_TRUE(fail);
    EXPECT_EQ(fail->first, static_cast<int>(c.code));
    EXPECT_EQ(posts.posted.size(), c.notices) << c.code;
    // The failure block has run by now, so order is not empty. A 1 in front would mean that the
    // notice was posted before the caller was told.
    EXPECT_EQ(order.front(), 0) << "the caller hears first";
  }
  // Code 0 lifts the refusal, so the next message is accepted.
  server.setSendError(kSendCommand, 0, "");
  // Missing blocks are skipped.
  auto msg = std::make_shared<ZELMessage>();
  auto text = std::make_shared<ZELTextElem>();
  text->text = "quiet";
  msg->addElem(text);
  EXPECT_EQ(sendBQMessage(*ZELManager::sharedInstance().getConversation(1, std::string(kPeer)), msg,
                          nullptr, nullptr),
            0);
  // Refused sends are recorded by the server too: three from the cases and this one make four.
  EXPECT_TRUE(PumpUntil([&] { return server.sentMessages().size() == 4; }));
  // The kit's answer is heard before the test signs out, which would drop it.
  EXPECT_TRUE(PumpUntil([&] { return msg->status() == 2; }));
  plat::MainLoop::main().runFor(std::chrono::milliseconds(100));
}

// Builds one text element for each string, in order. With withCustom a custom element goes in
// after the first text, so two texts give text, custom, text, and a reader that stops at the first
// element of another kind would miss the second text.
std::shared_ptr<ZELMessage> textMessage(const std::vector<std::string>& texts, bool withCustom = false) {
  auto msg = std::make_shared<ZELMessage>();
  for (size_t i = 0; i < texts.size(); ++i) {
    auto elem = std::make_shared<ZELTextElem>();
    elem->text = texts[i];
    msg->addElem(elem);
    if (withCustom && i == 0) {
      auto custom = std::make_shared<ZELCustomElem>();
      custom->desc = std::string("WhiteBoard");
      custom->data = std::string("\x01\x02", 2);
      msg->addElem(custom);
    }
  }
  return msg;
}

TEST_F(ChatSignedInTest, ABatchIsPostedThriceThenEachNoticeTextOnce) {
  signInOrFail();
  const std::string admin = AppServerMgr::sharedInstance().getImAdminAccount();
  ASSERT_FALSE(admin.empty());
  ZELManager& im = ZELManager::sharedInstance();
  auto adminChat = im.getConversation(1, admin);
  auto notice = textMessage({R"({"msg": "approved", "tag": "102"})", "not json"}, true);
  ASSERT_EQ(adminChat->saveMessage(notice, admin, false), 0);
  // This text looks like a notice, but it comes from the peer and must not be treated as one.
  auto ordinary = textMessage({R"({"msg": "m", "tag": "101"})"});
  ASSERT_EQ(im.getConversation(1, std::string(kPeer))->saveMessage(ordinary, std::string(kPeer), false), 0);
  auto group = textMessage({R"({"msg": "g", "tag": "101"})"});
  // Type 2 makes this a group conversation that has the admin account's name as its id, so
  // comparing the id without the type would wrongly take it for a notice.
  ASSERT_EQ(im.getConversation(2, admin)->saveMessage(group, std::string(kPeer), false), 0);
  // The unread count must first rise above 0, or finding 0 at the end would not show that the
  // listener marked the notice as read.
  ASSERT_TRUE(PumpUntil([&] { return adminChat->getUnReadMessageNum() > 0; }));

  PostedNames posts({kNotificationNewMessage, kNotificationWhiteBoardData, kNotificationCustomMessage,
                     kNotificationNotifyMessage});
  ZELMessageListenerImpl listener;
  listener.onNewMessage({notice, ordinary, group});
  // The whole batch goes out once under each of three names, then one kNotificationNotifyMessage
  // follows for each of the two texts in the admin's message: five in all, none for the other two
  // messages.
  EXPECT_EQ(posts.names(), (std::vector<std::string>{kNotificationNewMessage, kNotificationWhiteBoardData,
                                                     kNotificationCustomMessage, kNotificationNotifyMessage,
                                                     kNotificationNotifyMessage}));
  ASSERT_EQ(posts.posted.size(), 5u);
  for (size_t i = 0; i < 3; ++i) {
    const auto batch = posts.posted[i].object.as<BQNewMessages>();
    ASSERT_NE(batch, nullptr);
    // Each of the three carries all the messages, the ordinary and the group one included, as the
    // same objects in the same order.
    EXPECT_EQ(batch->msgs, (ZELMessages{notice, ordinary, group}));
    EXPECT_TRUE(posts.posted[i].userInfo.isNull());
  }
  const auto first = posts.posted[3].object.as<BQNotifyMsgModel>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->message, notice);
  EXPECT_EQ(first->msg, std::optional<std::string>("approved"));
  EXPECT_EQ(first->tag, std::optional<std::string>("102"));
  const auto second = posts.posted[4].object.as<BQNotifyMsgModel>();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->message, notice);
  // The second text is still announced, with its message attached but no msg or tag.
  EXPECT_FALSE(second->msg) << "a text that is not a JSON object";
  EXPECT_FALSE(second->tag);
  EXPECT_EQ(adminChat->getUnReadMessageNum(), 0) << "notices are read at once";
  // The peer's message stays unread: marking as read is meant for the admin conversation alone.
  EXPECT_GT(im.getConversation(1, std::string(kPeer))->getUnReadMessageNum(), 0);
}

}  // namespace chatsignedintest
