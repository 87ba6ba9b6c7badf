// The speed test's fixed-layout packets: what each sent record writes,
// byte for byte from the layout tables, and how each received record reads
// short, overlong and inconsistent input.
#include <gtest/gtest.h>

#include "imkit/Vossa/source/VossaInt.h"
#include "imkit/Vossa/source/ZELAVSerialization.h"
#include "platform/ConsoleLog.h"
#include "tests/imkit/Vossa/source/BridgeTestSupport.h"
#include "tests/imkit/Vossa/source/VossaTestSupport.h"

namespace {

using bridgetest::Bytes;
using bridgetest::Hex;

class SpeedPackets : public vossatest::KitTest {
 protected:
  void SetUp() override {
    vossatest::KitTest::SetUp();
    im().disableIM();  // parser lines go to the console
    auto& user = *ZELManager::sharedInstance().user();
    user.tinyId = 0x2711;
    user.sdkAppId = 0x01020304;
  }
};

// The 41 head bytes of a probe with wLen 147 and tag 5 for tiny id 0x2711.
const char kSpeedProbeHeadHex[] =
    "00 93 00 00 00 05 01 D5 00 00 00 00 00 00 27 11 00 00 00 02 00 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 05 00 00";

TEST_F(SpeedPackets, AProbeWithAHundredBytePayloadIs147Bytes) {
  ZELAV_ClientToInterfaceTestSpeedReq req;
  req.datahead = ZELAV_LongConnUdtDataHeadV2::initWithPkgLength(147, 469, 0);
  req.datahead->dwSeq = 5;
  req.datahead->dwSenderSeq = 5;
  req.dwTestDataLen = 100;
  req.bufferData = std::string(100, 'p');
  const std::string datagram = "\x02" + req.toSerializedBytes() + "\x03";
  ASSERT_EQ(datagram.size(), 147u);
  EXPECT_EQ(Hex(datagram.substr(0, 46)), "02 " + std::string(kSpeedProbeHeadHex) + " 00 00 00 64");
  EXPECT_EQ(datagram.substr(46, 100), std::string(100, 'p'));
  EXPECT_EQ(datagram.back(), '\x03');
  // Serialising leaves the record as it was.
  EXPECT_EQ(req.toSerializedBytes(), datagram.substr(1, 145));

  ZELAV_ClientToInterfaceTestSpeedReq headless;
  EXPECT_EQ(headless.toSerializedBytes(), "");
}

TEST_F(SpeedPackets, TheHeadIsReadBackFromItsFirst41Bytes) {
  const std::string bytes = Bytes(kSpeedProbeHeadHex) + "\x12\x34 tail";
  const auto head = ZELAV_LongConnUdtDataHeadV2::serializedFrom(bytes);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->wLen, 147);
  EXPECT_EQ(head->dwSeq, 5u);
  EXPECT_EQ(head->wSubCmd, 469);
  EXPECT_EQ(head->llAccount, 0x2711);
  EXPECT_EQ(head->dwRoomNum, 2u);
  EXPECT_EQ(head->dwSenderSeq, 5u);
  EXPECT_EQ(head->wTLVBufSize, 0) << "the TLV size is not read";
  EXPECT_TRUE(head->TLVBuf.empty());
}

TEST_F(SpeedPackets, TheLongConnectionHeadWritesTheKeyOnlyWhenThereIsOne) {
  ZELAV_LongConnHead head;
  head.wSubCmd = 208;
  head.llAccount = 0x2711;
  EXPECT_EQ(Hex(head.toSerializedBytes()), "00 D0 00 00 00 00 00 00 27 11 00 00 00 00 00");
  head.sKey = "ab";
  head.cKeyLen = 7;  // sent as given
  head.dwRoomNum = 0x0A0B0C0D;
  EXPECT_EQ(Hex(head.toSerializedBytes()),
            "00 D0 00 00 00 00 00 00 27 11 07 61 62 0A 0B 0C 0D");
}

