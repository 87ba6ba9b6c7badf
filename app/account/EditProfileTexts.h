// The profile editor's language keys, tables, saved keys and report texts,
// shared by its three source files.
#pragma once

#include <cstdint>

namespace editprofile {

// Tables: the screen's own texts, the media texts, the no-network text.
inline constexpr const char* kTasko = "quilm";
inline constexpr const char* kVorel = "vorel";
inline constexpr const char* kNoNetworkTable = "demvo";
// Looked up in kNoNetworkTable, not in the table of the screen's own texts; networkOrToast pairs
// the two.
inline constexpr const char* kNoNetworkKey = "live_playback_playerr";

inline constexpr const char* kProfileTitleKey = "profile";
inline constexpr const char* kAvatarKey = "avatar_text";
inline constexpr const char* kNicknameKey = "nickname";
inline constexpr const char* kAgeKey = "age";
inline constexpr const char* kGenderKey = "gender";
inline constexpr const char* kRegionKey = "local_city";
inline constexpr const char* kNationalityKey = "nationality";
inline constexpr const char* kVideoKey = "video_introduction";
inline constexpr const char* kIntroduceKey = "introduce";
inline constexpr const char* kTitleKey = "title_position";
// Stands in for an empty job title in the row only; the model and the editor keep the empty text.
inline constexpr const char* kNoTitleKey = "no_title_yet";
inline constexpr const char* kGoodAtTopicKey = "good_at_topic";
// Stands in for an empty topic in the row and is looked up in kVorel. The spelling is the lookup
// key, so it has to match the table's entry exactly.
inline constexpr const char* kDefaultTopicKey = "DefaulfGoodsAbout";
inline constexpr const char* kTeachingKey = "teaching";
inline constexpr const char* kPriceKey = "price_text";
// Its text carries a "%@" that setupPriceCell replaces with the unit price. kPriceField holds the
// same string but names the saved value, so the two must stay separate constants.
inline constexpr const char* kPriceFormatKey = "singlelive_unit_price";
// Of the default table.
inline constexpr const char* kMaleKey = "male";
inline constexpr const char* kFemaleKey = "female";

inline constexpr const char* kProfileFailedKey = "tip_edit_profile_failed";
inline constexpr const char* kAvatarFailedKey = "tip_edit_avatar_failed";
inline constexpr const char* kCannotChangeTitleKey = "tip_can_not_change_title";
inline constexpr const char* kConfirmKey = "comfirm_btn_tip";
inline constexpr const char* kCloseKey = "close_btn_tip";
inline constexpr const char* kCancelKey = "cancel";
inline constexpr const char* kCameraKey = "camera";
inline constexpr const char* kAlbumKey = "album";
inline constexpr const char* kRecordVideoKey = "RecordTheVideo";
inline constexpr const char* kVideoTooShortKey = "VideoLessThanSeconds";
inline constexpr const char* kVideoTooLongKey = "VideoMoreThanSeconds";
inline constexpr const char* kRecordFirstKey = "PleaseRecordTheVideoFirst";
inline constexpr const char* kVideoDoneKey = "edited_video_successfully";
inline constexpr const char* kIntroduceNotNullKey = "tip_introduce_not_null";
inline constexpr const char* kIntroduceMaxLengthKey = "tip_introduce_max_length";

// Saved keys.
inline constexpr const char* kNicknameField = "nickname";
// The saved keys equal the names of the UserModel members that the screen changes along with them.
// They travel as the sKey of a SimpleModel to modifyUserInfo.
inline constexpr const char* kBirthdayField = "birthday";
inline constexpr const char* kGenderField = "gender";
// The region has no key here, because nation, province and city are saved together through
// modifyCityInfo.
inline constexpr const char* kNationalityField = "nationality";
inline constexpr const char* kJobTitleField = "job_title";
inline constexpr const char* kGoodTopicField = "good_topic";
// The value saved under this key is in fen, while the price screen works in yuan.
inline constexpr const char* kPriceField = "singlelive_unit_price";
// doneClick compares with this key to give a tags change its extra step in the cached user record.
inline constexpr const char* kLabelV3Field = "labelV3";

// Failure reports ("%@": the error).
inline constexpr const char* kProfileFailedReport = "修改个人资料出错：%@";
inline constexpr const char* kRegionFailedReport = "修改地区出错：%@";
inline constexpr const char* kIntroduceFailedReport = "修改个人介绍出错：%@";
inline constexpr const char* kLabelsFailedReport = "加载标签列表出错%@";
inline constexpr const char* kTagsFailedReport = "加载教学方向标签失败 %@";
// Takes an integer, unlike the reports above, whose "%@" is replaced with the error text.
inline constexpr const char* kVideoErrorCode = "error code: %d";
// Passed to bugInfo along with the report text as the place the failure comes from.
inline constexpr const char* kClassName = "EditProfileViewController";
inline constexpr int64_t kIntroduceMaxCount = 1000;

}  // namespace editprofile
