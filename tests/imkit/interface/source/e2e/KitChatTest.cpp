// Chat between two kits, as between two devices: one loopback IM access
// point in this process and two kit processes (kit_peer), each with its own
// data folder, signed in as alice and bob. The transport, the login kit and
// the core are process-wide, so two accounts need two processes. Every wait
// is bounded.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "testnet/imserver/ImServer.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/imkit/interface/source/e2e/KitProcess.h"

namespace {

using namespace std::chrono_literals;
using kitpeer::Fields;
using kitpeer::KitProcess;

constexpr uint32_t kSdkAppId = 1400012345;
constexpr uint64_t kAliceTinyId = 10001;
constexpr uint64_t kBobTinyId = 20001;

class KitChatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server_.start(testnet::ImServerOptions{}, &error)) << error;
    server_.addUserSig(kSdkAppId, "alice", "sig-of-alice", kAliceTinyId);
    server_.addUserSig(kSdkAppId, "bob", "sig-of-bob", kBobTinyId);
    server_.addAccount({"0", kSdkAppId, "alice", kAliceTinyId, 0});
    server_.addAccount({"0", kSdkAppId, "bob", kBobTinyId, 0});
  }
  void TearDown() override {
    if (HasFailure()) kitpeer::dumpKits(kits_);
    kits_.clear();
    server_.stop();
  }

  // Starts (or starts again) the kit of `name` on its data folder.
  KitProcess& Launch(const std::string& name) {
    return kitpeer::launchKit(kits_, home_.path(), name, server_.tcpPort(), server_.httpPort(),
                              kSdkAppId);
  }
  static void SignIn(KitProcess& kit, const std::string& name) {
    kit.send("login " + name + " sig-of-" + name);
    EXPECT_EQ(kit.next("login "), "login ok");
  }
  // Ends the kit's process by its own "quit".
  void Quit(const std::string& name) {
    KitProcess& kit = *kits_[name];
    kit.send("quit");
    EXPECT_EQ(kit.next("quit"), "quit");
    const std::optional<int> status = kit.waitForExit();
    ASSERT_TRUE(status) << name << " did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << name << " ended with " << *status;
  }

  // Bob's message listener hears one message: alice's text, not his own.
  static void ExpectNewTextFromAlice(KitProcess& bob, const std::string& text) {
    const auto arrived = bob.next("new ");
    ASSERT_TRUE(arrived);
    const auto fields = Fields(*arrived);
    EXPECT_EQ(fields.at("sender"), "alice");
    EXPECT_EQ(fields.at("self"), "0");
    EXPECT_EQ(fields.at("elems"), "1");
    EXPECT_EQ(fields.at("elem0"), "text:" + text);
  }

  // Both sides hold one conversation with the other account, whose local
  // history is the one text `text` from alice.
  void ExpectOneConversationWithTheText(KitProcess& alice, KitProcess& bob,
                                        const std::string& text) {
    alice.send("convs");
    EXPECT_EQ(alice.next("convs"), "convs 1 1:bob");
    bob.send("convs");
    EXPECT_EQ(bob.next("convs"), "convs 1 1:alice");
    for (KitProcess* kit : {&alice, &bob}) {
      kit->send(std::string("local ") + (kit == &alice ? "bob" : "alice") + " 20");
      ASSERT_EQ(kit->next("local "), "local 1");
      const auto stored = kit->next("msg ");
      ASSERT_TRUE(stored);
      const auto fields = Fields(*stored);
      EXPECT_EQ(fields.at("sender"), "alice");
      EXPECT_EQ(fields.at("self"), kit == &alice ? "1" : "0");
      EXPECT_EQ(fields.at("elem0"), "text:" + text);
    }
  }

  plat::ScopedTestHome home_;
  testnet::ImServer server_;
  kitpeer::KitMap kits_;
};

