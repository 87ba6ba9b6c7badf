/*
 * Drives the friend, profile, friend group and group info operations of an open store and checks
 * what reads return, which rows remain and what is logged. Writes go through store_, while row
 * counts and raw values are queried from the file at path_, so those checks do not rest on the
 * store's own reads. Broken rows and refused writes are set up with raw SQL on the same file.
 * Friends and their profiles sit in separate tables, and several tests turn on one being there
 * without the other.
 */
#include <gtest/gtest.h>

#include "StoreTestSupport.h"

namespace imcore::testing {
namespace {

class SqliteMsgStoreFriendsTest : public StoreTest {
 protected:
  static FriendProfile Profile(const std::string& id) {
    FriendProfile p;
    p.identifier = id;
    p.nickname = "nick " + id;
    p.allowType = "AllowType_Type_NeedConfirm";
    p.faceURL = "http://faces/" + id;
    // The explicit length keeps the zero byte and the 0xff after it; built from the bare literal,
    // the string would end at "sig".
    p.selfSignature = std::string("sig\0\xff", 5);
    p.remark = "remark " + id;
    p.customInfo["Tag_Profile_Custom_b"] = "2";
    p.customInfo["Tag_Profile_Custom_a"] = std::string("\x00\x01", 2);
    // Not stored.
    p.friendGroups = {"g"};
    p.addWording = "hi";
    p.tinyId = 7;
    return p;
  }
  std::string Count(const std::string& table) { return QueryText(path_, "select count(*) from " + table); }
};

// Profile() also fills fields the store does not keep, so the expected value has them cleared
// before the comparison. A store that began to keep one of them would fail here.
TEST_F(SqliteMsgStoreFriendsTest, AddedFriendReadsBackWithItsStoredFields) {
  ASSERT_TRUE(store_->AddFriend(Profile("bob")));
  std::map<std::string, FriendProfile> friends;
  ASSERT_TRUE(store_->ReadFriendList(friends));
  ASSERT_EQ(friends.size(), 1u);
  FriendProfile expected = Profile("bob");
  expected.friendGroups.clear();
  expected.addWording.clear();
  expected.tinyId = 0;
  EXPECT_EQ(friends["bob"], expected);

  std::vector<FriendProfile> profiles;
  // Identifiers without a profile are left out of the result and do not fail the read.
  // ReadGroupInfos is stricter: one missing id makes it return false.
  ASSERT_TRUE(store_->ReadUserProfiles({"nobody", "bob", "nobody2"}, profiles));
  ASSERT_EQ(profiles.size(), 1u);
  expected.remark.clear();  // profile reads leave the remark out
  EXPECT_EQ(profiles[0], expected);
}

TEST_F(SqliteMsgStoreFriendsTest, ProfileBlobHasTheFieldsInOrder) {
  FriendProfile p;
  p.identifier = "u";
  p.customInfo["k"] = "v";
  ASSERT_TRUE(store_->WriteUserProfiles({p}));
  // Fields 1 to 6 always, empty ones included, then the custom item.
  const std::string expected("\x0a\x01u\x12\x00\x1a\x00\x22\x00\x2a\x00\x32\x00\x3a\x06\x0a\x01k\x12\x01v", 21);
  EXPECT_EQ(QueryText(path_, "select profile from userprofile where identifier='u'"), expected);
}

// WriteFriendList accepts an identifier that has no profile, and the gap shows only at the read,
// which then fails as a whole and logs the identifier concerned.
TEST_F(SqliteMsgStoreFriendsTest, FriendWithoutProfileFailsTheList) {
  ASSERT_TRUE(store_->WriteFriendList({"ghost"}));
  std::map<std::string, FriendProfile> friends;
  EXPECT_FALSE(store_->ReadFriendList(friends));
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("ReadFriendList failed: lack userprofile|ghost"), 1u);
}

TEST_F(SqliteMsgStoreFriendsTest, FriendListIsReplacedWhole) {
  // "c" needs its profile stored here, or ReadFriendList would fail on it after the replacement.
  // Three profiles against one friend also show at the end that clearing the list leaves
  // userprofile alone.
  ASSERT_TRUE(store_->WriteUserProfiles({Profile("a"), Profile("b"), Profile("c")}));
  ASSERT_TRUE(store_->WriteFriendList({"a", "b"}));
  ASSERT_TRUE(store_->WriteFriendList({"c"}));
  std::map<std::string, FriendProfile> friends;
  ASSERT_TRUE(store_->ReadFriendList(friends));
  ASSERT_EQ(friends.size(), 1u);
  EXPECT_EQ(friends.begin()->first, "c");
  ASSERT_TRUE(store_->WriteFriendList({}));
  EXPECT_EQ(Count("friend"), "0");
  EXPECT_EQ(Count("userprofile"), "3");
}

TEST_F(SqliteMsgStoreFriendsTest, DeleteFriendKeepsTheProfile) {
  ASSERT_TRUE(store_->AddFriend(Profile("bob")));
  ASSERT_TRUE(store_->DeleteFriend("bob"));
  EXPECT_EQ(Count("friend"), "0");
  std::vector<FriendProfile> profiles;
  ASSERT_TRUE(store_->ReadUserProfiles({"bob"}, profiles));
  EXPECT_EQ(profiles.size(), 1u);
  ASSERT_TRUE(store_->DeleteUserProfiles({"bob"}));
  // Emptied so that the check below depends on this read alone and not on the entry left by the
  // previous one.
  profiles.clear();
  ASSERT_TRUE(store_->ReadUserProfiles({"bob"}, profiles));
  EXPECT_TRUE(profiles.empty());
  ASSERT_TRUE(store_->WriteUserProfiles({Profile("x"), Profile("y")}));
  ASSERT_TRUE(store_->ClearUserProfiles());
  EXPECT_EQ(Count("userprofile"), "0");
}

TEST_F(SqliteMsgStoreFriendsTest, EmptyOrBrokenProfileRows) {
  // Inserted with raw SQL to get blobs of exactly zero and two bytes; the two bytes are the len=2
  // of the log line counted at the end.
  ASSERT_TRUE(ExecFile(path_, "insert into userprofile values ('empty', x''); "
                              "insert into userprofile values ('broken', x'ffff')"));
  ASSERT_TRUE(store_->WriteUserProfiles({Profile("good")}));
  std::vector<FriendProfile> profiles;
  // A profile that does not parse is skipped, an empty one fails the read.
  ASSERT_TRUE(store_->ReadUserProfiles({"broken", "good"}, profiles));
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0].identifier, "good");
  EXPECT_FALSE(store_->ReadUserProfiles({"empty"}, profiles));
  ASSERT_TRUE(store_->WriteFriendList({"broken"}));
  std::map<std::string, FriendProfile> friends;
  // The skipped profile leaves the friend "broken" without one, so the list read fails although
  // the profile read above succeeded.
  EXPECT_FALSE(store_->ReadFriendList(friends));
  ASSERT_TRUE(sink_->Flush());
  // One line comes from ReadUserProfiles with "broken" and "good", the other from ReadFriendList;
  // the empty profile adds none.
  EXPECT_EQ(sink_->CountContaining("ERROR: ElemValue ParseFromArray failed, len=2"), 2u);
}

