// liveendtext: the texts of the live end pages: their language keys and
// the money line drawn from a bill (the owner's income or the viewer's
// cost in coins, the unpaid part in red, a viewer's undiscounted price
// struck through). Amounts are fen shown as whole coins; the coin word is
// the plural one from 200 fen on. Main thread.
#pragma once

#include <cstdint>
#include <string>

namespace plat::ui {
class AttributedString;
class Font;
}  // namespace plat::ui
class BQLiveEndModel;

namespace liveendtext {

inline constexpr const char* kTitle = "livingEndTitle";
inline constexpr const char* kDetailTitle = "livingEndDetailTitle";
inline constexpr const char* kNotFollowing = "noguanzhuTeacher";
inline constexpr const char* kShareThanks = "sharemethankyou";
inline constexpr const char* kFollow = "follow";
inline constexpr const char* kFollowSuccess = "followSuccess";
inline constexpr const char* kIncome = "income";
inline constexpr const char* kCost = "cost";
inline constexpr const char* kOwnerUnpaid = "unShou";
inline constexpr const char* kViewerUnpaid = "unpaid";
inline constexpr const char* kCoin = "coin";
inline constexpr const char* kCoins = "coins";
inline constexpr const char* kTimeFormat = "Time: %.0f minutes";
inline constexpr const char* kCoursewareNote = "xkj";
inline constexpr const char* kCourseware = "KJ";
inline constexpr const char* kPlaybackNote = "15kanzb";
inline constexpr const char* kClose = "close";
inline constexpr const char* kShare = "share";
inline constexpr const char* kOwnerShare = "livingEndTeachershare";
inline constexpr const char* kViewerShare = "livingEndStudentshare";
inline constexpr const char* kEnded = "liveEndOver";
inline constexpr const char* kSaveTip = "liveEndSaveTip";
inline constexpr const char* kFollowing = "liveEndFollowing";
inline constexpr const char* kFollowFailed = "liveEndFollowFailed";
inline constexpr const char* kMinutes = "liveEndMinutes";
// The money line before a bill came.
inline constexpr const char* kMoneyPlaceholder = "费用:";

// "12coins": the amount in whole coins and its coin word.
std::string coins(int64_t fen);
// "Income:12coins" or "Cost:12coins".
std::string incomeLine(bool owner, int64_t totalFen);
// The end page's whole money line in `font`.
plat::ui::AttributedString moneyLine(const BQLiveEndModel& bill, bool owner, const plat::ui::Font& font);

}  // namespace liveendtext
