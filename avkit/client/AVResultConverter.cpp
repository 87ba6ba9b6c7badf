/*
 * Looks server result codes up in two fixed tables and folds callback answers into two values.
 * Both lookups test the range before they touch a table, and a code outside it becomes
 * AV_ERR_SERVER_FAILED, so an unknown code never passes for success. The shared object holds no
 * data, so calls do not affect one another.
 */
#include "avkit/client/AVResultConverter.h"

#include <iterator>

#include "avkit/client/AVError.h"

namespace avresult_detail {

// Indexed by the enter-room reply's server code.
constexpr int kEnterRoomResults[] = {
    AV_OK,                       AV_ERR_SERVER_NO_PERMISSION, AV_ERR_SERVER_10002,
    AV_ERR_SERVER_NO_PERMISSION, AV_ERR_SERVER_NO_PERMISSION, AV_ERR_SERVER_10005,
    AV_ERR_SERVER_NO_PERMISSION, AV_ERR_SERVER_NO_PERMISSION, AV_ERR_SERVER_FAILED,
    AV_ERR_SERVER_NO_PERMISSION, AV_ERR_SERVER_10002,         AV_ERR_SERVER_FAILED,
    AV_ERR_SERVER_10005,         AV_ERR_SERVER_10002,         AV_ERR_SERVER_10002,
    AV_ERR_SERVER_NO_PERMISSION, AV_ERR_SERVER_FAILED,        AV_ERR_SERVER_10002,
    AV_ERR_SERVER_NO_PERMISSION, AV_ERR_SERVER_10007,         AV_ERR_SERVER_FAILED,
    AV_ERR_SERVER_10007,         AV_ERR_SERVER_NO_PERMISSION, AV_ERR_SERVER_FAILED,
    AV_ERR_SERVER_10007,         AV_ERR_SERVER_10002,         AV_ERR_SERVER_10002,
    AV_ERR_SERVER_10002,         AV_ERR_SERVER_10002,         AV_ERR_SERVER_10009,
    AV_ERR_SERVER_10005,         AV_ERR_SERVER_10005,         AV_ERR_SERVER_FAILED,
    AV_ERR_SERVER_10004,         AV_ERR_SERVER_10002,
};
// A code finds its result by position alone, so an entry added or dropped would shift the ones
// after it; code 33 has to stay on AV_ERR_SERVER_10004.
static_assert(std::size(kEnterRoomResults) == 35);

// Indexed by the room command's result plus 19 (-19 first, 0 last).
constexpr int kRoomCommandResults[] = {
    AV_ERR_SERVER_10005, AV_ERR_SERVER_FAILED, AV_ERR_SERVER_FAILED,        AV_ERR_SERVER_10002,
    AV_ERR_SERVER_10005, AV_ERR_SERVER_NO_PERMISSION, AV_ERR_SERVER_10002,  AV_ERR_SERVER_NO_PERMISSION,
    AV_ERR_SERVER_10010, AV_ERR_SERVER_10009, AV_ERR_SERVER_10008,          AV_ERR_SERVER_10004,
    AV_ERR_SERVER_10005, AV_ERR_SERVER_10005, AV_ERR_SERVER_10002,          AV_ERR_SERVER_10002,
    AV_ERR_SERVER_10002, AV_ERR_SERVER_10005, AV_OK,                        AV_OK,
};
static_assert(std::size(kRoomCommandResults) == 20);
// Has to move together with the table, whose first entry belongs to this value.
constexpr int32_t kRoomCommandLowest = -19;

}  // namespace avresult_detail

CAVResultConverter* CAVResultConverter::GetInstance() {
  // The language runs this initialiser once, even when threads race for the first call.
  static CAVResultConverter* const converter = new CAVResultConverter();
  return converter;
}

int CAVResultConverter::ConvertEnterRoomResult(int32_t serverCode) const {
  using avresult_detail::kEnterRoomResults;
  if (serverCode < 0 || serverCode >= static_cast<int32_t>(std::size(kEnterRoomResults)))
    return AV_ERR_SERVER_FAILED;
  return kEnterRoomResults[serverCode];
}

int CAVResultConverter::ConvertRoomCommandResult(int32_t result) const {
  using avresult_detail::kRoomCommandLowest;
  using avresult_detail::kRoomCommandResults;
  if (result < kRoomCommandLowest || result > 0) return AV_ERR_SERVER_FAILED;
  // Result -5 gives index -5 + 19 = 14, which holds AV_ERR_SERVER_10002.
  return kRoomCommandResults[result - kRoomCommandLowest];
}

int CAVResultConverter::ConvertCallbackResult(int32_t answer) const { return answer == 0 ? 0 : -1; }
