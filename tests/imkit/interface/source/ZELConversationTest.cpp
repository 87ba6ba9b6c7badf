// Conversations of the public interface over the core's conversation
// records: refusals without a record, the send reports, the batch send's
// limits, and history, saving, deletion and read marks against a loaded
// user with a real store.
#include "imkit/interface/source/ZELConversation.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/session/Session.h"
#include "tests/imkit/interface/source/CallbackTestSupport.h"
#include "tests/imkit/interface/source/KitCoreTestSupport.h"

namespace {

using callbacktest::QualityReports;
using imcore::testing::kAlice;

// Drives conversations through the shared manager and checks what each call returns, what its
// callbacks receive and what a later read shows. Results are gathered in small structures whose
// lambdas hold a pointer back to them, so a structure has to outlive the answer it waits for.
// Signed-out tests assert straight after the call, because refusals arrive inside it. Tests that
// need a record sign the manager in and load the core user first, then pump the main loop, drain
// the IO work or fail the pending requests before they look at an asynchronous answer.
struct Failure {
  int code = 0;
  std::string text;
};

// Counts answers instead of setting a flag, so a callback that ran twice would show as succ == 2
// or as two entries in fails. The lambdas capture this: an Outcome must not be moved or go out of
// scope while an answer is still due.
struct Outcome {
  int succ = 0;
  std::vector<Failure> fails;
  ZELConversation::Succ onSucc() {
    return [this] { ++succ; };
  }
  ZELConversation::Fail onFail() {
    return [this](int code, const std::string& text) { fails.push_back({code, text}); };
  }
};

// Separates "no answer yet" from "answered with nothing": msgs stays unset until the success
// callback runs and then holds a list that may be empty. Waiting on msgs || fail therefore ends
// for either answer.
struct Page {
  std::optional<std::vector<std::shared_ptr<ZELMessage>>> msgs;
  std::optional<Failure> fail;
  ZELConversation::MsgsSucc onSucc() {
    return [this](const std::vector<std::shared_ptr<ZELMessage>>& list) { msgs = list; };
  }
  ZELConversation::Fail onFail() {
    return [this](int code, const std::string& text) { fail = Failure{code, text}; };
  }
};

// Makes a new message with one text element. It belongs to no conversation until it is saved or
// sent through one.
std::shared_ptr<ZELMessage> TextMessage(const std::string& text) {
  auto msg = std::make_shared<ZELMessage>();
  auto elem = std::make_shared<ZELTextElem>();
  elem->text = text;
  msg->addElem(elem);
  return msg;
}

// Tests that need a record call SignInManager() and InitAndLoad() before using a conversation;
// those that skip both get an unbound conversation on purpose.
class ConversationTest : public kitcoretest::KitOnCoreTest {
 protected:
  ZELManager& manager() { return ZELManager::sharedInstance(); }
  // Fails every request the core makes, as without a network, until done().
  bool FailRequestsUntil(const std::function<bool()>& done) {
    // The cap of 500 rounds turns an answer that never comes into a false result instead of an
    // endless loop.
    for (int i = 0; i < 500 && !done(); ++i) {
      imcore::testing::SsoCall call;
      if (env_.SsoCount() > 0 && env_.WaitForSso(0, &call) && env_.TakeSso(call.command, &call)) {
        // The closure is answered before the reference to it is given up; after Release() it may
        // no longer exist.
        call.closure->OnError(6012, "timeout");
        call.closure->Release();
      }
      // Failing one request can lead the core to issue another, so each round waits for either the
      // end or the next request.
      PumpUntil([&] { return done() || env_.SsoCount() > 0; });
    }
    // Asked again because the loop may have stopped at its cap and not because the work was done.
    return done();
  }
  // Drains the IO work first, so that messages saved just before are in the store when the page is
  // read. It asks for 10 messages, so a larger store still counts as 10, and a failed read counts
  // as 0.
  size_t StoredCount(ZELConversation& conversation) {
    DrainIO();
    Page page;
    conversation.getLocalMessage(10, nullptr, page.onSucc(), page.onFail());
    EXPECT_TRUE(PumpUntil([&] { return page.msgs || page.fail; }));
    return page.msgs ? page.msgs->size() : 0;
  }
  imcore::MsgManager& core() { return *user_->GetMsgManager(); }
  // The group's (latest, read) sequences as the core keeps them in memory.
  void GroupSeqs(const std::string& group, uint64_t latest, uint64_t read) {
    // Edits the pair in place, adding the group if the table has none. Both values are narrowed to
    // 32 bits. With latest 7 and read 5 the group has 2 unread messages.
    core().group_seq_table()->GetOrAdd(group, [&](imcore::GroupSeqTable::SeqPair& pair) {
      pair.first = static_cast<uint32_t>(latest);
      pair.second = static_cast<uint32_t>(read);
    });
  }
};

// --- no core record -----------------------------------------------------

TEST_F(ConversationTest, SignedOutConversationIsUnboundAndRefusesInsideTheCall) {
  // A missing identifier gives a null conversation, while a named one gives an object even when
  // signed out. That object keeps the requested type, but its receiver reads as kNullSid because
  // no core record stands behind it.
  EXPECT_EQ(manager().getConversation(1, std::nullopt), nullptr);
  auto conversation = manager().getConversation(1, std::string("bob"));
  ASSERT_NE(conversation, nullptr);
  EXPECT_EQ(conversation->getType(), 1);
  EXPECT_EQ(conversation->getReceiver(), imcore::kNullSid);
  EXPECT_EQ(conversation->getSelfIdentifier(), "");

  Outcome send;
  // The return value stays 0 although the send is refused: the code reaches the caller only
  // through the fail callback. deleteLocalMessage below differs, giving 6004 both as its result
  // and to the callback.
  EXPECT_EQ(conversation->sendMessage(TextMessage("hi"), send.onSucc(), send.onFail()), 0);
  ASSERT_EQ(send.fails.size(), 1u);  // before the call returned
  EXPECT_EQ(send.fails[0].code, 6004);
  EXPECT_EQ(send.fails[0].text, "invalid conversation");

  Outcome del;
  EXPECT_EQ(conversation->deleteLocalMessage(del.onSucc(), del.onFail()), 6004);
  ASSERT_EQ(del.fails.size(), 1u);
  EXPECT_EQ(del.fails[0].code, 6004);

  Outcome read;
  conversation->setReadMessage(TextMessage("x"), read.onSucc(), read.onFail());
  ASSERT_EQ(read.fails.size(), 1u);
  EXPECT_EQ(read.fails[0].code, 6004);
  // The same code 6004 carries another text here than for a send, so the text cannot be used to
  // recognise the condition.
  EXPECT_EQ(read.fails[0].text, "session not exist");

  Page page;
  EXPECT_EQ(conversation->getLocalMessage(5, nullptr, page.onSucc(), page.onFail()), 0);
  ASSERT_TRUE(page.fail);
  EXPECT_EQ(page.fail->code, 6004);
  EXPECT_EQ(conversation->getUnReadMessageNum(), 0);
  EXPECT_TRUE(conversation->getLastMsgs(5).empty());
  // Asking for a conversation while signed out leaves the list empty, and there is nothing to
  // delete.
  EXPECT_EQ(manager().ConversationCount(), 0);
  EXPECT_FALSE(manager().deleteConversation(1, std::string("bob")));
}

// The manager is signed in and the user loaded so that the conversation itself is valid. The
// refusal is then about the message, 6017, and not about the conversation, 6004.
TEST_F(ConversationTest, NilMessageIsRefusedWithInvalidParam) {
  SignInManager();
  InitAndLoad();
  auto conversation = manager().getConversation(1, std::string("bob"));
  Outcome send;
  EXPECT_EQ(conversation->sendMessage(nullptr, send.onSucc(), send.onFail()), 0);
  ASSERT_EQ(send.fails.size(), 1u);
  EXPECT_EQ(send.fails[0].code, 6017);
  Outcome read;
  conversation->setReadMessage(nullptr, read.onSucc(), read.onFail());
  ASSERT_EQ(read.fails.size(), 1u);
  EXPECT_EQ(read.fails[0].code, 6017);
  // saveMessage takes no callbacks, so its return value is the only place the refusal can appear.
  EXPECT_EQ(conversation->saveMessage(nullptr, std::nullopt, false), 6017);
}

// Runs signed out, so each send fails within the call and its report can be read at once. A face
// in front of a text does not hide the text, while a custom element alone or an empty message
// falls back to the plain "sendMessage" action.
TEST_F(ConversationTest, SendReportsNameTheRichestElementAndCarryTheFailure) {
  struct Case {
    const char* name;
    std::vector<std::shared_ptr<ZELElem>> elems;
    const char* action;
  };
  auto text = [] {
    auto e = std::make_shared<ZELTextElem>();
    e->text = "t";
    return std::shared_ptr<ZELElem>(e);
  };
  auto custom = [] {
    auto e = std::make_shared<ZELCustomElem>();
    e->data = std::string("d");
    return std::shared_ptr<ZELElem>(e);
  };
  auto face = [] { return std::shared_ptr<ZELElem>(std::make_shared<ZELFaceElem>()); };
  const std::vector<Case> cases = {
      {"TextOnly", {text()}, "sendTextMsg"},
      {"CustomOnly", {custom()}, "sendMessage"},
      {"FaceThenText", {face(), text()}, "sendTextMsg"},
      {"Empty", {}, "sendMessage"},
  };
  auto conversation = manager().getConversation(1, std::string("bob"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case keeps the count at one report per send.
    QualityReports quality;
    auto msg = std::make_shared<ZELMessage>();
    for (const auto& e : c.elems) msg->addElem(e);
    // Both callbacks may be null; the failed send is still reported.
    conversation->sendMessage(msg, nullptr, nullptr);
    const auto reports = quality.reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].action, c.action);
    EXPECT_FALSE(reports[0].succeeded);
    EXPECT_EQ(reports[0].params["param_FailCode"].asString(),
              "code:6004 err:invalid conversation");
  }
}

