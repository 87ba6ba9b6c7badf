// The audio graph: which nodes it makes and how it links them (the LINK
// lines name every node with its registry id), the device factories, and
// the receive entry that takes packets from the network.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "avkit/comp/libKAVO/CDmx.h"
#include "avkit/comp/libKAVO/CQTPacket.h"
#include "avkit/comp/libKAVO/QTTopo.h"
#include "avkit/comp/libSpeechEngine/CJitter.h"
#include "avkit/comp/libSpeechEngine/CNetSrc.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "tests/avkit/comp/libKAVO/EngineTestSupport.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"

namespace qt_topo_test {

using engine_test::WaitFor;
using engine_test_devices::NextDevices;

// The links of the LINK lines, as "up[id](pin) ==> down[id](pin)".
std::set<std::string> Links(const plat::ConsoleLog::Capture& log) {
  // The capture runs from the upstream name up to the closing bracket of the downstream pin, so it
  // has exactly the shape that L builds. Names match with .+ because some of them hold a space,
  // such as "FEC Enc".
  static const std::regex link(R"(^\[INFO\] TopoNode: LINK \[(.+\[\d+\]\(\d+\) ==> .+\[\d+\]\(\d+\)), type=)");
  // Being a set, it counts a link that is logged twice as one.
  std::set<std::string> out;
  for (const std::string& m : kavo_log_test::KavoMessages(log)) {
    std::smatch match;
    if (std::regex_search(m, match, link)) out.insert(match[1].str());
  }
  return out;
}

// L("tee", 3, 1, "CAecmAec", 12, 1) gives "tee[3](1) ==> CAecmAec[12](1)". It must follow the log
// format character for character, since the tests compare whole strings.
std::string L(const std::string& up, int upId, int upPin, const std::string& down, int downId, int downPin) {
  return up + "[" + std::to_string(upId) + "](" + std::to_string(upPin) + ") ==> " + down + "[" +
         std::to_string(downId) + "](" + std::to_string(downPin) + ")";
}

// A one-frame PCM packet from `sender` as a peer's framer writes it.
std::vector<uint8_t> PcmPacket(uint32_t sender, int16_t value) {
  QTHeaderTemplate h;
  h.flags = 0x3F;
  h.senderId = sender;
  h.codecIndex = 4;
  h.rateIndex = 0;
  // The 320-byte frame leaves 80 bytes for what the packet format adds. The vector is cut down to
  // the length that Finish reports, so no unused tail is sent.
  std::vector<uint8_t> bytes(400);
  QTFrameWriter w;
  CQTPacket::BuildV3(&h, bytes.data(), static_cast<int32_t>(bytes.size()), &w);
  // 160 samples of two bytes each make the 320 bytes passed to AddFrame.
  std::vector<int16_t> frame(160, value);
  CQTPacket::AddFrame(&w, frame.data(), 320);
  int32_t length = 0;
  CQTPacket::Finish(&w, &length);
  bytes.resize(static_cast<size_t>(length));
  return bytes;
}

class QTTopoTest : public engine_test::ManualClockEngineFixture {};

TEST_F(QTTopoTest, LinksEveryNodeUnderItsRegistryIdAndTakesTheRegisteredCaptureDevice) {
  CQTTopo topo;
  ASSERT_EQ(topo.BuildResult(), 0);
  ASSERT_EQ(topo.Init(), 0);
  const std::set<std::string> links = Links(log_);

  std::vector<std::string> expected = {
      L("NetSrc", 0, 0, "dmx", 1, 0),          L("tee", 3, 0, "TestRender", 4, 0),
      L("mix", 2, 0, "tee", 3, 0),             L("TestCapture", 5, 0, "CAecmAec", 12, 0),
      L("tee", 3, 1, "CAecmAec", 12, 1),       L("CAecmAec", 12, 0, "prep", 6, 0),
      L("prep", 6, 0, "AuxInMix", 7, 0),       L("AuxInMix", 7, 0, "AutoEnc", 8, 0),
      L("AutoEnc", 8, 0, "QTEnc", 9, 0),       L("QTEnc", 9, 0, "FEC Enc", 11, 0),
      L("FEC Enc", 11, 0, "NetSink", 10, 0),
  };
  for (int i = 0; i < CQTTopo::kStreamCount; ++i) {
    // Each stream takes four consecutive ids from 13 on, in the order FEC Dec, QT Dec, jitter,
    // AutoDec. Stream 0 has 13 to 16 and stream 1 has 17 to 20. The stream number is also the
    // output pin of dmx and the input pin of mix.
    const int fec = 13 + 4 * i;
    expected.push_back(L("AutoDec", fec + 3, 0, "mix", 2, i));
    expected.push_back(L("jitter", fec + 2, 0, "AutoDec", fec + 3, 0));
    expected.push_back(L("dmx", 1, i, "FEC Dec", fec, 0));
    expected.push_back(L("FEC Dec", fec, 0, "QT Dec", fec + 1, 0));
    expected.push_back(L("QT Dec", fec + 1, 0, "jitter", fec + 2, 0));
  }
  for (const std::string& e : expected) EXPECT_EQ(links.count(e), 1u) << e;
  // The loop above finds missing links and this finds surplus ones. There must be 11 fixed links
  // and five for each stream, so a new node or link in the graph has to be added to the list.
  EXPECT_EQ(links.size(), expected.size());
  EXPECT_EQ(topo.Uninit(), 0);
}

TEST_F(QTTopoTest, BuiltInDevicesServeWhenNoFactoryMakesOne) {
  NextDevices().testCapture = false;
  NextDevices().testRender = false;
  CQTTopo topo;
  ASSERT_EQ(topo.Init(), 0);
  const std::set<std::string> links = Links(log_);
  // The built-in devices take the same ids, 5 and 4, as the test devices; only the names differ.
  EXPECT_EQ(links.count(L("AudioUnitCapture", 5, 0, "CAecmAec", 12, 0)), 1u);
  EXPECT_EQ(links.count(L("tee", 3, 0, "AudioUnitRender", 4, 0)), 1u);
  topo.Uninit();
}

TEST_F(QTTopoTest, MissingDevicesFailInitWithTheirCodes) {
  // The switch is static and so outlives this test. The checks below are EXPECT rather than
  // ASSERT, so a failed one still reaches the line that turns the built-in devices back on.
  CQTTopo::SetBuiltInDevicesForTesting(false);
  NextDevices().testCapture = false;
  {
    CQTTopo topo;
    EXPECT_EQ(topo.Init(), static_cast<int32_t>(0x80010000u));
    EXPECT_FALSE(topo.IsInitialised());
  }
  // Capture is available again, so the second code can only come from the missing render device.
  NextDevices().testCapture = true;
  NextDevices().testRender = false;
  {
    CQTTopo topo;
    EXPECT_EQ(topo.Init(), static_cast<int32_t>(0x80010003u));
  }
  CQTTopo::SetBuiltInDevicesForTesting(true);
}

TEST_F(QTTopoTest, ReceiveEntryQueuesStampedPacketsOnlyWhileTheSourceRuns) {
  CQTTopo topo;
  ASSERT_EQ(topo.Init(), 0);
  const std::vector<uint8_t> packet = PcmPacket(77, 1000);
  // Not started: dropped, and the call still succeeds.
  EXPECT_EQ(topo.ReceiveNetPacket(packet.data(), static_cast<int32_t>(packet.size()), 5, 6), 0);
  EXPECT_EQ(topo.NetSrc()->Queued(), 0);

  ASSERT_EQ(topo.Start(), 0);
  EXPECT_EQ(topo.ReceiveNetPacket(packet.data(), static_cast<int32_t>(packet.size()), 5, 6), 0);
  CJitter* jitter = topo.Chain(0).jitter;
  // The packet reaches the jitter buffer some time after ReceiveNetPacket has returned, so the
  // test waits for it before it reads the figures.
  ASSERT_TRUE(WaitFor([&] { return jitter->PacketsAccepted() == 1; }));
  // The two-identifier form makes the given id the stream's sender.
  KavoJitterSample sample;
  jitter->TakeStat(&sample);
  // The fourth argument is the high half and the third the low half: 6 and 5 replace the 77
  // written in the packet.
  EXPECT_EQ(sample.senderId, (uint64_t{6} << 32) | 5);
  EXPECT_GT(topo.NetSrc()->LastReceiveTime(), 0);

  // Its end of stream frees the channel.
  EXPECT_EQ(topo.ReceiveEOS(5, 6), 0);
  // The two deliveries are the audio packet and the end of stream.
  ASSERT_TRUE(WaitFor([&] { return topo.NetSrc()->Delivered() == 2; }));
  EXPECT_EQ(topo.Dmx()->ChannelStateOf(0), CDmx::kEnded);
  topo.Stop();
  // Stopped again: dropped, and the call still succeeds.
  EXPECT_EQ(topo.ReceiveNetPacket(packet.data(), static_cast<int32_t>(packet.size()), 5, 6), 0);
  // Queued is a running total and not the current depth: the two delivered items still count, and
  // the packet dropped after Stop adds nothing.
  EXPECT_EQ(topo.NetSrc()->Queued(), 2);
  EXPECT_FALSE(topo.NetSrc()->IsRunning());
  topo.Uninit();
}

TEST_F(QTTopoTest, APacketLongerThanABufferIsDroppedAndCounted) {
  CQTTopo topo;
  ASSERT_EQ(topo.Init(), 0);
  ASSERT_EQ(topo.Start(), 0);
  std::vector<uint8_t> fits = PcmPacket(77, 1);
  // Zero padding brings the packet to exactly kBlockBytes, the largest size accepted; one byte
  // more is refused with -1. A packet dropped because the source is stopped returns 0 instead.
  fits.resize(CNetSrc::kBlockBytes, 0);
  std::vector<uint8_t> tooLong(CNetSrc::kBlockBytes + 1, 0);
  EXPECT_EQ(topo.ReceiveNetPacket(fits.data(), static_cast<int32_t>(fits.size())), 0);
  EXPECT_EQ(topo.ReceiveNetPacket(tooLong.data(), static_cast<int32_t>(tooLong.size())), -1);
  EXPECT_EQ(topo.NetSrc()->Queued(), 1);
  EXPECT_EQ(topo.NetSrc()->OversizedCount(), 1);
  EXPECT_EQ(topo.NetSrc()->StatusWord() & CNetSrc::kStatusOversized, CNetSrc::kStatusOversized);
  topo.Stop();
  topo.Uninit();
}

}  // namespace qt_topo_test