TEST_F(KitChatTest, ATextReachesTheSignedInPeerAndBothKeepIt) {
  KitProcess& alice = Launch("alice");
  KitProcess& bob = Launch("bob");
  SignIn(alice, "alice");
  SignIn(bob, "bob");
  ASSERT_FALSE(HasFailure());

  const std::string text = "Hello Bob, class at eight?";
  alice.send("send bob " + text);
  EXPECT_EQ(alice.next("send "), "send ok 2") << "the success block sees the message sent";

  ExpectNewTextFromAlice(bob, text);

  ExpectOneConversationWithTheText(alice, bob, text);
  EXPECT_EQ(bob.all("new ").size(), 1u) << "delivered once";
  EXPECT_TRUE(alice.all("new ").empty()) << "alice's own message is no new message to her";
}

TEST_F(KitChatTest, ATextSentWhileThePeerIsGoneArrivesWithItsNextSignIn) {
  KitProcess& alice = Launch("alice");
  {
    KitProcess& bob = Launch("bob");
    SignIn(alice, "alice");
    SignIn(bob, "bob");
    bob.send("logout");
    EXPECT_EQ(bob.next("logout "), "logout ok");
    Quit("bob");
  }
  ASSERT_FALSE(HasFailure());

  const std::string text = "Lesson moved to Friday";
  alice.send("send bob " + text);
  EXPECT_EQ(alice.next("send "), "send ok 2");
  EXPECT_EQ(server_.offlineCount(kBobTinyId), 1u) << "kept for bob";

  // Bob's device again: the same data folder, storage first, then sign-in;
  // the message comes with the sync that follows the sign-in.
  KitProcess& bob = Launch("bob");
  bob.send("storage bob");
  EXPECT_EQ(bob.next("storage "), "storage ok");
  SignIn(bob, "bob");
  ExpectNewTextFromAlice(bob, text);
  EXPECT_EQ(server_.offlineCount(kBobTinyId), 0u) << "taken by bob's sync";

  ExpectOneConversationWithTheText(alice, bob, text);
  EXPECT_EQ(bob.all("new ").size(), 1u);
}

// The local server set's seeded student signs in with the identity the
// project's content gives it, as the application's sign-in will; another
// signature for the same identifier is refused.
TEST_F(KitChatTest, TheSeededStudentSignsInToTheLocalAccessPoint) {
  testnet::LocalContent content;
  std::string error;
  ASSERT_TRUE(content.load(testnet::LocalContent::defaultFolder(), &error)) << error;
  // No application server here: the history's links name none.
  content.applyTo(server_, "");
  const testnet::LocalAccount* student = nullptr;
  for (const auto& account : content.accounts()) {
    if (account.profile["user_type"].asString() == "1") student = &account;
  }
  ASSERT_TRUE(student) << "the content seeds no student";

  KitProcess& kit = Launch(student->imIdentifier);
  kit.send("login " + student->imIdentifier + " " + student->imUserSig + "-changed");
  const auto refused = kit.next("login ");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->rfind("login fail 70001 ", 0), 0u) << *refused;

  kit.send("login " + student->imIdentifier + " " + student->imUserSig);
  EXPECT_EQ(kit.next("login "), "login ok");
  kit.send("logout");
  EXPECT_EQ(kit.next("logout "), "logout ok");
}

// Profiles and friend groups travel between the kits through the access
// point's relation records.
TEST_F(KitChatTest, ANicknameAndSignatureSetByOneKitAreReadByTheOther) {
  KitProcess& alice = Launch("alice");
  KitProcess& bob = Launch("bob");
  SignIn(alice, "alice");
  SignIn(bob, "bob");
  ASSERT_FALSE(HasFailure());

  alice.send("nick Alice A.");
  EXPECT_EQ(alice.next("nick "), "nick ok");
  alice.send("signature Teaches at eight");
  EXPECT_EQ(alice.next("signature "), "signature ok");

  bob.send("users alice");
  EXPECT_EQ(bob.next("users "), "users 1");
  EXPECT_EQ(bob.next("user "),
            "user id=alice|nick=Alice A.|signature=Teaches at eight|remark=|groups=");
  EXPECT_EQ(server_.relationRecord(kAliceTinyId).profileTags.at("Tag_Profile_IM_Nick"),
            "Alice A.");
}