// The position in the message does not matter: file before text gives "sendFileMsg", just as text
// before image gives "sendImgMsg". Types 6, 10 and 11 are not counted, so a message made only of
// them gets the fallback action.
TEST_F(ConversationTest, SendReportKindTakesTheLargestCountedType) {
  // The element types as the core holds them, read through the node.
  struct Case {
    std::vector<int> types;
    const char* action;
  };
  const std::vector<Case> cases = {
      {{imcore::kElemText, imcore::kElemImage}, "sendImgMsg"},
      {{imcore::kElemText, imcore::kElemVideo}, "sendVideoMsg"},
      {{imcore::kElemSound}, "sendAudioMsg"},
      {{imcore::kElemFile, imcore::kElemText}, "sendFileMsg"},
      {{6, 10, 11}, "sendMessage"},
  };
  auto conversation = manager().getConversation(1, std::string("bob"));
  for (const Case& c : cases) {
    QualityReports quality;
    imcore::Msg core = imcore::Msg::CreateMsg();
    for (int t : c.types) {
      imcore::Elem elem;
      elem.type = static_cast<uint32_t>(t);
      core.AddElem(elem);
    }
    // Wrapping a core message lets the test set type numbers directly, without building public
    // elements. The online send also shows that it is reported under the same action names as a
    // normal one.
    conversation->sendOnlineMessage(std::make_shared<ZELMessage>(core), nullptr, nullptr);
    const auto reports = quality.reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].action, c.action);
  }
}

