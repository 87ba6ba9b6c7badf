// The friendship service's page and list records as the friendship
// manager hands them to its callbacks: friend groups, the paging state of
// the friend list, pending requests and their page, and the future-friend
// entries and their page; and the inputs of the queries and changes
// (GetProfileOption, SetProfileOption, SNSProfileItem). Plain values,
// copied freely.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "imkit/imcore/src/friendship_manager/FriendProfile.h"

namespace imcore {

// One friend group as the service lists it. `userCnt` is the service's
// count unless the member list is non-empty and of another length;
// `identifiers` follows `tinyids` for the members whose identifier is known;
// `profiles` stays empty when the record comes from the service.
struct FriendGroup {
  std::string name;
  uint64_t userCnt = 0;
  std::vector<std::string> identifiers;
  std::vector<FriendProfile> profiles;
  std::vector<uint64_t> tinyids;

  bool operator==(const FriendGroup&) const = default;
};

struct FriendMetaInfo {
  uint64_t timestamp = 0;
  uint64_t infoSeq = 0;
  uint64_t nextSeq = 0;
  bool recover = false;
};

struct FriendPendencyMeta {
  uint64_t timestamp = 0;
  uint64_t seq = 0;
  uint64_t numPerPage = 0;
  uint64_t unReadCnt = 0;
};

struct FriendPendencyItem {
  std::string identifier;
  uint64_t addTime = 0;
  std::string addSource;
  std::string addWording;
  std::string nickname;
  int32_t type = 0;  // 1 came in, 2 sent out, 3 both
};

struct FutureFriendMeta {
  int32_t directionType = 0;  // 1 up, 2 down
  uint64_t reqNum = 0;
  uint64_t timestamp = 0;
  uint64_t pendencySeq = 0;
  uint64_t recommendSeq = 0;
  uint64_t decideSeq = 0;
  uint64_t pendencyUnReadCnt = 0;
  uint64_t recommendUnReadCnt = 0;
  uint64_t decideUnReadCnt = 0;
  uint64_t currentPendencyTimestamp = 0;
  uint64_t currentRecommendTimestamp = 0;
  uint64_t currentDecideTimestamp = 0;
};

struct FriendFutureItem {
  int32_t type = 0;  // 0x1 came in, 0x2 sent out, 0x4 recommendation, 0x8 decision
  uint64_t addTime = 0;
  std::string identifier;
  FriendProfile profile;
  std::string addWording;
  std::string addSource;
  std::map<std::string, std::string> recommendTags;
};

// Profile flag bits: what a query asks for and what a change carries.
inline constexpr uint64_t kProfileFlagNick = 0x01;
inline constexpr uint64_t kProfileFlagAllowType = 0x02;
inline constexpr uint64_t kProfileFlagFaceUrl = 0x04;
inline constexpr uint64_t kProfileFlagRemark = 0x08;
inline constexpr uint64_t kProfileFlagGroup = 0x10;
inline constexpr uint64_t kProfileFlagSelfSignature = 0x20;

inline constexpr const char* kTagProfileNick = "Tag_Profile_IM_Nick";
inline constexpr const char* kTagProfileAllowType = "Tag_Profile_IM_AllowType";
inline constexpr const char* kTagProfileImage = "Tag_Profile_IM_Image";
inline constexpr const char* kTagProfileSelfSignature = "Tag_Profile_IM_SelfSignature";
inline constexpr const char* kTagSnsRemark = "Tag_SNS_IM_Remark";
inline constexpr const char* kTagSnsAddSource = "Tag_SNS_IM_AddSource";
inline constexpr const char* kTagSnsAddWording = "Tag_SNS_IM_AddWording";
inline constexpr const char* kTagSnsGroup = "Tag_SNS_IM_Group";
inline constexpr const char* kTagProfileCustomPrefix = "Tag_Profile_Custom_";
inline constexpr const char* kTagSnsCustomPrefix = "Tag_SNS_Custom_";

// The custom-key rule: a prefix test, so the bare prefix passes.
bool IsProfileCustomTag(const std::string& key);
bool IsSNSCustomTag(const std::string& key);

// 1 requests that came in, 2 requests sent out, 3 both.
enum PendencyType : int32_t {
  kPendencyComeIn = 1,
  kPendencySendOut = 2,
  kPendencyBoth = 3,
};

// 1 one way, 2 both ways; other values send no type.
using FriendDeleteType = int32_t;

struct GetProfileOption {
  uint64_t flags = 0;
  std::map<std::string, std::string> customTags;  // tag -> "" (a set)

  bool operator==(const GetProfileOption&) const = default;
};

struct SetProfileOption {
  uint64_t flags = 0;  // which of the fields below are present
  std::string nickname;
  std::string allowType;
  std::string faceURL;
  std::string selfSignature;                      // bytes
  std::map<std::string, std::string> customInfo;  // every entry is sent

  bool operator==(const SetProfileOption&) const = default;
};

struct SNSProfileItem {
  std::string identifier;
  std::map<std::string, std::string> standardTags;
  std::map<std::string, std::string> customTags;

  bool operator==(const SNSProfileItem&) const = default;
};

}  // namespace imcore