TEST_F(KitChatTest, ARemarkAndAFriendGroupShowInTheOwnersFriendReads) {
  server_.makeFriends(kAliceTinyId, kBobTinyId);
  KitProcess& alice = Launch("alice");
  SignIn(alice, "alice");
  ASSERT_FALSE(HasFailure());

  alice.send("remark bob My student");
  EXPECT_EQ(alice.next("remark "), "remark ok");
  alice.send("friends bob");
  EXPECT_EQ(alice.next("friends "), "friends 1");
  EXPECT_EQ(alice.next("user "), "user id=bob|nick=|signature=|remark=My student|groups=");

  alice.send("newgroup Students bob");
  EXPECT_EQ(alice.next("newgroup "), "newgroup ok 1");
  alice.send("groups");
  EXPECT_EQ(alice.next("groups "), "groups 1");
  EXPECT_EQ(alice.next("group "), "group name=Students|count=1|friends=bob");
  alice.send("friends bob");
  EXPECT_EQ(alice.next("friends "), "friends 1");
  EXPECT_EQ(alice.next("user "), "user id=bob|nick=|signature=|remark=My student|groups=Students");
}

// The friend cache between two kits: bob is alice's friend (and she his)
// and in her friend group; alice's kit keeps its friend cache on, which the
// sign-in fills from the access point before it reports.
TEST_F(KitChatTest, TheFriendCacheHoldsTheFriendAfterSignIn) {
  testnet::RelationRecord aliceRecord;
  aliceRecord.friends.emplace(kBobTinyId, testnet::RelationFriend());
  aliceRecord.friendGroups["Students"] = {kBobTinyId};
  aliceRecord.friendListTimestamp = 1700000000;
  aliceRecord.friendListInfoSeq = 3;
  server_.setRelationRecord(kAliceTinyId, aliceRecord);
  testnet::RelationRecord bobRecord;
  bobRecord.profileTags["Tag_Profile_IM_Nick"] = "Bob B.";
  bobRecord.friends.emplace(kAliceTinyId, testnet::RelationFriend());
  server_.setRelationRecord(kBobTinyId, bobRecord);

  KitProcess& alice = Launch("alice");
  alice.send("proxy on");
  EXPECT_EQ(alice.next("proxy ok"), "proxy ok");
  SignIn(alice, "alice");
  ASSERT_FALSE(HasFailure());

  EXPECT_EQ(alice.next("proxy status "), "proxy status 2");
  alice.send("proxystatus");
  EXPECT_EQ(alice.next("proxystatus "), "proxystatus 2");
  const std::string bobLine = "user id=bob|nick=Bob B.|signature=|remark=|groups=Students";
  alice.send("proxylist");
  EXPECT_EQ(alice.next("proxylist "), "proxylist 1");
  EXPECT_EQ(alice.next("user "), bobLine);
  alice.send("friendlist");
  EXPECT_EQ(alice.next("friendlist "), "friendlist 1");
  EXPECT_EQ(alice.next("user "), bobLine);
  alice.send("check bob");
  EXPECT_EQ(alice.next("check "), "check 1");
  EXPECT_EQ(alice.next("relation "), "relation id=bob|type=3|status=0");
}

