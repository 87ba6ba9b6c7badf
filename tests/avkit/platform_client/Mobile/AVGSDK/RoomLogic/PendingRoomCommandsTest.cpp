/*
 * Checks that a room command job which refuses its call still records the operation's name and
 * arguments, which expectAsked reads back through Asked().
 */
#include <gtest/gtest.h>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomCmdJobs.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomInfo.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomPushHandlers.h"

namespace pendingcmd_test {

void expectAsked(const CAVGPendingCommand& job, const char* operation,
                 const std::vector<uint64_t>& values) {
  const std::vector<tagPendingCall> asked = job.Asked();
  // Stops here on a wrong count, since asked[0] needs an entry.
  ASSERT_EQ(asked.size(), 1u) << operation;
  EXPECT_EQ(asked[0].strOperation, operation);
  EXPECT_EQ(asked[0].values, values) << operation;
}

TEST(PendingRoomCommandsTest, RequestFamiliesRefuseAndKeepWhatTheyWereAsked) {
  Cs0x0B_0x0C::CCsCmdJob fetch;
  EXPECT_FALSE(fetch.FetchAll(77, nullptr));
  // The record holds 77 alone; the null argument is not among the values.
  expectAsked(fetch, "FetchAll", {77});

}

}  // namespace pendingcmd_test