// A friend row left behind without its profile would make every later ReadFriendList fail, so
// AddFriend must leave no row when the profile is refused.
TEST_F(SqliteMsgStoreFriendsTest, FailedProfileWriteAddsNoFriend) {
  ASSERT_TRUE(ExecFile(path_, "create trigger refuse before insert on userprofile begin select raise(abort, 'no'); end"));
  EXPECT_FALSE(store_->AddFriend(Profile("bob")));
  EXPECT_EQ(Count("friend"), "0");
}

TEST_F(SqliteMsgStoreFriendsTest, FailedSecondStageKeepsTheClearedList) {
  ASSERT_TRUE(store_->WriteFriendList({"a", "b"}));
  // RAISE(ABORT) undoes only the statement that fired the trigger; work done earlier in the same
  // transaction stays. Here "a" and "b" are cleared, "c" is inserted, "bad" is refused and "d" is
  // not stored, which leaves "c" alone.
  ASSERT_TRUE(ExecFile(path_, "create trigger refuse before insert on friend when new.identifier = 'bad' "
                              "begin select raise(abort, 'no'); end"));
  EXPECT_FALSE(store_->WriteFriendList({"c", "bad", "d"}));
  // The statements before the failing one stay, as the list operations promise.
  const auto rows = QueryFile(path_, "select identifier from friend");
  ASSERT_EQ(rows.size(), 1u);
  // Values come back as a type prefix and hex: 63 is the letter c.
  EXPECT_EQ(rows[0][0], "t:63");
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("ERROR: SQL step failed: INSERT OR REPLACE INTO friend (identifier) VALUES (?)"), 1u);
}

