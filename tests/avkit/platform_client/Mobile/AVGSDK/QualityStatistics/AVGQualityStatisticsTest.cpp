#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AVQualityReport.pb.h"
#include "platform/BuildSettings.h"
#include "platform/Telephony.h"
#include "platform/net/Reachability.h"
#include "tests/imkit/imcore/src/pbgen/WireBytes.h"

namespace qualitystatistics_test {

namespace rpt = corvane::av::quality::report;

using improto_test::bytesFromHex;

class KeptReports : public IAVGQualityStatisticsReporter {
 public:
  void OnReport(const unsigned char* data, uint32_t length) override {
    reports.emplace_back(reinterpret_cast<const char*>(data), length);
  }
  std::vector<std::string> reports;
};

// A statistics object with a device that gives fixed texts, and a kept
// reporter. The network is pinned unreachable (each report takes it), and
// the device settings a test overrides are taken back.
class QualityStatisticsTest : public ::testing::Test {
 protected:
  QualityStatisticsTest() {
    plat::net::Reachability::sharedInstance().setStatusForTesting(plat::net::NetworkStatus::NotReachable);
    tagAVGDeviceInfo device;
    device.strModel = "iPhone9,1";
    stats_.SetDeviceInfo(device);
    stats_.SetReporter(reporter_);
  }
  ~QualityStatisticsTest() override {
    stats_.SetReporter(nullptr);
    reporter_->Release();
    plat::BuildSettings::shared().resetForTesting();
    plat::net::Reachability::sharedInstance().clearStatusForTesting();
    plat::TelephonyNetworkInfo::setCurrentRadioAccessTechnology(std::nullopt);
  }
  void setDevice(const char* key, const Json::Value& value) {
    plat::BuildSettings::shared().overrideForTesting(std::string("device.") + key, value);
  }

  rpt::AllReportContent report() {
    stats_.DoReport();
    rpt::AllReportContent parsed;
    EXPECT_FALSE(reporter_->reports.empty());
    if (!reporter_->reports.empty()) {
      EXPECT_TRUE(parsed.ParseFromString(reporter_->reports.back()));
    }
    return parsed;
  }

