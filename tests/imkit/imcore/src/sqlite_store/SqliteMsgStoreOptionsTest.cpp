/*
 * Pins how the store keeps settings, sequence numbers, flags and tags as named rows of one option
 * table. The tests write and read through store_, and check the stored text or row count over a
 * second SQLite connection where the form on disk matters. StoreTest opens a fresh file for each
 * test, so an absent setting can be read first and the row totals count only what the test wrote.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "StoreTestSupport.h"

namespace imcore::testing {
namespace {

class SqliteMsgStoreOptionsTest : public StoreTest {
 protected:
  // The name is pasted into the statement as it is, so it must not contain a single quote. A
  // missing row and an empty value both come back as "".
  std::string Raw(const std::string& name) {
    return QueryText(path_, "select value from option where name='" + name + "'");
  }
};

TEST_F(SqliteMsgStoreOptionsTest, LargestSeqIsStoredAsTwentyDigits) {
  // Starts away from 0, so the check below shows that reading an absent row returns true and
  // overwrites the caller's variable.
  uint64_t seq = 5;
  ASSERT_TRUE(store_->ReadGroupMsgLatestSeq("g1", seq));
  EXPECT_EQ(seq, 0u);
  const uint64_t largest = std::numeric_limits<uint64_t>::max();
  ASSERT_TRUE(store_->WriteGroupMsgLatestSeq("g1", largest));
  // 2^64-1 is beyond SQLite's signed 64-bit integer, whose top is 9223372036854775807, so the
  // digits have to be kept as text to survive.
  EXPECT_EQ(Raw("GCookie_Latest_g1"), "18446744073709551615");
  ASSERT_TRUE(store_->ReadGroupMsgLatestSeq("g1", seq));
  EXPECT_EQ(seq, largest);
  ASSERT_TRUE(store_->WriteGroupMsgReadedSeq("g1", 12));
  ASSERT_TRUE(store_->WriteC2CMsgSeq("u1", 0));
  EXPECT_EQ(Raw("GCookie_Readed_g1"), "12");
  // Zero gets a row holding "0"; had the write been skipped, Raw would give "".
  EXPECT_EQ(Raw("GCookie_C2CSeq_u1"), "0");
}

TEST_F(SqliteMsgStoreOptionsTest, OptionsKeepTheirBytes) {
  std::string value = "stale";
  ASSERT_TRUE(store_->ReadOption("absent", value));
  EXPECT_EQ(value, "");
  // The length must be given: the first byte is NUL, so without it the string would be empty. The
  // other three bytes are not valid UTF-8, which shows that the value passes through unconverted.
  const std::string bytes("\x00\x80\xfe\xff", 4);
  ASSERT_TRUE(store_->WriteOption("Cookie", bytes));
  ASSERT_TRUE(store_->ReadOption("Cookie", value));
  EXPECT_EQ(value, bytes);
  ASSERT_TRUE(store_->WriteOption("Cookie", "second"));
  ASSERT_TRUE(store_->ReadOption("Cookie", value));
  EXPECT_EQ(value, "second");
  // One row, not two: the second write replaced the first, and reading "absent" added nothing.
  EXPECT_EQ(QueryText(path_, "select count(*) from option"), "1");
}

// A lambda without captures converts to the plain function pointer in write, so the setter is
// reached by an ordinary call, while read must match bool(uint64_t&) exactly.
struct NumericCase {
  const char* option;
  bool (SqliteMsgStore::*read)(uint64_t&);
  bool (*write)(SqliteMsgStore&, uint64_t);
};

// Each entry needs an option name of its own, because the test's final row count is compared with
// the size of this table.
const NumericCase kNumericCases[] = {
    {"GFriend_List_Latest_Time", &SqliteMsgStore::ReadFriendListLatestTime,
     [](SqliteMsgStore& s, uint64_t v) { return s.WriteFriendListLatesTime(v); }},
    {"GFriend_List_Latest_Seq", &SqliteMsgStore::ReadFriendListLatestSeq,
     [](SqliteMsgStore& s, uint64_t v) { return s.WriteFriendListLatestSeq(v); }},
    {"GFriend_Group_Latest_Seq", &SqliteMsgStore::ReadFriendGroupLatestSeq,
     [](SqliteMsgStore& s, uint64_t v) { return s.WriteFriendGroupLatestSeq(v); }},
    {"GFriend_Profile_Flags", &SqliteMsgStore::ReadFriendProfileFlags,
     [](SqliteMsgStore& s, uint64_t v) { return s.WriteFriendProfileFlags(v); }},
    {"GGroupInfoFlags", &SqliteMsgStore::ReadGroupInfoFlags,
     [](SqliteMsgStore& s, uint64_t v) { return s.WriteGroupInfoFlags(v); }},
    {"GMemberInfoFlags", &SqliteMsgStore::ReadMemberInfoFlags,
     [](SqliteMsgStore& s, uint64_t v) { return s.WriteMemberInfoFlags(v); }},
};

TEST_F(SqliteMsgStoreOptionsTest, NumericSettingsAreDecimalText) {
  for (const NumericCase& c : kNumericCases) {
    SCOPED_TRACE(c.option);
    uint64_t value = 9;
    // unique_ptr has no ->* operator, so the member pointer is applied to the raw pointer.
    ASSERT_TRUE((store_.get()->*c.read)(value));
    EXPECT_EQ(value, 0u);
    // 0x8000000000000001 is 9223372036854775809: taken as signed it would turn negative, and
    // passed through a double it would lose its final 1.
    for (uint64_t written : {uint64_t{0}, uint64_t{0x8000000000000001}, std::numeric_limits<uint64_t>::max()}) {
      EXPECT_TRUE(c.write(*store_, written));
      EXPECT_EQ(Raw(c.option), std::to_string(written));
      ASSERT_TRUE((store_.get()->*c.read)(value));
      EXPECT_EQ(value, written);
    }
  }
  // Every setting has its own row.
  EXPECT_EQ(QueryText(path_, "select count(*) from option"), std::to_string(std::size(kNumericCases)));
}

TEST_F(SqliteMsgStoreOptionsTest, ConsistencyFlagIsTrueOrFalse) {
  bool consistent = true;
  ASSERT_TRUE(store_->ReadFriendConsistency(consistent));
  EXPECT_FALSE(consistent);
  ASSERT_TRUE(store_->WriteFriendConsistency(true));
  EXPECT_EQ(Raw("GFriend_Profile_Consistency"), "true");
  ASSERT_TRUE(store_->ReadFriendConsistency(consistent));
  EXPECT_TRUE(consistent);
  ASSERT_TRUE(store_->WriteFriendConsistency(false));
  // A missing row also reads as false, so only the raw text shows that writing false stores a word
  // instead of deleting the row.
  EXPECT_EQ(Raw("GFriend_Profile_Consistency"), "false");
  ASSERT_TRUE(store_->ReadFriendConsistency(consistent));
  EXPECT_FALSE(consistent);
}

TEST_F(SqliteMsgStoreOptionsTest, TagsAccumulateAcrossWrites) {
  ASSERT_TRUE(store_->WriteGroupInfoCustomTags({"a", "b"}));
  ASSERT_TRUE(store_->WriteGroupInfoCustomTags({"c"}));
  ASSERT_TRUE(store_->WriteMemberInfoCustomTags({"m"}));
  // The entry already in the vector must survive: reading appends to the caller's list, here in
  // the order a, b, c over both writes.
  std::vector<std::string> tags{"kept"};
  ASSERT_TRUE(store_->ReadGroupInfoCustomTags(tags));
  EXPECT_EQ(tags, (std::vector<std::string>{"kept", "a", "b", "c"}));
  std::vector<std::string> memberTags;
  ASSERT_TRUE(store_->ReadMemberInfoCustomTags(memberTags));
  EXPECT_EQ(memberTags, std::vector<std::string>{"m"});
  // Each tag has its own row, named by prefix plus tag and holding the tag again, which is how a
  // later write can add without touching earlier ones.
  EXPECT_EQ(Raw("GGroupInfoCustomTag_b"), "b");
}

TEST_F(SqliteMsgStoreOptionsTest, FriendCustomKeepsEveryKey) {
  std::set<std::string> keys;
  ASSERT_TRUE(store_->ReadFriendCustom(keys));
  EXPECT_TRUE(keys.empty());
  ASSERT_TRUE(store_->WriteFriendCustom({"Tag_Profile_Custom_a", "Tag_Profile_Custom_b", "Tag_SNS_Custom_c"}));
  ASSERT_TRUE(store_->ReadFriendCustom(keys));
  EXPECT_EQ(keys, (std::set<std::string>{"Tag_Profile_Custom_a", "Tag_Profile_Custom_b", "Tag_SNS_Custom_c"}));
  // Unlike the tags above, this write replaces the whole set, so a, b and c must be gone
  // afterwards.
  ASSERT_TRUE(store_->WriteFriendCustom({"Tag_Profile_Custom_d"}));
  // Emptied by hand so that the next check rests on this read alone, whether or not reading clears
  // the set.
  keys.clear();
  ASSERT_TRUE(store_->ReadFriendCustom(keys));
  EXPECT_EQ(keys, std::set<std::string>{"Tag_Profile_Custom_d"});
  // A single key is stored bare, with no separator or count around it, the same shape as the row
  // inserted by hand in OlderOneKeyRowReadsAsOneKey.
  EXPECT_EQ(Raw("GFriend_Custom"), "Tag_Profile_Custom_d");
  ASSERT_TRUE(store_->WriteFriendCustom({}));
  keys.clear();
  ASSERT_TRUE(store_->ReadFriendCustom(keys));
  EXPECT_TRUE(keys.empty());
  // Writing an empty set removes the row; no empty value is left behind.
  EXPECT_EQ(QueryText(path_, "select count(*) from option where name='GFriend_Custom'"), "0");
  // A key that cannot be kept apart from the others is refused whole.
  EXPECT_FALSE(store_->WriteFriendCustom({"Tag_Profile_Custom_x", std::string("bad\0key", 7)}));
}

TEST_F(SqliteMsgStoreOptionsTest, OlderOneKeyRowReadsAsOneKey) {
  // Closed first, so the raw insert runs while no store has the file open and the new object can
  // only learn the key from disk.
  store_.reset();
  ASSERT_TRUE(ExecFile(path_, "insert into option values ('GFriend_Custom', 'Tag_Profile_Custom_old')"));
  Reopen();
  std::set<std::string> keys;
  ASSERT_TRUE(store_->ReadFriendCustom(keys));
  EXPECT_EQ(keys, std::set<std::string>{"Tag_Profile_Custom_old"});
}

// Texts that would change a statement if they were pasted into it.
const char* const kHostileTexts[] = {
    "it's",
    "x'; drop table message; --",
    "\" or 1=1 --",
    "a%b_c",
    "'); delete from option; select ('",
    "select * from option",
    "GCookie_Latest_",
};

TEST_F(SqliteMsgStoreOptionsTest, OutsideTextTouchesOnlyItsOwnRows) {
  ASSERT_TRUE(store_->WriteOption("Cookie", "cookie"));
  ASSERT_TRUE(store_->WriteGroupMsgLatestSeq("plain", 1));
  // The seven texts get 101 to 107. Starting again from 100 in the second loop, in the same order,
  // expects the same numbers, so a mix-up between two groups would show.
  uint64_t n = 100;
  for (const char* text : kHostileTexts) {
    SCOPED_TRACE(text);
    // Each text serves as an option name, a group id and a tag, which makes three rows per text.
    ASSERT_TRUE(store_->WriteOption(text, text));
    ASSERT_TRUE(store_->WriteGroupMsgLatestSeq(text, ++n));
    ASSERT_TRUE(store_->WriteGroupInfoCustomTags({text}));
  }
  n = 100;
  for (const char* text : kHostileTexts) {
    SCOPED_TRACE(text);
    std::string value;
    ASSERT_TRUE(store_->ReadOption(text, value));
    EXPECT_EQ(value, text);
    uint64_t seq = 0;
    ASSERT_TRUE(store_->ReadGroupMsgLatestSeq(text, seq));
    EXPECT_EQ(seq, ++n);
  }
  std::vector<std::string> tags;
  ASSERT_TRUE(store_->ReadGroupInfoCustomTags(tags));
  // Exactly seven tags: none of the option or sequence rows may be picked up as a tag.
  EXPECT_EQ(tags.size(), std::size(kHostileTexts));
  std::string value;
  ASSERT_TRUE(store_->ReadOption("Cookie", value));
  EXPECT_EQ(value, "cookie");
  uint64_t seq = 0;
  ASSERT_TRUE(store_->ReadGroupMsgLatestSeq("plain", seq));
  EXPECT_EQ(seq, 1u);
  // 2 + 3 * 7 = 23 rows, the two being "Cookie" and the sequence of "plain".
  EXPECT_EQ(QueryText(path_, "select count(*) from option"), std::to_string(2 + 3 * std::size(kHostileTexts)));
  EXPECT_EQ(QueryText(path_, "select count(*) from sqlite_master where name='message'"), "1");
}

}  // namespace
}  // namespace imcore::testing