TEST_F(ConversationTest, BatchSendLimitsAndSignedOut) {
  int calls = 0;
  EXPECT_EQ(manager().sendMessage(TextMessage("x"), {"bob"}, [&] { ++calls; },
                                  [&](int32_t, const std::string&, const auto&) { ++calls; }),
            -1);
  // Runs whatever was posted to the main loop, so the zero below means no callback was queued, not
  // merely that none has run yet.
  DrainMain();
  EXPECT_EQ(calls, 0);

  SignInManager();
  InitAndLoad();
  std::vector<std::string> many;
  // 31 receivers is the first count over the limit; the next test sends to 30 and is let through.
  for (int i = 0; i < 31; ++i) many.push_back("user" + std::to_string(i));
  std::optional<Failure> fail;
  // Starts as true so that only a callback bringing a null detail can turn it false.
  bool detailGiven = true;
  EXPECT_EQ(manager().sendMessage(TextMessage("x"), many, nullptr,
                                  [&](int32_t code, const std::string& text,
                                      const std::shared_ptr<ZELSendToUsersDetailInfo>& d) {
                                    fail = Failure{code, text};
                                    detailGiven = d != nullptr;
                                  }),
            0);
  ASSERT_TRUE(PumpUntil([&] { return fail.has_value(); }));
  EXPECT_EQ(fail->code, 6017);
  EXPECT_EQ(fail->text, "send msg to too many users");
  EXPECT_FALSE(detailGiven);
  EXPECT_EQ(manager().ConversationCount(), 0);  // nothing was sent

  bool succeeded = false;
  // An empty receiver list is not an error: with nobody to send to, the call reports success.
  EXPECT_EQ(manager().sendMessage(TextMessage("x"), {}, [&] { succeeded = true; }, nullptr), 0);
  ASSERT_TRUE(PumpUntil([&] { return succeeded; }));
}

