// LiveSystemMsgModel: a live room's system notice, carried as JSON in the
// text of a live message of type 14 (who sees it, `msgType` 0 to 3; its
// text or the kind of text, `msgTextType`; the users it is for and about),
// read and written as JSON by field name. Plain record; main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/BaseModel.h"

// `msgType`: who sees the notice and how it looks.
inline constexpr int64_t kLiveSysToAll = 0;
inline constexpr int64_t kLiveSysToOne = 1;
inline constexpr int64_t kLiveSysNamed = 2;
inline constexpr int64_t kLiveSysNoStudyTime = 3;
// `msgTextType`: the text shown.
inline constexpr int64_t kLiveSysTextAsSent = 0;
inline constexpr int64_t kLiveSysTextNone = 1;
inline constexpr int64_t kLiveSysTextTeacherNotice = 2;
inline constexpr int64_t kLiveSysTextSilenced = 3;
inline constexpr int64_t kLiveSysTextGift = 4;
inline constexpr int64_t kLiveSysTextSuperEnter = 5;
inline constexpr int64_t kLiveSysTextSuperBecome = 6;

class LiveSystemMsgModel : public BaseModel {
  PLAT_RECORD(LiveSystemMsgModel)

  // None when the text is not a JSON object.
  static std::optional<LiveSystemMsgModel> initWithJsonStr(const std::string& json);
  // Compact JSON: the two numbers always, a text only when it is set.
  std::string getJsonStr() const;

  int64_t msgType = 0;
  std::optional<std::string> content;
  std::optional<std::string> touid;
  std::optional<std::string> fromuid;
  int64_t msgTextType = 0;
  std::optional<std::string> moneyCount;
};