// Two kits become friends and part again: bob takes requests only with
// his confirmation; alice asks, bob's kit hears the request and agrees
// and adds her; both friend lists and both friend caches then hold the
// other; alice's deletion of both sides empties both again.
TEST_F(KitChatTest, TwoKitsBecomeFriendsByRequestAndAnswerAndPartAgain) {
  KitProcess& alice = Launch("alice");
  KitProcess& bob = Launch("bob");
  alice.send("proxy on");
  EXPECT_EQ(alice.next("proxy ok"), "proxy ok");
  bob.send("proxy on");
  EXPECT_EQ(bob.next("proxy ok"), "proxy ok");
  SignIn(alice, "alice");
  SignIn(bob, "bob");
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(alice.next("proxy status 2"), "proxy status 2");
  EXPECT_EQ(bob.next("proxy status 2"), "proxy status 2");

  bob.send("allow 1");
  EXPECT_EQ(bob.next("allow "), "allow ok");
  EXPECT_EQ(server_.relationRecord(kBobTinyId).profileTags.at("Tag_Profile_IM_AllowType"),
            "AllowType_Type_NeedConfirm");

  alice.send("addfriend bob May I join your class?");
  const auto added = alice.next("addfriend ");
  ASSERT_TRUE(added);
  EXPECT_EQ(added->rfind("addfriend ok 1", 0), 0u) << *added;
  EXPECT_EQ(alice.next("result ")->rfind("result id=bob|status=", 0), 0u);
  EXPECT_EQ(bob.next("proxy req "), "proxy req alice:May I join your class?");
  EXPECT_TRUE(server_.relationRecord(kAliceTinyId).friends.empty()) << "not before bob agrees";

  bob.send("respond alice 1");
  EXPECT_EQ(bob.next("respond "), "respond ok 1");
  EXPECT_EQ(bob.next("result "), "result id=alice|status=0");

  EXPECT_EQ(alice.next("proxy add "), "proxy add bob");
  EXPECT_EQ(bob.next("proxy add "), "proxy add alice");
  alice.send("friendlist");
  EXPECT_EQ(alice.next("friendlist "), "friendlist 1");
  EXPECT_EQ(alice.next("user ")->rfind("user id=bob|", 0), 0u);
  bob.send("friendlist");
  EXPECT_EQ(bob.next("friendlist "), "friendlist 1");
  EXPECT_EQ(bob.next("user ")->rfind("user id=alice|", 0), 0u);
  alice.send("proxylist");
  EXPECT_EQ(alice.next("proxylist "), "proxylist 1");
  EXPECT_EQ(alice.next("user ")->rfind("user id=bob|", 0), 0u);
  bob.send("proxylist");
  EXPECT_EQ(bob.next("proxylist "), "proxylist 1");
  EXPECT_EQ(bob.next("user ")->rfind("user id=alice|", 0), 0u);

  alice.send("delfriend 2 bob");
  EXPECT_EQ(alice.next("delfriend "), "delfriend ok 1");
  EXPECT_EQ(alice.next("result "), "result id=bob|status=0");
  EXPECT_EQ(bob.next("proxy del "), "proxy del alice");
  alice.send("friendlist");
  EXPECT_EQ(alice.next("friendlist "), "friendlist 0");
  bob.send("friendlist");
  EXPECT_EQ(bob.next("friendlist "), "friendlist 0");
  alice.send("proxylist");
  EXPECT_EQ(alice.next("proxylist "), "proxylist 0");
  EXPECT_TRUE(server_.relationRecord(kAliceTinyId).friends.empty());
  EXPECT_TRUE(server_.relationRecord(kBobTinyId).friends.empty());
}

