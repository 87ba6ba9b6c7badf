/*
 * Exercises the lookup between textual identifiers and numeric tiny ids, first through the
 * callback calls and then through the two sub-tasks that a parent task drives. The fixture signs
 * in alice as 10001, so one mapping is known from the start. A test may add mappings with Put,
 * then starts a lookup, picks up the captured request, answers it through its closure and checks
 * both the result and what the cache has learnt. Requests are numbered from zero within a test,
 * and a lookup the cache can settle must send none.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "TestEnv.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/T2UTask.h"
#include "imkit/imcore/src/U2TTask.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/ZELUserMap.h"
#include "svccmd_im_open_tinyid_to_userid.pb.h"
#include "svccmd_im_open_userid_to_tinyid.pb.h"

namespace imcore::testing {
namespace {

namespace u2t = corvane::im::im_service::im_open::userid_to_tinyid;
namespace t2u = corvane::im::im_service::im_open::tinyid_to_userid;

// The tiny id is not set here, so such a user prints a trailing 0 in its key, as in
// "884:bob:1400000001:0". Type and app id match the records of UserIdReply, which lets cached and
// answered users be compared in one form.
ZELUser Account(const std::string& identifier) {
  ZELUser user;
  user.account_type = "884";
  user.app_id_at_3rd = "1400000001";
  user.identifier = identifier;
  return user;
}

// Keeps the order of the list, so a comparison of keys checks the order of the users as well as
// their fields.
std::vector<std::string> Keys(const std::vector<ZELUser>& users) {
  std::vector<std::string> keys;
  for (const ZELUser& user : users) keys.push_back(user.ToKey());
  return keys;
}

// What one conversion call answered.
struct ConversionAnswer {
  // Both callbacks count here, so a value of 1 means that exactly one of the two ran, and ran
  // once.
  int calls = 0;
  std::vector<ZELUser> users;
  int code = 0;
  std::string text;
  // The callback holds a pointer to this object and writes into it, so the object must stay in
  // place until the request has been answered.
  IdCvt::UsersFn Success() {
    return [this](const std::vector<ZELUser>& got) {
      ++calls;
      users = got;
    };
  }
  IdCvt::ErrorFn Error() {
    return [this](int c, const std::string& t) {
      ++calls;
      code = c;
      text = t;
    };
  }
};

// Serves for both directions: the tests also hand these bytes to tiny id lookups, which read the
// same records from them. The records keep the order given, which some tests rely on.
std::string UserIdReply(const std::vector<std::pair<std::string, uint64_t>>& records) {
  u2t::RspBody reply;
  reply.mutable_msg_cmd_error_code()->set_uint32_code(0);
  for (const auto& [identifier, tinyid] : records) {
    auto* id = reply.add_rpt_msg_user_id();
    id->set_bytes_uidtype("884");
    id->set_uint32_userappid(1400000001);
    id->set_bytes_userid(identifier);
    id->set_uint64_tinyid(tinyid);
  }
  return reply.SerializeAsString();
}

class IdCvtTest : public CoreTest {
 protected:
  // The converter belongs to the signed-in user's object, so it can be fetched only after SignIn,
  // and the fixture merely borrows the pointer.
  void SetUp() override {
    CoreTest::SetUp();
    StartCore();
    SignIn("alice", "10001");
    cvt_ = ctx().GetUserImp("alice")->GetIdCvt();
  }
  // Waits for the request with this index and answers it with raw bytes, which may be malformed on
  // purpose. A failed ASSERT leaves only this helper, not the test that called it.
  void Answer(size_t index, const std::string& reply, std::string* body = nullptr) {
    SsoCall call;
    ASSERT_TRUE(env_.WaitForSso(index, &call));
    if (body != nullptr) *body = call.body;
    // The tests look at the result right after Answer, so they count on the callback having run
    // before OnSuccess returns. Release comes last because the closure is not to be used after it.
    call.closure->OnSuccess(reply);
    call.closure->Release();
  }
  IdCvt* cvt_ = nullptr;
};

TEST_F(IdCvtTest, TheSignedInAccountIsKnownLocally) {
  std::vector<ZELUser> users{Account("alice")};
  ConversionAnswer answer;
  // With everything known the success callback runs inside the call itself. Resolved users are
  // taken out of the caller's list, which is why it ends up empty.
  cvt_->UserIdToTinyId(users, answer.Success(), answer.Error());
  EXPECT_EQ(answer.calls, 1);
  EXPECT_EQ(Keys(answer.users), (std::vector<std::string>{"884:alice:1400000001:10001"}));
  EXPECT_EQ(answer.users[0].tinyid_str, "10001");
  EXPECT_TRUE(users.empty());
  EXPECT_EQ(env_.SsoCount(), 0u);
}

// Compares the exact bytes, so a changed field number or an extra field shows up. The length 1c is
// 28: 5 bytes for the type, 6 for the numeric app id, 5 for "bob" and 12 for the app id as text.
TEST_F(IdCvtTest, AnIdentifierRequestCarriesTheSdkDataAndFieldsOneTwoThreeSix) {
  std::vector<ZELUser> users{Account("bob")};
  ConversionAnswer answer;
  cvt_->UserIdToTinyId(users, answer.Success(), answer.Error());
  SsoCall call;
  ASSERT_TRUE(env_.WaitForSso(0, &call));
  EXPECT_EQ(call.command, "openim.pbuseridtotinyid");
  EXPECT_EQ(call.timeout, 0u);
  // 0a 06 {08 1400000001} 12 1c {0a "884" 10 1400000001 1a "bob" 32 "1400000001"}
  EXPECT_EQ(BytesToHexString(call.body),
            "0a0608819cc99b05121c0a0338383410819cc99b051a03626f62320a31343030303030303031");
  // A transport error reaches the error callback with its code and text unchanged.
  call.closure->OnError(6206, "timed out");
  call.closure->Release();
  EXPECT_EQ(answer.code, 6206);
  EXPECT_EQ(answer.text, "timed out");
}

TEST_F(IdCvtTest, CachedEntriesComeFirstAndLowTinyIdsAreDropped) {
  cvt_->Put(Account("carol"), 30001);
  std::vector<ZELUser> users{Account("bob"), Account("carol"), Account("dave")};
  ConversionAnswer answer;
  cvt_->UserIdToTinyId(users, answer.Success(), answer.Error());
  // Only what went to the server stays in the caller's list.
  EXPECT_EQ(Keys(users), (std::vector<std::string>{"884:bob:1400000001:0", "884:dave:1400000001:0"}));
  EXPECT_EQ(answer.calls, 0);
  // The reply names dave first, but his 999 is too low to be accepted in this direction, so only
  // bob is appended after the cached carol.
  Answer(0, UserIdReply({{"dave", 999}, {"bob", 20001}}));
  EXPECT_EQ(answer.calls, 1);
  EXPECT_EQ(Keys(answer.users), (std::vector<std::string>{"884:carol:1400000001:30001",
                                                          "884:bob:1400000001:20001"}));
  // Log lines travel through a queue, so the sink must be flushed before its lines are counted.
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("tinyidConvert failed: identifier=dave"), 1u);
  // The answer is cached; the dropped one is not.
  std::vector<ZELUser> again{Account("bob"), Account("dave")};
  std::vector<ZELUser> found;
  // The local lookup splits its input: resolved users move to the second list and the unresolved
  // remain in the first, here dave.
  cvt_->localUserIdToTinyId(again, found);
  EXPECT_EQ(Keys(found), (std::vector<std::string>{"884:bob:1400000001:20001"}));
  EXPECT_EQ(Keys(again), (std::vector<std::string>{"884:dave:1400000001:0"}));
}

TEST_F(IdCvtTest, AReplyWithAnErrorCodeAndNoRecordsGivesTheCachedOnes) {
  cvt_->Put(Account("carol"), 30001);
  std::vector<ZELUser> users{Account("carol"), Account("bob")};
  ConversionAnswer answer;
  cvt_->UserIdToTinyId(users, answer.Success(), answer.Error());
  u2t::RspBody reply;
  reply.mutable_msg_cmd_error_code()->set_uint32_code(70001);
  Answer(0, reply.SerializeAsString());
  // The error callback would have stored a code, so 0 together with a filled user list shows that
  // success was called, in spite of the 70001 inside the reply body.
  EXPECT_EQ(answer.code, 0);
  EXPECT_EQ(Keys(answer.users), (std::vector<std::string>{"884:carol:1400000001:30001"}));
}

TEST_F(IdCvtTest, AnUnparsableReplyFailsWith6001) {
  std::vector<uint64_t> tinyids{20001};
  ConversionAnswer answer;
  cvt_->TinyIdToUserId(tinyids, answer.Success(), answer.Error());
  // 0a opens a length-delimited field, and ff announces a further length byte that never comes, so
  // parsing must fail.
  Answer(0, std::string("\x0a\xff", 2));
  EXPECT_EQ(answer.code, 6001);
  EXPECT_EQ(answer.text, "parse resp failed");
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("TinyIdToUserId ParseFromString failed"), 1u);
}

TEST_F(IdCvtTest, TinyIdsZeroAndTenThousandVanishWithoutARequest) {
  cvt_->Put(Account("carol"), 30001);
  // Neither 0 nor 10000 is looked up or reported, and both leave the caller's list. This is not a
  // lower bound: the next test shows 999 being sent.
  std::vector<uint64_t> tinyids{0, 10000, 30001};
  ConversionAnswer answer;
  cvt_->TinyIdToUserId(tinyids, answer.Success(), answer.Error());
  EXPECT_EQ(answer.calls, 1);
  EXPECT_EQ(Keys(answer.users), (std::vector<std::string>{"884:carol:1400000001:30001"}));
  EXPECT_TRUE(tinyids.empty());
  EXPECT_EQ(env_.SsoCount(), 0u);

  std::vector<uint64_t> empty;
  ConversionAnswer none;
  // An empty list still gets its one success call, so a caller can wait for the callback without
  // checking for emptiness first.
  cvt_->TinyIdToUserId(empty, none.Success(), none.Error());
  EXPECT_EQ(none.calls, 1);
  EXPECT_TRUE(none.users.empty());
}

// Differs from the identifier direction in that a low tiny id such as 999 is kept, returned and
// cached. The result follows the order of the reply, not that of the request. On the wire 10 is
// the tag, a19c01 is 20001 and e707 is 999.
TEST_F(IdCvtTest, TinyIdRequestsKeepEveryRecordOfTheReply) {
  std::vector<uint64_t> tinyids{0, 20001, 10000, 999};
  ConversionAnswer answer;
  cvt_->TinyIdToUserId(tinyids, answer.Success(), answer.Error());
  EXPECT_EQ(tinyids, (std::vector<uint64_t>{20001, 999}));
  std::string body;
  Answer(0, UserIdReply({{"low", 999}, {"bob", 20001}}), &body);
  // No SdkData; one tag per tiny id.
  EXPECT_EQ(BytesToHexString(body), "10a19c0110e707");
  EXPECT_EQ(Keys(answer.users),
            (std::vector<std::string>{"884:low:1400000001:999", "884:bob:1400000001:20001"}));
  std::map<uint64_t, std::string> known;
  // The set lookups return what they could not resolve, so an empty result means that every id was
  // found.
  EXPECT_TRUE(cvt_->localTinyIdSetToUserIds({999, 20001}, known).empty());
  EXPECT_EQ(known[999], "low");
}

TEST_F(IdCvtTest, TheFirstMappingLearntWins) {
  cvt_->Put(Account("bob"), 20001);
  // Does not replace the first mapping: bob still converts to 20001, while 20002 now leads to bob
  // too.
  cvt_->Put(Account("bob"), 20002);
  std::map<std::string, uint64_t> tinyids;
  EXPECT_TRUE(cvt_->localUserIdSetToTinyIds({"bob"}, tinyids).empty());
  EXPECT_EQ(tinyids["bob"], 20001u);
  // The second tiny id becomes another key of the same record.
  std::map<uint64_t, std::string> identifiers;
  EXPECT_TRUE(cvt_->localTinyIdSetToUserIds({20001, 20002}, identifiers).empty());
  EXPECT_EQ(identifiers[20002], "bob");
  // A packed run of tiny ids is read as well.
  t2u::ReqBody packed;
  // Tag 12 with length 4 wraps the values a19c01 (20001) and 05 (5). A protobuf parser takes a
  // repeated number field in packed form as well as one tag per value.
  ASSERT_TRUE(packed.ParseFromString(std::string("\x12\x04\xa1\x9c\x01\x05", 6)));
  EXPECT_EQ(packed.rpt_uint64_tiny_id_size(), 2);
}

// Drives one conversion sub-task from its own run, as message tasks do.
template <class Child>
class Driver final : public IMCoreTask {
 public:
  Driver(const std::string& owner, Child* child, std::mutex* mutex, std::condition_variable* cv,
         bool* finished)
      : IMCoreTask(owner), child_(child), mutex_(mutex), cv_(cv), finished_(finished) {}
  // Runs once to start the child and again when its reply is in. While call() returns false the
  // task stays waiting; once it returns true the child's results are complete and the test is
  // woken. The parent link is set before call() because a waiting child depends on it.
  int run() override {
    child_->parent = this;
    if (!child_->call()) return kTaskWaiting;
    {
      // The flag changes under the mutex, so a waiter cannot check it, miss the notification and
      // then sleep on.
      std::lock_guard<std::mutex> lock(*mutex_);
      *finished_ = true;
    }
    cv_->notify_all();
    return Finish();
  }

 private:
  Child* child_;
  std::mutex* mutex_;
  std::condition_variable* cv_;
  bool* finished_;
};

class ConversionTaskTest : public IdCvtTest {
 protected:
  template <class Child>
  void Start(Child* child) {
    (new Driver<Child>("alice", child, &mutex_, &cv_, &finished_))->work();
  }
  // Gives false when the time limit passes first. A test reads the child's results only after this
  // returns true, since until then the driver may still be working on them.
  bool WaitFinished() {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, kWaitLimit, [&] { return finished_; });
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  bool finished_ = false;
};

TEST_F(ConversionTaskTest, U2TAsksForTheUnknownNonEmptyIdentifiersInOrder) {
  cvt_->Put(Account("carol"), 30001);
  U2TTask task("alice");
  // The request below lists bob before dave although they are written the other way round here:
  // the task asks in sorted order, without the empty name and without the cached carol.
  task.identifiers = {"", "dave", "carol", "bob"};
  Start(&task);
  SsoCall call;
  ASSERT_TRUE(env_.WaitForSso(0, &call));
  EXPECT_EQ(call.command, "openim.pbuseridtotinyid");
  u2t::ReqBody request;
  ASSERT_TRUE(request.ParseFromString(call.body));
  EXPECT_EQ(request.msg_sdk_data().uint32_sdk_appid(), 1400000001u);
  ASSERT_EQ(request.rpt_msg_user_id_size(), 2);
  EXPECT_EQ(request.rpt_msg_user_id(0).bytes_userid(), "bob");
  EXPECT_EQ(request.rpt_msg_user_id(1).bytes_userid(), "dave");
  EXPECT_EQ(request.rpt_msg_user_id(1).bytes_userappid(), "1400000001");
  // The tiny id is left unset in the question, not sent as 0.
  EXPECT_FALSE(request.rpt_msg_user_id(1).has_uint64_tinyid());
  // As in the callback path, dave's 12 is too low and he is missing from the result, yet the task
  // still ends without an error.
  call.closure->OnSuccess(UserIdReply({{"bob", 20001}, {"dave", 12}}));
  call.closure->Release();
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ(task.error_code, 0);
  EXPECT_EQ(task.tinyids, (std::map<std::string, uint64_t>{{"bob", 20001}, {"carol", 30001}}));
}

TEST_F(ConversionTaskTest, U2TWithEverythingCachedSendsNothing) {
  U2TTask task("alice");
  task.identifiers = {"alice", ""};
  Start(&task);
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ(task.tinyids, (std::map<std::string, uint64_t>{{"alice", 10001}}));
  EXPECT_EQ(env_.SsoCount(), 0u);
}

TEST_F(ConversionTaskTest, T2UAsksForTenThousandButNeverForZero) {
  T2UTask task("alice");
  // Here 10000 does go to the server, unlike in the callback call, which drops it. 0 is skipped
  // and 10001 is known from the sign-in.
  task.tinyids = {0, 10000, 10001};
  Start(&task);
  SsoCall call;
  ASSERT_TRUE(env_.WaitForSso(0, &call));
  t2u::ReqBody request;
  ASSERT_TRUE(request.ParseFromString(call.body));
  ASSERT_EQ(request.rpt_uint64_tiny_id_size(), 1);
  EXPECT_EQ(request.rpt_uint64_tiny_id(0), 10000u);
  call.closure->OnSuccess(UserIdReply({{"admin", 10000}}));
  call.closure->Release();
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ(task.identifiers,
            (std::map<uint64_t, std::string>{{10000, "admin"}, {10001, "alice"}}));
}

TEST_F(ConversionTaskTest, T2UPassesAnErrorOnAndAnUnparsableReplyIs6001) {
  T2UTask failing("alice");
  failing.tinyids = {20001};
  Start(&failing);
  SsoCall call;
  ASSERT_TRUE(env_.WaitForSso(0, &call));
  call.closure->OnError(6012, "no network when send pkg");
  call.closure->Release();
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ(failing.error_code, 6012);
  EXPECT_EQ(failing.error_text, "no network when send pkg");

  // Without this reset the next WaitFinished would return at once, on the flag left by the first
  // task.
  finished_ = false;
  T2UTask garbled("alice");
  garbled.tinyids = {20001};
  Start(&garbled);
  // This is the second request of the test, hence index 1; the failed lookup left nothing cached
  // for 20001. The bytes promise five bytes of content and then end.
  Answer(1, std::string("\x12\x05", 2));
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ(garbled.error_code, 6001);
  EXPECT_EQ(garbled.error_text, "parse rsp failed");
}

// The result is ordered by tiny id, so carol with 0 comes before bob, and a tiny id of 0 is kept
// here. Since the input is walked in name order, bobby overwrites bob when both have 20001.
TEST_F(IdCvtTest, ConversionResultsBecomeRecordsKeyedByTinyId) {
  struct Case {
    std::map<std::string, uint64_t> input;
    std::vector<std::string> keys;
  };
  const std::vector<Case> cases = {
      {{}, {}},
      {{{"bob", 20001}, {"carol", 0}}, {"884:carol:1400000001:0", "884:bob:1400000001:20001"}},
      // Same tiny id twice: the identifier that sorts later stays.
      {{{"bob", 20001}, {"bobby", 20001}}, {"884:bobby:1400000001:20001"}},
  };
  for (const Case& c : cases) {
    const std::map<uint64_t, ZELUser> users = BuildZELUserMap("alice", c.input);
    std::vector<std::string> keys;
    for (const auto& [tinyid, user] : users) {
      EXPECT_EQ(user.tinyid, tinyid);
      EXPECT_EQ(user.tinyid_str, Uint64ToString(tinyid));
      keys.push_back(user.ToKey());
    }
    EXPECT_EQ(keys, c.keys);
  }
  // Not signed in: the placeholder's default record leaves both texts empty.
  const auto stranger = BuildZELUserMap("nobody", {{"bob", 5}});
  // Account type and app id come from the signed-in owner; an unknown owner leaves both empty, but
  // the identifier and the tiny id are still filled in.
  EXPECT_EQ(stranger.at(5).ToKey(), ":bob::5");
}

}  // namespace
}  // namespace imcore::testing
