#include "imkit/Vossa/source/ZELUserProfile.h"

#include <string_view>

#include "platform/Text.h"

PLAT_RECORD_FIELDS(ZELUserProfile, ZELCodingModel, PLAT_FIELD(identifier), PLAT_FIELD(nickname),
                   PLAT_FIELD(remark), PLAT_FIELD(allowType), PLAT_FIELD(faceURL),
                   PLAT_FIELD(selfSignature), PLAT_FIELD(friendGroups), PLAT_FIELD(customInfo))

namespace {

constexpr std::string_view kAllowAny = "AllowType_Type_AllowAny";
constexpr std::string_view kNeedConfirm = "AllowType_Type_NeedConfirm";
constexpr std::string_view kDenyAny = "AllowType_Type_DenyAny";

// The profile's texts end at their first zero byte, as the core's
// C strings do.
std::string textOf(const std::string& bytes) { return bytes.substr(0, bytes.find('\0')); }

int64_t allowTypeOf(const std::string& text) {
  if (text == kAllowAny) return 0;
  if (text == kDenyAny) return 2;
  if (text == kNeedConfirm) return 1;
  return 0;
}

}  // namespace

int32_t ZELUserProfile::initWithIMCore(const imcore::FriendProfile& profile) {
  identifier = textOf(profile.identifier);
  nickname = textOf(profile.nickname);
  faceURL = textOf(profile.faceURL);
  remark = textOf(profile.remark);
  selfSignature = profile.selfSignature;
  allowType = allowTypeOf(textOf(profile.allowType));
  std::vector<std::string> groups;
  groups.reserve(profile.friendGroups.size());
  for (const std::string& name : profile.friendGroups) groups.push_back(textOf(name));
  friendGroups = std::move(groups);
  customInfo.emplace();
  for (const auto& [tag, value] : profile.customInfo) (*customInfo)[textOf(tag)] = value;
  return 0;
}

std::string ZELUserProfile::description() const {
  return plat::text::format(
      "ZELUserProfile:identifier=%s nickname=%s remark=%s allowType=%lld "
      "faceURL=%s",
      ZELDescribe(identifier).c_str(), ZELDescribe(nickname).c_str(), ZELDescribe(remark).c_str(),
      static_cast<long long>(allowType), ZELDescribe(faceURL).c_str());
}