// Uses exactly 30 receivers, the largest list accepted. Putting "bob" first and "carol" last lets
// the two ends of the error list prove that it follows the receiver list and not the order in
// which sends finished.
TEST_F(ConversationTest, BatchSendReportsFailedReceiversInListOrder) {
  SignInManager();
  InitAndLoad();
  std::optional<Failure> fail;
  std::shared_ptr<ZELSendToUsersDetailInfo> detail;
  bool answered = false;
  std::vector<std::string> thirty;
  for (int i = 0; i < 30; ++i) thirty.push_back("user" + std::to_string(i));
  thirty[0] = "bob";
  thirty[29] = "carol";
  EXPECT_EQ(manager().sendMessage(TextMessage("x"), thirty, [&] { answered = true; },
                                  [&](int32_t code, const std::string& text,
                                      const std::shared_ptr<ZELSendToUsersDetailInfo>& d) {
                                    answered = true;
                                    fail = Failure{code, text};
                                    detail = d;
                                  }),
            0);
  // The success callback also sets answered, so an unexpected success ends the wait and is caught
  // by the check on fail. The overall answer is 6003 with a detail object; the cause for a single
  // receiver is in its own entry.
  ASSERT_TRUE(FailRequestsUntil([&] { return answered; }));
  ASSERT_TRUE(fail);
  EXPECT_EQ(fail->code, 6003);
  EXPECT_EQ(fail->text, "Check detail error info");
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->succCnt, 0u);
  EXPECT_EQ(detail->failCnt, 30u);
  ASSERT_EQ(detail->errInofs.size(), 30u);
  EXPECT_EQ(detail->errInofs[0].identifier, "bob");
  EXPECT_EQ(detail->errInofs[29].identifier, "carol");
  EXPECT_NE(detail->errInofs[0].code, 0);
}

TEST_F(ConversationTest, OnlineSendsStayOutOfTheC2CStore) {
  SignInManager();
  InitAndLoad();
  auto bob = manager().getConversation(1, std::string("bob"));
  auto carol = manager().getConversation(1, std::string("carol"));
  Outcome normal;
  Outcome online;
  bob->sendMessage(TextMessage("kept"), normal.onSucc(), normal.onFail());
  carol->sendOnlineMessage(TextMessage("not kept"), online.onSucc(), online.onFail());
  // Both sends must have been answered, either way, before the restart, or one could still be in
  // flight when the user goes away.
  ASSERT_TRUE(FailRequestsUntil([&] {
    return normal.succ + normal.fails.size() > 0 && online.succ + online.fails.size() > 0;
  }));
  // What a fresh start reads back comes from the store alone.
  DrainIO();
  Restart();
  InitAndLoad();
  // The normal send failed on the network, yet its message is kept in the store; the online one
  // left nothing. Both conversation objects date from before the restart and still reach their
  // records.
  EXPECT_EQ(StoredCount(*bob), 1u);
  EXPECT_EQ(StoredCount(*carol), 0u);
}

// --- a loaded user with a store ------------------------------------------

TEST_F(ConversationTest, IndexPastTheListAndTheSystemConversation) {
  SignInManager();
  InitAndLoad();
  auto bob = manager().getConversation(1, std::string("bob"));
  EXPECT_EQ(bob->getReceiver(), "bob");  // the first read makes the record
  EXPECT_EQ(bob->getSelfIdentifier(), kAlice);
  EXPECT_EQ(bob->description(), "bob");
  // A conversation joins the list with its first message.
  ASSERT_EQ(bob->saveMessage(TextMessage("m"), std::string("bob"), false), 0);
  EXPECT_EQ(manager().ConversationCount(), 1);
  auto first = manager().getConversationByIndex(0);
  EXPECT_EQ(first->getReceiver(), "bob");
  // Indexes start at 0, so with one conversation the count, 1, is the first index past the end.
  // The result is an unbound conversation of type 1 and not null, so a caller has to look at the
  // receiver to notice it.
  auto past = manager().getConversationByIndex(manager().ConversationCount());
  EXPECT_EQ(past->getReceiver(), imcore::kNullSid);
  EXPECT_EQ(past->getType(), 1);

  // For type 3 the description is a fixed text whatever identifier was given, whereas for bob it
  // was his identifier.
  auto system = manager().getConversation(3, std::string("sys"));
  EXPECT_EQ(system->getType(), 3);
  EXPECT_EQ(system->description(), "System Message");
  auto group = manager().getConversation(2, std::string("g1"));
  EXPECT_EQ(group->getType(), 2);
}