// A request that waits for bob: his kit lists it among his pending
// requests and his future friends, reports the list as seen and removes
// it; it finds alice by her nickname, and alice's next sign-in fetches her
// own profile, so that her text carries her nickname.
TEST_F(KitChatTest, ARequestWaitsInTheListsOfTheOneAskedUntilHeRemovesIt) {
  KitProcess& alice = Launch("alice");
  KitProcess& bob = Launch("bob");
  SignIn(alice, "alice");
  SignIn(bob, "bob");
  ASSERT_FALSE(HasFailure());
  alice.send("nick Alice Liddell");
  EXPECT_EQ(alice.next("nick "), "nick ok");
  bob.send("allow 1");
  EXPECT_EQ(bob.next("allow "), "allow ok");
  EXPECT_EQ(server_.relationRecord(kBobTinyId).profileTags.at("Tag_Profile_IM_AllowType"),
            "AllowType_Type_NeedConfirm");

  alice.send("addfriend bob May I join your class?");
  EXPECT_EQ(alice.next("addfriend ")->rfind("addfriend ok 1", 0), 0u);
  ASSERT_EQ(server_.relationRecord(kBobTinyId).requestsFrom.count(kAliceTinyId), 1u);

  bob.send("pendency 1");
  EXPECT_EQ(bob.next("pendency "), "pendency ok 1");
  EXPECT_EQ(bob.next("pending "),
            "pending id=alice|wording=May I join your class?|source=AddSource_Type_Unknow|type=1");
  bob.send("future 1 1");
  EXPECT_EQ(bob.next("future "), "future ok 1");
  EXPECT_EQ(bob.next("future "), "future id=alice|type=1|nick=Alice Liddell|wording=May I join your class?");

  bob.send("pendencyreport 1");
  EXPECT_EQ(bob.next("pendencyreport "), "pendencyreport ok");
  EXPECT_EQ(server_.relationRecord(kBobTinyId).pendencyReportTime, 1u);
  bob.send("delpendency 1 alice");
  EXPECT_EQ(bob.next("delpendency "), "delpendency ok 1");
  EXPECT_EQ(bob.next("result "), "result id=alice|status=0");
  bob.send("pendency 1");
  EXPECT_EQ(bob.next("pendency "), "pendency ok 0");

  bob.send("search Alice Liddell");
  EXPECT_EQ(bob.next("search "), "search ok 1 1");
  EXPECT_EQ(bob.next("user ")->rfind("user id=alice|nick=Alice Liddell|", 0), 0u);

  alice.send("logout");
  EXPECT_EQ(alice.next("logout "), "logout ok");
  SignIn(alice, "alice");
  const size_t before = server_.sentMessages().size();
  alice.send("send bob good morning");
  EXPECT_EQ(alice.next("send "), "send ok 2");
  const auto sent = server_.sentMessages();
  ASSERT_EQ(sent.size(), before + 1);
  // The nickname travels only in the head's extra information: the text
  // is "good morning".
  EXPECT_NE(sent.back().serverMsg.find("Alice Liddell"), std::string::npos);
}