  AVGQualityStatistics stats_;
  KeptReports* reporter_ = new KeptReports();
  tagAVGQualityStatisticsRecord& record() { return *stats_.GetRecord(); }
};

TEST_F(QualityStatisticsTest, DistributionReportsSharesOfTwoHundred) {
  // Three samples in the first interval, one in the second.
  for (int i = 0; i < 3; ++i) record().intServerDelay.AddSample(10);
  record().intServerDelay.AddSample(80);
  const rpt::AllReportContent r = report();
  EXPECT_EQ(r.int_server_delay().SerializeAsString(),
            bytesFromHex("08 9601 10 32 18 00 20 00 28 00 30 00 38 00 40 00"));
  EXPECT_EQ(r.int_server_delay().interval_1(), 150u);
  EXPECT_EQ(r.int_server_delay().interval_2(), 50u);
}

TEST_F(QualityStatisticsTest, EverySectionIsPresentAndTheEmptyOnesHaveNoFields) {
  const rpt::AllReportContent r = report();
  EXPECT_EQ(r.report_type(), 2u);
  ASSERT_TRUE(r.has_audio_quality());
  ASSERT_TRUE(r.has_audio_video_quality());
  ASSERT_TRUE(r.has_video_quality());
  EXPECT_TRUE(r.has_int_server_delay());
  EXPECT_TRUE(r.has_process_cpu_usage());
  EXPECT_TRUE(r.has_sys_cpu_usage());
  EXPECT_TRUE(r.has_room_member_count());
  EXPECT_TRUE(r.audio_quality().has_send_bit_rate());
  EXPECT_EQ(r.audio_quality().send_bit_rate().ByteSizeLong(), 0u);
  EXPECT_TRUE(r.audio_video_quality().has_recv_loss_mode());
  EXPECT_EQ(r.audio_video_quality().recv_loss_mode().ByteSizeLong(), 0u);
  EXPECT_TRUE(r.video_quality().has_camera_render_interval());
  EXPECT_EQ(r.video_quality().camera_render_interval().ByteSizeLong(), 0u);
  EXPECT_TRUE(r.video_quality().has_audio_quality_in_av());
  EXPECT_EQ(r.video_quality().audio_quality_in_av().ByteSizeLong(), 0u);
  // Samples-free value records: 6 to 8 are left out.
  EXPECT_TRUE(r.audio_quality().audio_basic_info().has_value_5());
  EXPECT_FALSE(r.audio_quality().audio_basic_info().has_value_6());
  // The envelope's first field on the wire.
  EXPECT_EQ(reporter_->reports.back().substr(0, 2), bytesFromHex("08 02"));
}

TEST_F(QualityStatisticsTest, BasicInfoCarriesTheDeviceAndAscendingAddresses) {
  record().basic.clientIps = {0x0A000005, 0x0A000003};
  record().basic.strIdentifier = "u1";
  const rpt::AllReportContent r = report();
  EXPECT_EQ(r.basic_info().SerializeAsString(),
            bytesFromHex("0A 09 6950686F6E65392C31"  // "iPhone9,1"
                     "10 02 18 00 20 00"
                     "2A 03 4D487A"              // "MHz"
                     "30 00 38 00 42 00"
                     "4A 0A 41505F554E4B4E4F574E"  // "AP_UNKNOWN"
                     "50 00 5A 00 62 02 7531 68 00 70 00 78 00 8001 00 8801 00 9001 00"
                     "9801 83808050 9801 85808050"));
  ASSERT_EQ(r.basic_info().client_ips_size(), 2);
  EXPECT_EQ(r.basic_info().client_ips(0), 0x0A000003u);
}

TEST_F(QualityStatisticsTest, NoClientAddressNoRepeatedField) {
  const rpt::AllReportContent r = report();
  EXPECT_EQ(r.basic_info().client_ips_size(), 0);
  EXPECT_EQ(r.basic_info().SerializeAsString().find(bytesFromHex("9801")), std::string::npos);
}

TEST_F(QualityStatisticsTest, DeviceTypeFollowsTheModel) {
  struct Case {
    const char* model;
    uint32_t type;
  };
  for (const Case& c : {Case{"iPhone9,1", 2}, Case{"iPad6,3", 3}, Case{"iPod7,1", 4}, Case{"iTouch", 4},
                        Case{"x86_64", 0}, Case{"", 0}}) {
    EXPECT_EQ(AVGQualityStatistics::DeviceTypeOf(c.model), c.type) << c.model;
  }
  tagAVGDeviceInfo device;
  device.strModel = "iPad6,3";
  stats_.SetDeviceInfo(device);
  EXPECT_EQ(report().basic_info().device_type(), 3u);
}

TEST_F(QualityStatisticsTest, DeviceTableGivesAbilityAndConnectionField26) {
  struct Case {
    uint32_t id;
    uint32_t ability;
    uint32_t expectedAbility;
    uint32_t expected26;
  };
  for (const Case& c : {Case{0, 0, 0, 5000}, Case{2, 8, 8, 100}, Case{51, 2, 1, 100}, Case{5, 10, 9, 5000},
                        Case{53, 1, 0, 100}, Case{54, 4, 1, 5000}}) {
    tagAVGDeviceInfo device;
    device.dwTableId = c.id;
    device.dwTableAbility = c.ability;
    stats_.SetDeviceInfo(device);
    const rpt::AllReportContent r = report();
    EXPECT_EQ(r.basic_info().device_ability(), c.expectedAbility) << c.id;
    EXPECT_EQ(r.connect_info().u32_26(), c.expected26) << c.id;
  }
}

TEST_F(QualityStatisticsTest, TheDeviceRecordCarriesTheTerminalsNetworkAndTableRow) {
  namespace rat = plat::RadioAccessTechnology;
  using plat::net::NetworkStatus;
  struct Case {
    const char* machine;
    NetworkStatus network;
    const char* technology;  // null: none known
    uint32_t tableId, tableAbility;
    uint32_t networkType;
    const char* accessPoint;
    uint32_t reportedAbility, field26;
  };
  // Table rows: iPhone7,2 is code 9 {1300 MHz, 2 cores, flags 10}; iPod2,1
  // is code 51 {533, 1, 2}; AppleTV5,3 has no row.
  const Case cases[] = {
      {"iPhone7,2", NetworkStatus::ReachableViaWWAN, rat::kLTE, 9, 10, 4, "AP_UNLTE", 9, 5000},
      {"iPhone7,2", NetworkStatus::ReachableViaWWAN, rat::kWCDMA, 9, 10, 3, "AP_UN3G", 9, 5000},
      {"iPod2,1", NetworkStatus::ReachableViaWiFi, nullptr, 51, 2, 1, "AP_WIFI", 1, 100},
      {"AppleTV5,3", NetworkStatus::NotReachable, nullptr, 0, 0, 0, "AP_UNKNOWN", 0, 5000},
  };
  setDevice("carrier.mobileCountryCode", "460");
  setDevice("carrier.mobileNetworkCode", "01");
  for (const Case& c : cases) {
    setDevice("model", c.machine);
    plat::net::Reachability::sharedInstance().setStatusForTesting(c.network);
    plat::TelephonyNetworkInfo::setCurrentRadioAccessTechnology(
        c.technology ? std::optional<std::string>(c.technology) : std::nullopt);
    const tagAVGDeviceInfo device = tagAVGDeviceInfo::FromPlatform();
    EXPECT_EQ(device.strModel, c.machine);
    EXPECT_EQ(device.dwTableId, c.tableId) << c.machine;
    EXPECT_EQ(device.dwTableAbility, c.tableAbility) << c.machine;
    EXPECT_EQ(device.dwNetworkType, c.networkType) << c.machine;
    EXPECT_EQ(device.strAccessPoint, c.accessPoint) << c.machine;
    stats_.SetDeviceInfo(device);
    const rpt::BasicInfo basic = report().basic_info();
    EXPECT_EQ(basic.device_ability(), c.reportedAbility) << c.machine;
    EXPECT_EQ(basic.network_type(), c.networkType) << c.machine;
    EXPECT_EQ(basic.access_point(), c.accessPoint) << c.machine;
    EXPECT_EQ(stats_.GetRecord()->connect.dwValue[26], c.field26) << c.machine;
  }
  // The network of the report is the one of the moment it is built.
  setDevice("model", "iPhone7,2");
  plat::net::Reachability::sharedInstance().setStatusForTesting(NetworkStatus::ReachableViaWWAN);
  plat::TelephonyNetworkInfo::setCurrentRadioAccessTechnology(std::string(rat::kLTE));
  stats_.SetDeviceInfo(tagAVGDeviceInfo::FromPlatform());
  plat::net::Reachability::sharedInstance().setStatusForTesting(NetworkStatus::ReachableViaWiFi);
  const rpt::BasicInfo later = report().basic_info();
  EXPECT_EQ(later.network_type(), 1u);
  EXPECT_EQ(later.access_point(), "AP_WIFI");
  EXPECT_EQ(later.device_ability(), 9u);
}

TEST_F(QualityStatisticsTest, ConnectionFieldsFollowTheReportRules) {
  tagAVGQualityConnectInfo& c = record().connect;
  c.dwValue[40] = 100001;
  c.dwValue[41] = 100000;
  c.dwValue[16] = 9;
  c.dwValue[18] = 9;
  c.dwValue[9] = 1;
  c.u64Value[1] = 0x123456789ull;
  c.str3 = "x";
  c.dwValue[34] = 30;
  c.dwValue[35] = 61;
  c.dwSampleCount = 3;
  const rpt::AllReportContent r = report();
  const rpt::ConnectInfo& ci = r.connect_info();
  EXPECT_TRUE(ci.has_u32_40());
  EXPECT_EQ(ci.u32_40(), 0u);
  EXPECT_EQ(ci.u32_41(), 100000u);
  EXPECT_FALSE(ci.has_u32_16());
  EXPECT_FALSE(ci.has_u32_18());
  EXPECT_EQ(ci.u32_9(), 1u);
  EXPECT_EQ(ci.u64_1(), 0x123456789ull);
  EXPECT_EQ(ci.str_3(), "x");
  EXPECT_EQ(ci.u64_36(), 10001u);
  EXPECT_EQ(ci.u32_34(), 10u);
  EXPECT_EQ(ci.u32_35(), 20u);
  // The record was corrected too.
  EXPECT_EQ(c.dwValue[40], 0u);
}

TEST_F(QualityStatisticsTest, AveragesWithoutSamplesAreLeftOut) {
  record().connect.dwValue[34] = 30;
  record().audio.dwBasicInfo[5] = 77;
  const rpt::AllReportContent r = report();
  EXPECT_FALSE(r.connect_info().has_u32_34());
  EXPECT_FALSE(r.connect_info().has_u32_35());
  EXPECT_FALSE(r.audio_quality().audio_basic_info().has_value_6());
}

TEST_F(QualityStatisticsTest, AudioBasicAveragesAreReportedAsKept) {
  uint32_t* v = record().audio.dwBasicInfo;
  for (int i = 0; i < 8; ++i) v[i] = static_cast<uint32_t>(10 * (i + 1));
  record().audio.dwBasicCount = 4;
  const rpt::AudioBasicInfo b = report().audio_quality().audio_basic_info();
  EXPECT_EQ(b.value_1(), 10u);
  EXPECT_EQ(b.value_5(), 50u);
  EXPECT_EQ(b.value_6(), 60u);
  EXPECT_EQ(b.value_8(), 80u);
}

TEST_F(QualityStatisticsTest, RenderIntervalsKeepTheirCountersAndAudioInAvCarriesTheAverage) {
  record().video.cameraRenderInterval.AddSample(120);
  record().video.cameraRenderInterval.AddSample(120);
  record().video.cameraRenderInterval.AddSample(5000);
  tagAVGQualityCounters<7>& inAv = record().video.audioQualityInAV;
  inAv.dwCount[0] = 1;
  inAv.dwCount[1] = 1;
  inAv.dwCount[6] = 6;  // the sum of the two samples
  inAv.dwTotal = 2;
  const rpt::VideoQuality v = report().video_quality();
  EXPECT_EQ(v.camera_render_interval().value_1(), 0u);
  EXPECT_EQ(v.camera_render_interval().value_2(), 2u);
  EXPECT_EQ(v.camera_render_interval().value_8(), 1u);
  EXPECT_EQ(v.audio_quality_in_av().interval_1(), 100u);
  EXPECT_EQ(v.audio_quality_in_av().interval_3(), 0u);
  EXPECT_EQ(v.audio_quality_in_av().interval_7(), 600u);
  EXPECT_FALSE(v.sub_render_interval().has_value_1());
}

TEST_F(QualityStatisticsTest, DefaultBoundsPlaceSamplesInTheirIntervals) {
  tagAVGQualityStatisticsRecord& r = record();
  struct Case {
    tagAVGQualityDist8* section;
    uint32_t sample;
    size_t bucket;
  };
  const Case cases[] = {
      {&r.audio.sendBitRate, 40, 3},           {&r.audio.sendBitRate, 151, 6},
      {&r.audio.recvLossRate, 8, 4},           {&r.audio.linkDelay, 1001, 7},
      {&r.audioVideo.sendBitRate, 1000, 5},    {&r.audioVideo.recvBitRate, 1200, 6},
      {&r.audioVideo.sendLossMode, 150, 1},    {&r.video.recvLossRate, 2500, 6},
      {&r.video.captureFps, 60, 4},            {&r.video.encodeResolution, 640, 4},
      {&r.video.subRenderInterval, 450, 5},    {&r.intServerDelay, 160, 3},
      {&r.sysCpuUsage, 65, 5},                 {&r.roomMemberCount, 2000, 7},
  };
  for (const Case& c : cases) {
    c.section->AddSample(c.sample);
    EXPECT_EQ(c.section->dwCount[c.bucket], 1u) << c.sample;
  }
  r.audio.jitter.AddSample(200);
  EXPECT_EQ(r.audio.jitter.dwCount[2], 1u);
  r.video.jitter.AddSample(301);
  EXPECT_EQ(r.video.jitter.dwCount[3], 1u);
  // A six-bound bit rate counts "no value" in its eighth interval.
  r.video.sendSubBitRate.AddAbsent();
  EXPECT_EQ(r.video.sendSubBitRate.dwCount[7], 1u);
  EXPECT_EQ(r.video.sendSubBitRate.dwTotal, 1u);
}

TEST_F(QualityStatisticsTest, ResetStartsAFreshRecord) {
  record().intServerDelay.AddSample(10);
  record().connect.u64Value[36] = 5;
  record().basic.clientIps.insert(1);
  stats_.Reset();
  EXPECT_EQ(record().intServerDelay.dwTotal, 0u);
  EXPECT_EQ(record().intServerDelay.dwBoundCount, 7u);
  EXPECT_EQ(record().connect.u64Value[36], 10001u);
  EXPECT_TRUE(record().basic.clientIps.empty());
  // Two reports of one record are the same bytes.
  stats_.DoReport();
  stats_.DoReport();
  ASSERT_EQ(reporter_->reports.size(), 2u);
  EXPECT_EQ(reporter_->reports[0], reporter_->reports[1]);
}

TEST_F(QualityStatisticsTest, WithoutAReporterNothingIsSent) {
  stats_.SetReporter(nullptr);
  stats_.DoReport();
  EXPECT_TRUE(reporter_->reports.empty());
  stats_.SetReporter(reporter_);
  stats_.DoReport();
  EXPECT_EQ(reporter_->reports.size(), 1u);
}

TEST(QualityStatisticsInstanceTest, OneProcessWideObjectThatHoldsItsReporter) {
  AVGQualityStatistics* a = AVGQualityStatistics::GetInstance();
  EXPECT_EQ(a, AVGQualityStatistics::GetInstance());
  ASSERT_NE(a->GetRecord(), nullptr);
  KeptReports* reporter = new KeptReports();
  a->SetReporter(reporter);
  // The statistics hold a reference: this release does not destroy it.
  EXPECT_EQ(reporter->Release(), 0);
  a->SetReporter(nullptr);
}

}  // namespace qualitystatistics_test