TEST_F(ConversationTest, LocalPagesNewestFirstAndForwardNeedsALast) {
  SignInManager();
  InitAndLoad();
  auto bob = manager().getConversation(1, std::string("bob"));
  std::vector<std::shared_ptr<ZELMessage>> saved;
  for (int i = 0; i < 4; ++i) {
    // Ten seconds between saves give the messages distinct times, m0 the oldest and m3 the newest,
    // so the expected order does not hang on a tie.
    clock_->advance(std::chrono::seconds(10));
    auto msg = TextMessage("m" + std::to_string(i));
    ASSERT_EQ(bob->saveMessage(msg, std::string("bob"), false), 0);
    saved.push_back(msg);
  }
  DrainIO();
  Page page;
  bob->getLocalMessage(3, nullptr, page.onSucc(), page.onFail());
  ASSERT_TRUE(PumpUntil([&] { return page.msgs || page.fail; }));
  ASSERT_TRUE(page.msgs);
  ASSERT_EQ(page.msgs->size(), 3u);
  // Three of the four messages fit the page: m3, m2, m1.
  EXPECT_EQ((*page.msgs)[0]->msgId(), saved[3]->msgId());
  EXPECT_EQ((*page.msgs)[2]->msgId(), saved[1]->msgId());

  Page older;
  // The given message is an exclusive bound. Nothing is older than m0, so the answer is an empty
  // list and not a failure.
  bob->getLocalMessage(3, saved[0], older.onSucc(), older.onFail());
  ASSERT_TRUE(PumpUntil([&] { return older.msgs || older.fail; }));
  ASSERT_TRUE(older.msgs);
  EXPECT_TRUE(older.msgs->empty());

  Page forward;
  // Reading forward needs a starting message; a null one, which for getLocalMessage means "from
  // the newest", fails here with 6005.
  bob->getMessageForward(3, nullptr, forward.onSucc(), forward.onFail());
  ASSERT_TRUE(PumpUntil([&] { return forward.msgs || forward.fail; }));
  ASSERT_TRUE(forward.fail);
  EXPECT_EQ(forward.fail->code, 6005);
  EXPECT_EQ(forward.fail->text, "load message failed.");

  // Returns its list directly, without callbacks, in the same newest-first order.
  auto last = bob->getLastMsgs(2);
  ASSERT_EQ(last.size(), 2u);
  EXPECT_EQ(last[0]->msgId(), saved[3]->msgId());
}

TEST_F(ConversationTest, SavingMarksOwnMessagesReadAndDeletingZeroesC2CUnread) {
  SignInManager();
  InitAndLoad();
  auto bob = manager().getConversation(1, std::string("bob"));
  auto own = TextMessage("mine");
  ASSERT_EQ(bob->saveMessage(own, std::nullopt, false), 0);  // sender: the signed-in user
  EXPECT_TRUE(own->isSelf());
  EXPECT_EQ(own->sender(), kAlice);
  EXPECT_EQ(own->status(), 2);
  EXPECT_EQ(bob->getUnReadMessageNum(), 0);
  // Only a message from the other side counts as unread: the own one left the count at 0, this one
  // makes it 1.
  ASSERT_EQ(bob->saveMessage(TextMessage("theirs"), std::string("bob"), false), 0);
  EXPECT_EQ(bob->getUnReadMessageNum(), 1);

  Outcome del;
  EXPECT_EQ(bob->deleteLocalMessage(del.onSucc(), del.onFail()), 0);
  // Checked before the answer is pumped, since the count is already zero when the call returns.
  EXPECT_EQ(bob->getUnReadMessageNum(), 0);
  ASSERT_TRUE(PumpUntil([&] { return del.succ + del.fails.size() > 0; }));
  EXPECT_EQ(del.succ, 1);
}