TEST_F(SqliteMsgStoreFriendsTest, FriendGroupsWithAndWithoutMembers) {
  ASSERT_TRUE(store_->WriteFriendGroupList({{"school", {"b", "a"}}, {"lonely", {}}}));
  std::map<std::string, FriendGroupEntry> groups;
  ASSERT_TRUE(store_->ReadFriendGroupList(groups));
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups["school"].members, (std::set<std::string>{"a", "b"}));
  EXPECT_EQ(groups["lonely"].name, "lonely");
  EXPECT_TRUE(groups["lonely"].members.empty());

  // WriteFriendGroups replaces the named groups' members and keeps the rest.
  ASSERT_TRUE(store_->WriteFriendGroups({{"school", {"c"}}}));
  groups.clear();
  ASSERT_TRUE(store_->ReadFriendGroupList(groups));
  EXPECT_EQ(groups["school"].members, std::set<std::string>{"c"});
  EXPECT_EQ(groups.count("lonely"), 1u);

  ASSERT_TRUE(store_->DeleteFriendGroups({"school"}));
  groups.clear();
  ASSERT_TRUE(store_->ReadFriendGroupList(groups));
  EXPECT_EQ(groups.size(), 1u);
  // "school" held the only member link, to "c", so an empty link table shows that deleting a group
  // removes its links too.
  EXPECT_EQ(Count("friend2friendgroup"), "0");

  // The whole list is replaced.
  ASSERT_TRUE(store_->WriteFriendGroupList({{"new", {"z"}}}));
  groups.clear();
  ASSERT_TRUE(store_->ReadFriendGroupList(groups));
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups.begin()->first, "new");
  ASSERT_TRUE(store_->ClearFriendGroupList());
  EXPECT_EQ(Count("friendgroup"), "0");
}

TEST_F(SqliteMsgStoreFriendsTest, OutsideIdentifiersTouchOnlyTheirRows) {
  // Each identifier would change a statement it was pasted into: a quote that ends the literal, a
  // second statement, a condition that is true for all rows, and LIKE wildcards. The counts below
  // hold only if they are treated as plain values.
  const std::vector<std::string> ids = {"it's", "x'; delete from friend; --", "\" or 1=1 --", "a%_b"};
  std::vector<FriendProfile> profiles;
  for (const auto& id : ids) profiles.push_back(Profile(id));
  ASSERT_TRUE(store_->WriteUserProfiles(profiles));
  ASSERT_TRUE(store_->WriteFriendList(ids));
  ASSERT_TRUE(store_->WriteFriendGroupList({{"x'); drop table friend; --", {ids.begin(), ids.end()}}}));
  ASSERT_TRUE(store_->DeleteFriend(ids[1]));
  std::map<std::string, FriendProfile> friends;
  ASSERT_TRUE(store_->ReadFriendList(friends));
  EXPECT_EQ(friends.size(), ids.size() - 1);
  EXPECT_EQ(friends.count(ids[1]), 0u);
  EXPECT_EQ(friends[ids[0]].nickname, "nick it's");
  std::map<std::string, FriendGroupEntry> groups;
  ASSERT_TRUE(store_->ReadFriendGroupList(groups));
  EXPECT_EQ(groups["x'); drop table friend; --"].members.size(), ids.size());
  // Pasted into the delete, this identifier's "or 1=1" could match the whole table; just one of
  // the four profiles may go.
  ASSERT_TRUE(store_->DeleteUserProfiles({ids[2]}));
  EXPECT_EQ(Count("userprofile"), std::to_string(ids.size() - 1));
}

TEST_F(SqliteMsgStoreFriendsTest, GroupInfosByIdAndAll) {
  GroupCacheInfo g1;
  g1.group = "g1";
  g1.groupName = "One";
  g1.memberNum = 2;
  g1.customInfo["k"] = "v";
  g1.role = 300;
  GroupCacheInfo g2;
  g2.group = "g2'; drop table groupinfo; --";
  g2.groupName = "Two";
  ASSERT_TRUE(store_->WriteGroupInfos({g1, g2}));

  std::vector<GroupCacheInfo> infos;
  // Asked for in the reverse of the order written, so the checks below show that results follow
  // the request and not the table.
  ASSERT_TRUE(store_->ReadGroupInfos({g2.group, "g1"}, infos));
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_EQ(infos[0].groupName, "Two");
  EXPECT_EQ(infos[1].groupName, "One");
  EXPECT_EQ(infos[1].memberNum, 2u);
  EXPECT_EQ(infos[1].role, 300u);
  EXPECT_EQ(infos[1].customInfo, g1.customInfo);
  // One missing id fails the whole read, even though "g1" is there, and the failed step is logged.
  EXPECT_FALSE(store_->ReadGroupInfos({"g1", "missing"}, infos));
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("ERROR: SQL step failed: select groupinfo from groupinfo where groupid=?"), 1u);

  std::map<std::string, std::shared_ptr<GroupCacheInfo>> all;
  ASSERT_TRUE(store_->ReadGroupInfosAll(all));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all["g1"]->groupName, "One");

  ASSERT_TRUE(store_->DeleteGroupInfos({"g1"}));
  all.clear();
  ASSERT_TRUE(store_->ReadGroupInfosAll(all));
  EXPECT_EQ(all.size(), 1u);
  // The group whose id contains SQL text must still be found under that exact id once its
  // neighbour is deleted.
  EXPECT_EQ(all.count(g2.group), 1u);
  ASSERT_TRUE(store_->ClearGroupInfos());
  EXPECT_EQ(Count("groupinfo"), "0");
}

}  // namespace
}  // namespace imcore::testing