TEST_F(SpeedPackets, ThePlanRequestCarriesItsDefaultsAndTheUsersAppId) {
  ZELAV_ClientToConnReq req;
  req.cld_pkg_head = std::make_shared<ZELAV_CLD_PKG_HEAD>();
  req.cld_pkg_head->wSeq = 0x1234;
  req.longConnHead = std::make_shared<ZELAV_LongConnHead>();
  req.longConnHead->wSubCmd = 208;
  auto body = std::make_shared<ZELAVTestSpeedReq_PKG>();
  body->wBussType = 7;
  body->wAuthType = 9;
  req.body = body;
  EXPECT_EQ(Hex(req.toSerializedBytes()),
            "00 00 00 00 12 34 00 00 00 00 "                       // CLD head
            "00 D0 00 00 00 00 00 00 00 00 00 00 00 00 00 "        // long-connection head
            "02 00 01 00 07 00 09 01 02 03 04 00 00 00 00 00 00 00 00");  // body, 19 bytes
  req.longConnHead = nullptr;
  EXPECT_EQ(req.toSerializedBytes(), "") << "a missing part gives no bytes";
}

TEST_F(SpeedPackets, AReportOfThreeMachinesCountsThemAndListsThemFromOffset19) {
  ZELAVTestSpeedResultReq_PKG report;
  report.wBussType = 1;
  report.wAuthType = 2;
  report.cReportNum = 3;
  for (uint32_t i = 1; i <= 3; ++i) {
    auto item = std::make_shared<ZELAVTestSpeedResultReportItem>();
    item->dwInterfaceIP1 = 0x0100007F;
    item->wInterfacePort1 = static_cast<uint16_t>(4000 + i);
    item->cIdcId = static_cast<uint8_t>(i);
    item->cIsp = 9;
    item->dwSendPkgNum = 4;
    item->dwRecvPkgNum = i;
    item->dwDelay = 100 * i;
    report.reportItems.push_back(item);
  }
  const std::string bytes = report.toSerializedBytes();
  ASSERT_EQ(bytes.size(), 19u + 3 * 30 + 4);
  EXPECT_EQ(Hex(bytes.substr(0, 19)), "02 01 00 01 00 02 01 02 03 04 00 00 00 00 00 00 00 00 03");
  const char* items[] = {
      "01 00 00 7F 0F A1 01 09 00 00 00 00 00 00 00 04 00 00 00 01 00 00 00 64 00 00 00 00 00 00",
      "01 00 00 7F 0F A2 02 09 00 00 00 00 00 00 00 04 00 00 00 02 00 00 00 C8 00 00 00 00 00 00",
      "01 00 00 7F 0F A3 03 09 00 00 00 00 00 00 00 04 00 00 00 03 00 00 01 2C 00 00 00 00 00 00",
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Hex(bytes.substr(19 + 30 * i, 30)), items[i]) << i;
  EXPECT_EQ(Hex(bytes.substr(109)), "00 00 00 00");
}

TEST_F(SpeedPackets, TheConnectionToInformationServerHeadsFollowTheirTables) {
  ZELAV_DBPkgHead db;
  db.wLen = 0x0102;
  db.cCmd = 3;
  db.wInterfacePort = 0x0405;
  db.sPad = 0x0607;
  EXPECT_EQ(Hex(db.toSerializedBytes()),
            "01 02 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 04 05 00 00 06 07");
  ZELAV_RelayPkgHeadEx2 ex;
  ex.wExLen = 8;
  ex.wTimeZoneOffsetMin = -60;
  ex.sReserved = "r";
  EXPECT_EQ(Hex(ex.toSerializedBytes()), "00 00 00 08 00 00 FF C4 72");
  ZELAV_ConnToInfoServer all;
  all.dBPkgHead = std::make_shared<ZELAV_DBPkgHead>(db);
  all.relayPkgHeadEx2 = std::make_shared<ZELAV_RelayPkgHeadEx2>(ex);
  all.cld_pkg_head = std::make_shared<ZELAV_CLD_PKG_HEAD>();
  all.longConnHead = std::make_shared<ZELAV_LongConnHead>();
  EXPECT_EQ(all.toSerializedBytes(), "") << "no body";
  all.body = std::make_shared<ZELAVTestSpeedResultReportItem>();
  EXPECT_EQ(all.toSerializedBytes().size(), 27u + 9 + 10 + 15 + 30);
}

// The 26 fixed bytes of a plan up to dwPkgLen, with `pkgLen`.
std::string PlanPrefix(uint32_t pkgLen) {
  std::string out = Bytes("01 7F 00 00 01 02 00 56 00 0B 00 00 00 0A 00 00 03 E8 00 00 00 03");
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((pkgLen >> (8 * i)) & 0xff));
  return out;
}

