// Group selection records and field filters built from flag words, and the
// app-defined data writers and readers.
#include <gtest/gtest.h>

#include "TestHex.h"
#include "commands/AppDefinedData.h"
#include "commands/GroupSelection.h"
#include "group_open_common.pb.h"
#include "svccmd_group_open_svc_create_group.pb.h"
#include "svccmd_group_open_svc_modify_group_base_info.pb.h"

namespace {

using improto_test::Bytes;
using improto_test::Hex;
using improto_test::TextHex;
using imcore::MemberSelectionSender;

TEST(GroupSelection, MessageSequenceRequest) {
  const auto req = imcore::BuildGetMsgSeqReq("g");
  EXPECT_EQ(Hex(req.SerializeAsString()),
            "08 09 12 0A 0A 01 67 12 05 40 00 9A 01 00 2A 07 0A 01 67 12 02 20 00");
}

TEST(GroupSelection, FirstMemberPageWritesTheCursor) {
  // Bits 0x2 and 0x4 are not honoured by the paged member list.
  const auto req = imcore::BuildGetMemberListReq(
      "g", 0, imcore::MemberSelection(0x6, MemberSelectionSender::MemberList, std::set<std::string>{}),
      std::nullopt);
  EXPECT_EQ(Hex(req.SerializeAsString()), "08 02 1A 07 0A 01 67 12 02 08 00");
}

struct MemberCase {
  const char* name;
  uint64_t flags;
  MemberSelectionSender sender;
  const char* hex;  // the selection record
};

class MemberSelectionBits : public ::testing::TestWithParam<MemberCase> {};

TEST_P(MemberSelectionBits, HonouredPerSender) {
  const MemberCase& c = GetParam();
  EXPECT_EQ(Hex(imcore::MemberSelection(c.flags, c.sender, std::set<std::string>{}).SerializeAsString()),
            Hex(Bytes(c.hex)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemberSelectionBits,
    ::testing::Values(MemberCase{"list_all_bits", 0x3F, MemberSelectionSender::MemberList, "10 00 28 00 30 00 42 00"},
                      MemberCase{"v2_all_bits", 0x3F, MemberSelectionSender::MembersV2, "10 00 20 00 28 00 30 00 42 00"},
                      MemberCase{"self_all_bits", 0x3F, MemberSelectionSender::SelfInfo, "10 00 18 00 28 00 30 00 42 00"},
                      MemberCase{"records_all_bits", 0x3F, MemberSelectionSender::MemberRecords, "10 00 28 00 30 00 42 00"},
                      MemberCase{"none", 0, MemberSelectionSender::SelfInfo, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GroupSelection, MemberCustomTags) {
  // Stored tags: ascending, each once, with a present empty value.
  EXPECT_EQ(Hex(imcore::MemberSelection(0, MemberSelectionSender::MemberRecords,
                                        std::set<std::string>{"b", "a"})
                    .SerializeAsString()),
            "C2 02 05 0A 01 61 12 00 C2 02 05 0A 01 62 12 00");
  // A caller's tag names: in order, repeats included, no value.
  EXPECT_EQ(Hex(imcore::MemberSelection(0, MemberSelectionSender::MembersV2,
                                        std::vector<std::string>{"b", "a", "b"})
                    .SerializeAsString()),
            "C2 02 03 0A 01 62 C2 02 03 0A 01 61 C2 02 03 0A 01 62");
}

TEST(GroupSelection, SelfInfoWhenJoined) {
  EXPECT_EQ(Hex(imcore::SelfInfoJoinSelection().SerializeAsString()), "10 00 18 00 28 00 42 00");
}

TEST(GroupSelection, ThreeMembersUnpacked) {
  const auto req = imcore::BuildGetMembersInfoReq("g", {1, 2, 3}, {});
  EXPECT_EQ(Hex(req.SerializeAsString()), "08 10 32 0B 0A 01 67 10 01 10 02 10 03 1A 00");
}

struct GroupFlagsCase {
  const char* name;
  uint64_t flags;
  const char* hex;  // the selection record
};

class GroupInfoSelectionBits : public ::testing::TestWithParam<GroupFlagsCase> {};

TEST_P(GroupInfoSelectionBits, Record) {
  EXPECT_EQ(Hex(imcore::GroupInfoSelection(GetParam().flags, {}).SerializeAsString()),
            Hex(Bytes(GetParam().hex)));
}

std::string optionEntry(const char* key) {
  const std::string k = key;
  const int len = static_cast<int>(k.size()) + 5;
  char head[16];
  std::snprintf(head, sizeof head, "92 03 %02X 0A %02X ", len, static_cast<int>(k.size()));
  return head + TextHex(k) + " 12 01 30";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GroupInfoSelectionBits,
    ::testing::Values(
        GroupFlagsCase{"none", 0, ""},
        GroupFlagsCase{"create_time_placeholder_1", 0x2, "20 01"},
        GroupFlagsCase{"add_option_placeholder_0", 0x2000, "80 01 00"},
        GroupFlagsCase{"name_and_last_msg", 0x8001, "1A 00 9A 01 00"},
        GroupFlagsCase{"tag10_and_online", 0x10080, "50 01 A0 01 00"},
        GroupFlagsCase{"unknown_bits_select_nothing", 0x80000, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GroupSelection, OptionEntriesUnSearchabilityFirst) {
  EXPECT_EQ(Hex(imcore::GroupInfoSelection(0x60000, {}).SerializeAsString()),
            Hex(Bytes(optionEntry("UnSearchability") + " " + optionEntry("Visibility"))));
}

TEST(GroupSelection, EmptySelectionStillWritten) {
  const auto req = imcore::BuildGetGroupInfoReq({"g"}, imcore::GroupInfoSelection(0, {}));
  EXPECT_EQ(Hex(req.SerializeAsString()), "08 01 12 05 0A 01 67 12 00");
}

TEST(GroupSelection, RoleFilter) {
  EXPECT_FALSE(imcore::RoleFilterFromBits(0).has_value());
  EXPECT_EQ(Hex(imcore::RoleFilterFromBits(5)->SerializeAsString()), "08 01 18 01");
  const auto req = imcore::BuildGetMemberListReq("g", 9, {}, imcore::RoleFilterFromBits(8));
  EXPECT_EQ(Hex(req.SerializeAsString()), "08 02 1A 09 0A 01 67 12 02 08 09 1A 00");
}

TEST(GroupList, MinimalFilter) {
  EXPECT_EQ(Hex(imcore::BuildGetGroupListReq(false, 0xFFFF, {"t"}).SerializeAsString()),
            "08 01 12 0F 0A 0D 0A 00 28 01 38 01 A2 01 04 18 00 20 01");
}

TEST(GroupList, FullFilter) {
  // Bit 0x80 adds nothing here; the join option is field 17 with 0.
  EXPECT_EQ(Hex(imcore::BuildGetGroupListReq(true, 0x1 | 0x80 | 0x2000, {"t"}).SerializeAsString()),
            "08 01 12 22 0A 20 0A 00 12 00 28 01 38 01 88 01 00 "
            "A2 01 0A 10 01 18 00 20 01 28 01 30 01 C2 02 05 0A 01 74 12 00");
}

TEST(GroupPublicInfo, ByIdsAndSearch) {
  EXPECT_EQ(Hex(imcore::BuildGetGroupPublicInfoReq({"g"}, 0x10000 | 0x2, {"x"}).SerializeAsString()),
            "08 01 12 0F 0A 01 67 12 0A 20 01 70 00 9A 06 03 0A 01 78");
  // A search never asks for the online member count; its text is present
  // also when empty.
  EXPECT_EQ(Hex(imcore::BuildSearchGroupReq("", 0, 20, 0x1 | 0x10000, {}).SerializeAsString()),
            "08 02 1A 0A 0A 00 10 00 18 14 22 02 12 00");
}

// --- app-defined data

using Entries = google::protobuf::RepeatedPtrField<group_open::app_defined_data::GroupOpenAppDefinedData>;

TEST(AppDefinedData, MapWrittenInByteOrderWithValues) {
  corvane::im::im_service::create_group::GroupMemberInfo member;
  member.set_uint64_member_tiny_id(1);
  imcore::WriteAppDefinedMap({}, member.mutable_rpt_msg_app_defined_data());
  EXPECT_EQ(Hex(member.SerializeAsString()), "08 01");  // empty map: no field 40
  imcore::WriteAppDefinedMap({{"\xC3\xA9", ""}, {"a", "1"}, {"Z", "2"}},
                             member.mutable_rpt_msg_app_defined_data());
  EXPECT_EQ(Hex(member.SerializeAsString()),
            "08 01 C2 02 06 0A 01 5A 12 01 32 C2 02 06 0A 01 61 12 01 31 C2 02 06 0A 02 C3 A9 12 00");
}

struct OptionChange {
  const char* name;
  std::optional<uint32_t> visibility;
  std::optional<uint32_t> searchability;
  std::vector<std::pair<std::string, std::string>> entries;
};

class GroupOptionsChange : public ::testing::TestWithParam<OptionChange> {};

TEST_P(GroupOptionsChange, Values) {
  corvane::im::im_service::modify_group_base_info::GroupBaseInfo info;
  imcore::WriteGroupOptionsChange(GetParam().visibility, GetParam().searchability,
                                  info.mutable_rpt_msg_group_option());
  EXPECT_EQ(imcore::ReadAppDefinedList(info.rpt_msg_group_option()), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GroupOptionsChange,
    ::testing::Values(OptionChange{"visible", 2, std::nullopt, {{"Visibility", "1"}}},
                      OptionChange{"invisible_1", 1, std::nullopt, {{"Visibility", "0"}}},
                      OptionChange{"invisible_0", 0, std::nullopt, {{"Visibility", "0"}}},
                      OptionChange{"searchable", std::nullopt, 2, {{"UnSearchability", "0"}}},
                      OptionChange{"unsearchable", std::nullopt, 1, {{"UnSearchability", "1"}}},
                      OptionChange{"both", 2, 2, {{"UnSearchability", "0"}, {"Visibility", "1"}}},
                      OptionChange{"neither", std::nullopt, std::nullopt, {}}),
    [](const auto& info) { return std::string(info.param.name); });

Entries entries(std::initializer_list<std::pair<const char*, const char*>> kv) {
  Entries out;
  for (const auto& [k, v] : kv) {
    auto* e = out.Add();
    e->set_bytes_key(k);
    if (v) e->set_bytes_value(v);
  }
  return out;
}

TEST(AppDefinedData, RepeatedKeys) {
  const auto list = entries({{"k", "A"}, {"j", "x"}, {"k", "B"}});
  EXPECT_EQ(imcore::ReadAppDefinedMap(list, imcore::DuplicateKey::KeepFirst),
            (std::map<std::string, std::string>{{"j", "x"}, {"k", "A"}}));
  EXPECT_EQ(imcore::ReadAppDefinedMap(list, imcore::DuplicateKey::KeepLast),
            (std::map<std::string, std::string>{{"j", "x"}, {"k", "B"}}));
}

struct OptionRead {
  const char* name;
  Entries list;
  uint32_t visibility;
  uint32_t searchability;
};

class GroupOptionsRead : public ::testing::TestWithParam<OptionRead> {};

TEST_P(GroupOptionsRead, Values) {
  const auto options = imcore::ReadGroupOptions(GetParam().list);
  EXPECT_EQ(options.visibility, GetParam().visibility);
  EXPECT_EQ(options.searchability, GetParam().searchability);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GroupOptionsRead,
    ::testing::Values(OptionRead{"absent", entries({}), 0, 0},
                      OptionRead{"visible", entries({{"Visibility", "1"}}), 2, 0},
                      OptionRead{"visibility_0_is_1", entries({{"Visibility", "0"}}), 1, 0},
                      OptionRead{"visibility_empty_is_1", entries({{"Visibility", nullptr}}), 1, 0},
                      OptionRead{"unsearchable", entries({{"UnSearchability", "1"}}), 0, 1},
                      OptionRead{"searchable", entries({{"UnSearchability", "0"}}), 0, 2},
                      OptionRead{"first_wins", entries({{"Visibility", "1"}, {"Visibility", "0"}}), 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppDefinedData, FetchKeysAndMemberExtraInfo) {
  Entries stored;
  imcore::WriteFetchKeys({"b", "a"}, &stored);
  ASSERT_EQ(stored.size(), 2);
  EXPECT_EQ(stored[0].bytes_key(), "a");
  EXPECT_TRUE(stored[0].has_bytes_value());
  Entries listed;
  imcore::WriteFetchKeyList({"b", "a"}, &listed);
  EXPECT_EQ(listed[0].bytes_key(), "b");
  EXPECT_FALSE(listed[0].has_bytes_value());

  // The member extra information of group pushes holds the head file's
  // entries; the same readers serve it.
  corvane::im::group_open::common::MemberExtraInfo member;
  ASSERT_TRUE(member.ParseFromString(Bytes("08 05 32 06 0A 01 6B 12 01 76 3A 04 0A 02 6D 6B")));
  EXPECT_EQ(imcore::ReadAppDefinedList(member.rpt_msg_user_app_defined_data()),
            (std::vector<std::pair<std::string, std::string>>{{"k", "v"}}));
  EXPECT_EQ(imcore::ReadAppDefinedList(member.rpt_msg_member_app_defined_data()),
            (std::vector<std::pair<std::string, std::string>>{{"mk", ""}}));
}

}  // namespace
