/*
 * Converts the core's friend profile into the public record and formats a record as one line of
 * text. initWithIMCore overwrites earlier contents, using textOf to cut texts and allowTypeOf to
 * turn the allow type into its number.
 */
#include "imkit/Vossa/source/ZELUserProfile.h"

#include "platform/Text.h"

PLAT_RECORD_FIELDS(ZELUserProfile, ZELCodingModel, PLAT_FIELD(identifier), PLAT_FIELD(nickname),
                   PLAT_FIELD(remark), PLAT_FIELD(allowType), PLAT_FIELD(faceURL),
                   PLAT_FIELD(selfSignature), PLAT_FIELD(friendGroups), PLAT_FIELD(customInfo))

namespace {

// The profile's texts end at their first zero byte, as the core's
// C strings do.
std::string textOf(const std::string& bytes) { return bytes.substr(0, bytes.find('\0')); }

// An unknown text reads as "allow any".
int64_t allowTypeOf(const std::string& text) {
  // The position in the array is the answer, so its order must match the public values:
  // "AllowType_Type_DenyAny" is entry 2 and gives 2.
  for (size_t i = 0; i < kZELAllowTypeTexts.size(); ++i) {
    if (text == kZELAllowTypeTexts[i]) return static_cast<int64_t>(i);
  }
  return 0;
}

}  // namespace

int32_t ZELUserProfile::initWithIMCore(const imcore::FriendProfile& profile) {
  identifier = textOf(profile.identifier);
  nickname = textOf(profile.nickname);
  faceURL = textOf(profile.faceURL);
  remark = textOf(profile.remark);
  // The signature is copied as bytes, zero bytes included.
  selfSignature = profile.selfSignature;
  allowType = allowTypeOf(textOf(profile.allowType));
  std::vector<std::string> groups;
  groups.reserve(profile.friendGroups.size());
  for (const std::string& name : profile.friendGroups) groups.push_back(textOf(name));
  friendGroups = std::move(groups);
  customInfo.emplace();
  // Tags that are equal up to their first zero byte share one entry, and the later value replaces
  // the earlier.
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