TEST_F(SpeedPackets, APlanIsReadWithItsPayloadMachinesAndReserve) {
  const std::string data = PlanPrefix(3) + "abc" + Bytes("01 02") +
                           Bytes("0A 00 00 01 0F A1 05 06") + Bytes("01 00 00 7F 00 50 07 08") +
                           Bytes("00 02 58 59 12 34");
  const auto plan = ZELAVTestSpeedResp_PKG::serializedFrom(data);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->cTaskType, 1);
  EXPECT_EQ(plan->dwClientIp, 0x7F000001u);
  EXPECT_EQ(plan->cClientIsp, 2);
  EXPECT_EQ(plan->wClientCountryId, 0x56);
  EXPECT_EQ(plan->wClientProvinceId, 0x0B);
  EXPECT_EQ(plan->dwInterval, 10u);
  EXPECT_EQ(plan->dwTimeOut, 1000u);
  EXPECT_EQ(plan->dwSendPkgNum, 3u);
  EXPECT_EQ(plan->buffPkg, "abc");
  EXPECT_EQ(plan->cTracert, 1);
  ASSERT_EQ(plan->interfaceMachines.size(), 2u);
  const auto& first = *plan->interfaceMachines[0];
  EXPECT_EQ(first.dwInterfaceIP, 0x0A000001u);
  EXPECT_EQ(first.hostText(), "1.0.0.10");
  EXPECT_EQ(first.wInterfacePort, 4001);
  EXPECT_EQ(first.cIdcId, 5);
  EXPECT_EQ(first.cIsp, 6);
  EXPECT_EQ(plan->interfaceMachines[1]->hostText(), "127.0.0.1");
  EXPECT_EQ(plan->wReverseLen, 2);
  EXPECT_EQ(plan->buffReverse, "XY");
  EXPECT_EQ(plan->wReserve, 0x1234);
}

TEST_F(SpeedPackets, PlanFieldsThatDoNotFitAreSkippedOrLeftAtZero) {
  {
    // dwPkgLen beyond the rest: no payload, the tracert flag is offset 26.
    const auto plan = ZELAVTestSpeedResp_PKG::serializedFrom(PlanPrefix(255) + Bytes("05 00"));
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->buffPkg.empty());
    EXPECT_EQ(plan->cTracert, 5);
    EXPECT_EQ(plan->cInterfaceNum, 0);
  }
  {
    // Two machines announced, 12 bytes left: no machine; the reserve
    // length is read from the first two of them.
    const auto plan = ZELAVTestSpeedResp_PKG::serializedFrom(
        PlanPrefix(0) + Bytes("00 02") + Bytes("00 03 41 42 43 00 09 00 00 00 00 00"));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->cInterfaceNum, 2);
    EXPECT_TRUE(plan->interfaceMachines.empty());
    EXPECT_EQ(plan->wReverseLen, 3);
    EXPECT_EQ(plan->buffReverse, "ABC");
    EXPECT_EQ(plan->wReserve, 9);
  }
  {
    // Input ends inside dwTimeOut: the rest stays 0.
    const auto plan = ZELAVTestSpeedResp_PKG::serializedFrom(PlanPrefix(0).substr(0, 16));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->dwInterval, 10u);
    EXPECT_EQ(plan->dwTimeOut, 0u);
    EXPECT_EQ(plan->dwSendPkgNum, 0u);
  }
  EXPECT_FALSE(ZELAVTestSpeedResp_PKG::serializedFrom(""));
}

TEST_F(SpeedPackets, InputOfTheWrongSizeForAHeadOrMachineIsLogged) {
  struct Case {
    const char* name;
    std::function<bool()> parses;
    bool logged;
  };
  const Case cases[] = {
      {"head of 40", [] { return !!ZELAV_LongConnUdtDataHeadV2::serializedFrom(std::string(40, 0)); }, true},
      {"head of 41", [] { return !!ZELAV_LongConnUdtDataHeadV2::serializedFrom(std::string(41, 0)); }, false},
      {"machine of 7", [] { return !!ZELAVInterfaceMachineItem::serializedFrom(std::string(7, 0)); }, true},
      {"machine of 9", [] { return !!ZELAVInterfaceMachineItem::serializedFrom(std::string(9, 0)); }, true},
      {"machine of 8", [] { return !!ZELAVInterfaceMachineItem::serializedFrom(std::string(8, 0)); }, false},
  };
  for (const Case& c : cases) {
    plat::ConsoleLog::Capture console;
    EXPECT_EQ(c.parses(), !c.logged) << c.name;
    EXPECT_EQ(console.contains(std::string("[Vossa]") + kSpeedParamErrorText), c.logged) << c.name;
  }
}

