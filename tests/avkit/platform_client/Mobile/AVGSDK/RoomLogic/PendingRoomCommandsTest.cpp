#include <gtest/gtest.h>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomCmdJobs.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomInfo.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomPushHandlers.h"

namespace pendingcmd_test {

void expectAsked(const CAVGPendingCommand& job, const char* operation,
                 const std::vector<uint64_t>& values) {
  const std::vector<tagPendingCall> asked = job.Asked();
  ASSERT_EQ(asked.size(), 1u) << operation;
  EXPECT_EQ(asked[0].strOperation, operation);
  EXPECT_EQ(asked[0].values, values) << operation;
}

TEST(PendingRoomCommandsTest, RequestFamiliesRefuseAndKeepWhatTheyWereAsked) {
  Cs0x0B_0x0C::CCsCmdJob fetch;
  EXPECT_FALSE(fetch.FetchAll(77, nullptr));
  expectAsked(fetch, "FetchAll", {77});

  Cs0x51_0x52::CCsCmdJob oc;
  EXPECT_FALSE(oc.Send(1, 0x7F000001, 8000, 0x0A000001, 9000));
  expectAsked(oc, "Send", {1, 0x7F000001, 8000, 0x0A000001, 9000});

  Cs0x73_0x74::CCsCmdJob embed;
  CBIBuffer body;
  body.SetData("abc", 3);
  EXPECT_FALSE(embed.SendEmbedCmd(5, body, nullptr));
  expectAsked(embed, "SendEmbedCmd", {5, 3});
  EXPECT_EQ(embed.Asked()[0].bytes, "abc");
}

TEST(PendingRoomCommandsTest, MicDataManagerHandsItsHolderToAllThree) {
  auto* proxy = new CRefObjectProxy<IAVGCsProcessor>();
  CAVGMicDataMgr* mgr = new CAVGMicDataMgr();
  mgr->SetCsProcessor(proxy);
  EXPECT_EQ(mgr->GetJob()->GetProcessorProxy(), proxy);
  EXPECT_EQ(mgr->SetJob()->GetProcessorProxy(), proxy);
  EXPECT_EQ(mgr->PushJob()->GetProcessorProxy(), proxy);
  // No processor behind the holder: nothing goes out.
  const uint8_t item[32] = {};
  EXPECT_FALSE(mgr->MicChangeData(4, item, nullptr));
  EXPECT_FALSE(mgr->SetJob()->IsPending());
  mgr->Release();
  proxy->Release();
}

}  // namespace pendingcmd_test