// A group chat on the access point: alice owns a "Private" group, invites
// bob, they talk in it, both read its member list, bob leaves and hears
// no more of it.
TEST_F(KitChatTest, TwoKitsChatInAGroupUntilOneLeaves) {
  constexpr const char* kGroup = "@TGS#private1";
  testnet::GroupRecord group;
  group.type = "Private";
  group.name = "Evening class";
  group.owner = kAliceTinyId;
  group.members = {{kAliceTinyId, 400, 1700000000, "Teacher", 0, {}}};
  server_.setGroup(kGroup, group);
  KitProcess& alice = Launch("alice");
  KitProcess& bob = Launch("bob");
  SignIn(alice, "alice");
  SignIn(bob, "bob");
  ASSERT_FALSE(HasFailure());

  alice.send(std::string("invite ") + kGroup + " bob");
  EXPECT_EQ(alice.next("invite "), "invite ok 1");
  EXPECT_EQ(alice.next("result "), "result id=bob|status=0");

  alice.send(std::string("gsend ") + kGroup + " Welcome to the group");
  EXPECT_EQ(alice.next("gsend "), "gsend ok 2");
  const auto welcome = bob.next("new ");
  ASSERT_TRUE(welcome);
  auto fields = Fields(*welcome);
  EXPECT_EQ(fields.at("conv"), std::string("2:") + kGroup);
  EXPECT_EQ(fields.at("sender"), "alice");
  EXPECT_EQ(fields.at("self"), "0");
  EXPECT_EQ(fields.at("elem0"), "text:Welcome to the group");

  bob.send(std::string("gsend ") + kGroup + " Thanks, glad to be here");
  EXPECT_EQ(bob.next("gsend "), "gsend ok 2");
  const auto reply = alice.next("new ");
  ASSERT_TRUE(reply);
  fields = Fields(*reply);
  EXPECT_EQ(fields.at("conv"), std::string("2:") + kGroup);
  EXPECT_EQ(fields.at("sender"), "bob");
  EXPECT_EQ(fields.at("elem0"), "text:Thanks, glad to be here");

  for (KitProcess* kit : {&alice, &bob}) {
    kit->send(std::string("members ") + kGroup);
    EXPECT_EQ(kit->next("members "), "members 2");
    EXPECT_EQ(kit->next("member "), "member id=alice|role=400");
    EXPECT_EQ(kit->next("member "), "member id=bob|role=200");
  }

  bob.send("convs");
  EXPECT_EQ(bob.next("convs"), std::string("convs 1 2:") + kGroup);
  bob.send(std::string("gquit ") + kGroup);
  EXPECT_EQ(bob.next("gquit "), "gquit ok");
  bob.send("convs");
  EXPECT_EQ(bob.next("convs"), "convs 0") << "his group conversation is gone";
  ASSERT_TRUE(server_.group(kGroup));
  EXPECT_EQ(server_.group(kGroup)->members.size(), 1u);

  alice.send(std::string("gsend ") + kGroup + " Is anyone still here?");
  EXPECT_EQ(alice.next("gsend "), "gsend ok 2");
  // A one-to-one text after it: once bob has that one, a push of the group
  // text would have come before it.
  alice.send("send bob See you tomorrow");
  EXPECT_EQ(alice.next("send "), "send ok 2");
  const auto direct = bob.next("new ");
  ASSERT_TRUE(direct);
  EXPECT_EQ(Fields(*direct).at("elem0"), "text:See you tomorrow");
  EXPECT_EQ(bob.all("new ").size(), 2u) << "the welcome and the one-to-one text only";
}

// A group made by the kit itself: alice creates a private group with bob,
// both list it, they talk in it, alice renames it and bob reads the new
// name and alice as owner from its public information.
TEST_F(KitChatTest, AGroupOneKitCreatesIsListedUsedAndRenamedForBoth) {
  KitProcess& alice = Launch("alice");
  KitProcess& bob = Launch("bob");
  SignIn(alice, "alice");
  SignIn(bob, "bob");
  ASSERT_FALSE(HasFailure());

  alice.send("gcreate Evening bob");
  const auto created = alice.next("gcreate ");
  ASSERT_TRUE(created);
  const std::string prefix = "gcreate ok ";
  ASSERT_EQ(created->rfind(prefix, 0), 0u) << *created;
  const std::string group = created->substr(prefix.size());
  ASSERT_FALSE(group.empty());

  for (KitProcess* kit : {&alice, &bob}) {
    kit->send("glist");
    EXPECT_EQ(kit->next("glist "), "glist 1");
    EXPECT_EQ(kit->next("ginfo "), "ginfo id=" + group + "|name=Evening|type=Private|owner=");
  }

  alice.send("gsend " + group + " Welcome to our group");
  EXPECT_EQ(alice.next("gsend "), "gsend ok 2");
  const auto welcome = bob.next("new ");
  ASSERT_TRUE(welcome);
  auto fields = Fields(*welcome);
  EXPECT_EQ(fields.at("conv"), "2:" + group);
  EXPECT_EQ(fields.at("sender"), "alice");
  EXPECT_EQ(fields.at("elem0"), "text:Welcome to our group");

  bob.send("gsend " + group + " Thank you");
  EXPECT_EQ(bob.next("gsend "), "gsend ok 2");
  const auto thanks = alice.next("new ");
  ASSERT_TRUE(thanks);
  fields = Fields(*thanks);
  EXPECT_EQ(fields.at("conv"), "2:" + group);
  EXPECT_EQ(fields.at("sender"), "bob");
  EXPECT_EQ(fields.at("elem0"), "text:Thank you");

  alice.send("gname " + group + " Morning");
  EXPECT_EQ(alice.next("gname "), "gname ok");
  bob.send("gpublic " + group);
  EXPECT_EQ(bob.next("gpublic "), "gpublic 1");
  EXPECT_EQ(bob.next("ginfo "), "ginfo id=" + group + "|name=Morning|type=Private|owner=alice");
}