TEST_F(SpeedPackets, AnEchoNeedsAWholeHeadAndTakesItsDataOnlyWhenItFits) {
  const std::string head = Bytes(kSpeedProbeHeadHex);
  EXPECT_FALSE(ZELAV_ClientToInterfaceTestSpeedResp::serializedFrom(head.substr(0, 40)));
  const auto bare = ZELAV_ClientToInterfaceTestSpeedResp::serializedFrom(head);
  ASSERT_TRUE(bare);
  ASSERT_TRUE(bare->dataHead);
  EXPECT_EQ(bare->dataHead->dwSeq, 5u);
  EXPECT_EQ(bare->dwTestDataLen, 0u);
  const auto shortData = ZELAV_ClientToInterfaceTestSpeedResp::serializedFrom(head + Bytes("00 00 00 04") + "abc");
  ASSERT_TRUE(shortData);
  EXPECT_EQ(shortData->dwTestDataLen, 4u);
  EXPECT_TRUE(shortData->bufferData.empty());
  const auto full = ZELAV_ClientToInterfaceTestSpeedResp::serializedFrom(head + Bytes("00 00 00 04") + "abcdXX");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->bufferData, "abcd");
}

TEST_F(SpeedPackets, AResultReplyTakesItsReserveOnlyWhenSomethingFollows) {
  struct Case {
    std::string data;
    bool parses;
    uint16_t ret, reverseLen;
    std::string reverse;
    uint16_t reserve;
  };
  const Case cases[] = {
      {Bytes("00 00 00 00"), true, 0, 0, "", 0},
      {Bytes("00 07"), true, 7, 0, "", 0},
      {Bytes("00"), false, 0, 0, "", 0},
      {"", false, 0, 0, "", 0},
      {Bytes("00 01 00 01 41"), true, 1, 1, "", 0},  // the reserve ends at the end
      {Bytes("00 01 00 01 41 42"), true, 1, 1, "A", 0},  // wReserve does not fit
      {Bytes("00 00 00 01 41 42 43"), true, 0, 1, "A", 0x4243},
  };
  for (const Case& c : cases) {
    const auto resp = ZELAVTestSpeedResultResp::serializedFrom(c.data);
    ASSERT_EQ(!!resp, c.parses) << Hex(c.data);
    if (!resp) continue;
    EXPECT_EQ(resp->wRetCode, c.ret) << Hex(c.data);
    EXPECT_EQ(resp->wReverseLen, c.reverseLen) << Hex(c.data);
    EXPECT_EQ(resp->buffReverse, c.reverse) << Hex(c.data);
    EXPECT_EQ(resp->wReserve, c.reserve) << Hex(c.data);
  }
}

TEST_F(SpeedPackets, AMachinesStatisticsCountItsProbesAndAverageTheAnsweredOnes) {
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scope(clock);
  ZELAVInterfaceMachineItem machine;
  machine.dwInterfaceIP = 0x0100007F;
  machine.wInterfacePort = 4000;
  machine.cIdcId = 3;
  machine.cIsp = 4;
  machine.makeReportItem();
  ASSERT_TRUE(machine.reportItem);
  EXPECT_EQ(machine.reportItem->dwSendPkgNum, 0u);
  EXPECT_EQ(machine.reportItem->dwDelay, 0u) << "no answer, no mean";
  const auto earlier = machine.reportItem;
  for (int i = 0; i < 4; ++i) machine.speedStatics.push_back(std::make_shared<ZELAVSpeedPkgResultItem>());
  for (int i = 0; i < 3; ++i) {
    clock->advance(plat::millis(250));
    machine.speedStatics[i]->recvTime = clock->unixSeconds();
    machine.speedStatics[i]->isReceive = true;
  }
  machine.makeReportItem();
  EXPECT_NE(machine.reportItem, earlier) << "a new item replaces the earlier one";
  const ZELAVTestSpeedResultReportItem& item = *machine.reportItem;
  EXPECT_EQ(item.dwInterfaceIP1, 0x0100007Fu);
  EXPECT_EQ(item.wInterfacePort1, 4000);
  EXPECT_EQ(item.cIdcId, 3);
  EXPECT_EQ(item.cIsp, 4);
  EXPECT_EQ(item.dwSendPkgNum, 4u);
  EXPECT_EQ(item.dwRecvPkgNum, 3u);
  EXPECT_EQ(item.dwDelay, 500u);
  EXPECT_EQ(item.dwClientIp, 0u);
  EXPECT_EQ(item.dwSpeed, 0u);
}

}  // namespace