TEST_F(ConversationTest, GroupSequencesDriveUnreadOrderAndSavedSequence) {
  SignInManager();
  InitAndLoad();
  auto group = manager().getConversation(2, std::string("g1"));
  ASSERT_EQ(group->getType(), 2);
  // A group's unread count is latest minus read: 7 - 5 = 2. Saving the messages below does not
  // change it.
  GroupSeqs("g1", 7, 5);
  EXPECT_EQ(group->getUnReadMessageNum(), 2);

  // Two saved messages get the latest sequence; an older read orders them
  // by descending rand whatever their times.
  auto a = TextMessage("a");
  auto b = TextMessage("b");
  ASSERT_EQ(group->saveMessage(a, std::string("bob"), false), 0);
  // The later time would put b first if time decided, so the check on rand really tests the order
  // among equal sequences.
  clock_->advance(std::chrono::seconds(5));
  ASSERT_EQ(group->saveMessage(b, std::string("bob"), false), 0);
  EXPECT_EQ(a->msg().seq(), 7u);
  EXPECT_EQ(b->msg().seq(), 7u);
  DrainIO();
  Page page;
  group->getLocalMessage(10, nullptr, page.onSucc(), page.onFail());
  ASSERT_TRUE(PumpUntil([&] { return page.msgs || page.fail; }));
  ASSERT_TRUE(page.msgs);
  ASSERT_EQ(page.msgs->size(), 2u);
  EXPECT_GT((*page.msgs)[0]->msg().rand(), (*page.msgs)[1]->msg().rand());

  // Deleting leaves a group's count, which comes from the sequences.
  bool deleted = false;
  EXPECT_EQ(group->deleteLocalMessage([&] { deleted = true; }, nullptr), 0);
  EXPECT_EQ(group->getUnReadMessageNum(), 2);
  // The answer comes before the test ends, so nothing is left in flight.
  ASSERT_TRUE(PumpUntil([&] { return deleted; }));

  // A read mark past the latest sequence gives 0 unread, not 7 - 9 = -2 or a wrapped unsigned
  // value.
  GroupSeqs("g1", 7, 9);
  EXPECT_EQ(group->getUnReadMessageNum(), 0);
  DrainMain();
}

TEST_F(ConversationTest, AGroupReadMarkIsOnlyEverRaised) {
  SignInManager();
  InitAndLoad();
  auto group = manager().getConversation(2, std::string("g1"));
  GroupSeqs("g1", 5, 0);
  auto older = TextMessage("older");
  ASSERT_EQ(group->saveMessage(older, std::string("bob"), false), 0);
  // A saved message takes the group's latest sequence at that moment, so raising it between the
  // saves gives the two messages 5 and 9.
  GroupSeqs("g1", 9, 0);
  auto newer = TextMessage("newer");
  ASSERT_EQ(group->saveMessage(newer, std::string("bob"), false), 0);
  ASSERT_EQ(older->msg().seq(), 5u);
  ASSERT_EQ(newer->msg().seq(), 9u);
  // Latest 10 and read 8 leave 2 unread and place the mark between the two messages.
  GroupSeqs("g1", 10, 8);
  ASSERT_EQ(group->getUnReadMessageNum(), 2);

  // Reading a message below the group's read mark leaves the mark; one
  // above it raises the mark to its sequence.
  Outcome below;
  // 5 is below the mark 8, so the count stays 10 - 8 = 2. The newer message moves the mark to 9,
  // leaving 10 - 9 = 1. Both counts are read right after the calls, before the server has
  // answered.
  group->setReadMessage(older, below.onSucc(), below.onFail());
  EXPECT_EQ(group->getUnReadMessageNum(), 2);
  Outcome above;
  group->setReadMessage(newer, above.onSucc(), above.onFail());
  EXPECT_EQ(group->getUnReadMessageNum(), 1);
  // The server reports go out either way; without a network they fail.
  DrainIO();
  // Waits for one answer from each call, success or failure, so that neither callback outlives its
  // Outcome.
  EXPECT_TRUE(FailRequestsUntil(
      [&] { return below.succ + below.fails.size() + above.succ + above.fails.size() == 2; }));
  // The failed server report does not take the raised mark back.
  EXPECT_EQ(group->getUnReadMessageNum(), 1);
  DrainMain();
}

TEST_F(ConversationTest, MessageNamesItsConversation) {
  // A message that was never saved or sent still names a conversation, an unbound one, so the
  // result can be used without a null check.
  auto fresh = TextMessage("x")->getConversation();
  EXPECT_EQ(fresh->getReceiver(), imcore::kNullSid);
  SignInManager();
  InitAndLoad();
  auto bob = manager().getConversation(1, std::string("bob"));
  auto msg = TextMessage("y");
  ASSERT_EQ(bob->saveMessage(msg, std::string("bob"), true), 0);
  auto named = msg->getConversation();
  EXPECT_EQ(named->getReceiver(), "bob");
  EXPECT_EQ(named->getSelfIdentifier(), kAlice);
}

}  // namespace