// The local group cache of two kits: both switch it on before signing in.
// A group bob was added to while away is in his cache after his next
// sign-in; one he is added to while signed in enters it with the first
// text there; a public group of alice's is found by its name.
TEST_F(KitChatTest, TheGroupCacheFollowsTheGroupsOfBothKits) {
  KitProcess& alice = Launch("alice");
  KitProcess& bob = Launch("bob");
  for (KitProcess* kit : {&alice, &bob}) {
    kit->send("gassist");
    EXPECT_EQ(kit->next("gassist "), "gassist ok");
  }
  SignIn(alice, "alice");
  SignIn(bob, "bob");
  ASSERT_FALSE(HasFailure());
  bob.send("gcache");
  EXPECT_EQ(bob.next("gcache "), "gcache 0");

  alice.send("gcreate Evening bob");
  const auto created = alice.next("gcreate ");
  ASSERT_TRUE(created);
  const std::string prefix = "gcreate ok ";
  ASSERT_EQ(created->rfind(prefix, 0), 0u) << *created;
  const std::string first = created->substr(prefix.size());

  // Signed in again, bob's cache sync fetches the group he is now in.
  bob.send("logout");
  EXPECT_EQ(bob.next("logout "), "logout ok");
  SignIn(bob, "bob");
  ASSERT_FALSE(HasFailure());
  bob.send("gcache");
  EXPECT_EQ(bob.next("gcache "), "gcache 1");
  const auto cached = bob.next("gcached ");
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->rfind("gcached id=" + first + "|name=Evening|role=200|joined=", 0), 0u) << *cached;
  EXPECT_EQ(cached->find("joined=-"), std::string::npos) << "with his own membership";

  // A second group, bob invited while signed in: alice's first text there
  // tells his cache of it.
  alice.send("gcreate Morning");
  const auto second = alice.next("gcreate ");
  ASSERT_TRUE(second);
  ASSERT_EQ(second->rfind(prefix, 0), 0u) << *second;
  const std::string group = second->substr(prefix.size());
  alice.send("invite " + group + " bob");
  EXPECT_EQ(alice.next("invite "), "invite ok 1");
  EXPECT_EQ(alice.next("result "), "result id=bob|status=0");
  alice.send("gsend " + group + " Good morning");
  EXPECT_EQ(alice.next("gsend "), "gsend ok 2");
  const auto added = bob.next("gadd ");
  ASSERT_TRUE(added);
  EXPECT_EQ(added->rfind("gadd id=" + group + "|name=Morning|role=200|joined=", 0), 0u) << *added;
  bob.send("gcache " + group);
  EXPECT_EQ(bob.next("gcache "), "gcache 1");
  const auto held = bob.next("gcached ");
  ASSERT_TRUE(held);
  EXPECT_EQ(held->rfind("gcached id=" + group + "|name=Morning|", 0), 0u) << *held;

  // A public group of alice's, found by bob by its name.
  alice.send("gpubcreate Grammar-club");
  const auto made = alice.next("gpubcreate ");
  ASSERT_TRUE(made);
  const std::string publicPrefix = "gpubcreate ok ";
  ASSERT_EQ(made->rfind(publicPrefix, 0), 0u) << *made;
  const std::string club = made->substr(publicPrefix.size());
  bob.send("gsearch Grammar");
  EXPECT_EQ(bob.next("gsearch "), "gsearch 1 1");
  EXPECT_EQ(bob.next("ginfo "), "ginfo id=" + club + "|name=Grammar-club|type=Public|owner=alice");
}

}  // namespace
