// The server-requested log upload: its parameters, the network policy, the
// hours and channels collected, the archive and the form sent to a
// loopback application server.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "imkit/DrxSDK/source/DrxDataAdapter.h"
#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/YORSDK/YorLogDelegate.h"
#include "imkit/YORSDK/YorLogger.h"
#include "logparams.pb.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "testnet/appserver/AppServer.h"
#include "tests/imkit/YORSDK/YorTestSupport.h"
#include "tests/imkit/YORSDK/YorZipReader.h"

namespace {

namespace lp = Corvane::YOR::LogParams;

int64_t UploadLocalTime(int hour, int minute) {
  struct tm t {};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 16;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_isdst = -1;
  return int64_t(mktime(&t));
}

std::string UploadStamp(int hour) { return YorLogger::stamp(UploadLocalTime(hour, 0)); }

void WriteHourFile(const std::string& channel, int hour, const std::string& text) {
  std::ofstream(plat::AppPaths::caches() + "/" + channel + ".log." + UploadStamp(hour)) << text;
}

std::string PushBody(const lp::LogParams& params) {
  const std::string bytes = params.SerializeAsString();
  const uint32_t n = uint32_t(bytes.size() + 4);
  return std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + bytes;
}

lp::LogParams Params(const std::string& url, int32_t apn, int32_t logtype) {
  lp::LogParams p;
  p.set_url(url);
  p.set_authorization("q-sign-time=1;q-signature=abc");
  p.set_apn(lp::LogParams::APN(apn));
  p.set_begtime(uint32_t(UploadLocalTime(13, 20)));
  p.set_endtime(uint32_t(UploadLocalTime(15, 0)));
  p.set_logtype(lp::LogParams::LOGTYPE(logtype));
  p.set_seq(1);
  return p;
}

TEST(YorLogUploadParts, HoursOfTheRange) {
  const std::vector<int64_t> hours =
      YorLogDelegate::hoursOf(UploadLocalTime(13, 20), UploadLocalTime(15, 0));
  EXPECT_EQ(hours, (std::vector<int64_t>{UploadLocalTime(13, 0), UploadLocalTime(14, 0),
                                         UploadLocalTime(15, 0)}));
  EXPECT_EQ(YorLogDelegate::hoursOf(UploadLocalTime(13, 1), UploadLocalTime(13, 59)).size(), 1u);
  EXPECT_TRUE(YorLogDelegate::hoursOf(UploadLocalTime(15, 0), UploadLocalTime(13, 0)).empty());
  const std::vector<int64_t> decades = YorLogDelegate::hoursOf(0, UploadLocalTime(15, 30));
  ASSERT_EQ(decades.size(), size_t(YorLogDelegate::kMaxUploadHours));
  EXPECT_EQ(decades.back(), UploadLocalTime(15, 0)) << "the latest hours are kept";
  EXPECT_EQ(decades.front(), UploadLocalTime(15, 0) - 743 * 3600);
}

TEST(YorLogUploadParts, NetworkPolicy) {
  struct Case {
    int32_t apn;
    int32_t netType;
    const char* refusal;  // nullptr: uploads
  };
  const Case cases[] = {
      {1, 1, nullptr},
      {1, 113, "log not upload,require wifi"},
      {1, 0, "log not upload,require wifi"},
      {2, 108, "log not upload,require wifi or 4g"},  // a 3G technology
      {2, 2, "log not upload,require wifi or 4g"},
      {2, 113, nullptr},
      {2, 1, nullptr},
      {8, 0, nullptr},
      {8, 108, nullptr},
  };
  for (const Case& c : cases) {
    const auto refused = YorLogDelegate::refusal(c.apn, c.netType);
    if (c.refusal) {
      EXPECT_EQ(refused.value_or("<uploads>"), c.refusal) << c.apn << "/" << c.netType;
    } else {
      EXPECT_FALSE(refused) << c.apn << "/" << c.netType << ": " << refused.value_or("");
    }
  }
}

TEST(YorLogUploadParts, HostOfTheAddress) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://127.0.0.1:18080/upload?x=1", "127.0.0.1:18080"},
      {"https://logs.example/a/b", "logs.example"},
      {"http://user:pw@store.example:81/", "store.example:81"},
      {"http://store.example", "store.example"},
      {"ftp://store.example/", nullptr},
      {"file:///etc/passwd", nullptr},
      {"http:///nohost", nullptr},
      {"", nullptr},
  };
  for (const auto& [url, host] : cases) {
    const auto got = YorLogDelegate::hostOf(url);
    if (host) {
      EXPECT_EQ(got.value_or("<none>"), host) << url;
    } else {
      EXPECT_FALSE(got) << url;
    }
  }
}

TEST(YorLogUploadParts, FormBodyByteForByte) {
  const std::vector<uint8_t> body = YorLogDelegate::formBody(std::string("PK\0\x01", 4));
  const std::string expected = std::string(
                                   "\r\n---------yorsdklogios\r\n"
                                   "Content-Disposition: form-data; name=\"op\"\r\n\r\n"
                                   "upload"
                                   "\r\n---------yorsdklogios\r\n"
                                   "Content-Disposition: form-data; name=\"filecontent\";"
                                   "filename=\"testfile4\"\r\n\r\n") +
                               std::string("PK\0\x01", 4) + "\r\n---------yorsdklogios\r\n";
  EXPECT_EQ(std::string(body.begin(), body.end()), expected);
}

TEST(YorLogUploadParts, ParametersFollowFourBytes) {
  lp::LogParams params;
  const std::string good = PushBody(Params("http://a/", 1, 3));
  ASSERT_TRUE(YorLogDelegate::decodeParams(good, &params));
  EXPECT_EQ(params.url(), "http://a/");
  // The length is not checked.
  EXPECT_TRUE(YorLogDelegate::decodeParams("\xff\xff\xff\xff" + good.substr(4), &params));
  EXPECT_FALSE(YorLogDelegate::decodeParams("\0\0\0", &params));
  EXPECT_FALSE(YorLogDelegate::decodeParams(good.substr(0, good.size() - 3), &params));
  lp::LogParams partial;
  partial.set_url("http://a/");
  const std::string bytes = partial.SerializePartialAsString();
  EXPECT_FALSE(YorLogDelegate::decodeParams(std::string(4, '\0') + bytes, &params))
      << "every field is required";
}

class YorLogUploadArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteHourFile("sdk", 13, "sdk thirteen\n");
    WriteHourFile("sdk", 15, "sdk fifteen\n");
    WriteHourFile("sdk", 14, "");  // empty: skipped
    WriteHourFile("app", 13, "app thirteen\n");
    WriteHourFile("sdk", 16, "outside the range\n");
  }
  yortest::ZipEntries Archive(int32_t logtype, int fromHour, int toHour) {
    const std::string path = plat::AppPaths::caches() + "/log_temp.zip";
    std::filesystem::remove(path);
    auto names = YorLogDelegate::writeArchive(
        plat::AppPaths::caches(),
        YorLogDelegate::hoursOf(UploadLocalTime(fromHour, 20), UploadLocalTime(toHour, 0)),
        logtype, path);
    EXPECT_TRUE(names);
    auto entries = yortest::ReadZipFile(path);
    EXPECT_TRUE(entries) << std::filesystem::file_size(path) << " bytes";
    if (!entries || !names) return {};
    EXPECT_EQ(names->size(), entries->size());
    return *entries;
  }
  plat::ScopedTestHome home;
};

TEST_F(YorLogUploadArchive, ChannelsByLogType) {
  const std::string s13 = "sdk." + UploadStamp(13) + ".txt";
  const std::string s15 = "sdk." + UploadStamp(15) + ".txt";
  const std::string a13 = "app." + UploadStamp(13) + ".txt";
  EXPECT_EQ(Archive(1, 13, 15),
            (yortest::ZipEntries{{s13, "sdk thirteen\n"}, {s15, "sdk fifteen\n"}}));
  EXPECT_EQ(Archive(2, 13, 15), (yortest::ZipEntries{{a13, "app thirteen\n"}}));
  EXPECT_EQ(Archive(3, 13, 15), (yortest::ZipEntries{{s13, "sdk thirteen\n"},
                                                     {s15, "sdk fifteen\n"},
                                                     {a13, "app thirteen\n"}}));
}

TEST_F(YorLogUploadArchive, RangeWithoutFilesGivesAnEmptyArchive) {
  EXPECT_TRUE(Archive(3, 2, 4).empty());
}

class YorLogUploadTest : public yortest::ProxyTest {
 protected:
  void SetUp() override {
    yortest::ProxyTest::SetUp();
    std::string error;
    ASSERT_TRUE(appServer.start(testnet::AppServerOptions{}, &error)) << error;
    appServer.setAnswer("/cos/upload", testnet::Answer::text(200, "stored"), false);
    WriteHourFile("sdk", 13, "sdk thirteen\n");
    WriteHourFile("sdk", 15, "sdk fifteen\n");
  }
  void TearDown() override {
    yortest::ProxyTest::TearDown();
    appServer.stop();
  }
  void SetNetType(int32_t type) {
    Json::Value info(Json::objectValue);
    info["type"] = std::to_string(type);
    DrxGlobals::shared().dataAdapter.load()->onDRXPhoneNetworkTypeUpdated(info);
  }
  void Push(const std::string& body) {
    proxy().logDelegate()->onPushSucc(body, yor::kCmdLogUpload, std::nullopt);
  }
  std::string Url() const { return appServer.baseAddress() + "/cos/upload"; }
  // Another day than the hour files': the proxy's own lines stay out of them.
  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scope_{clock_};
  testnet::AppServer appServer;
};

TEST_F(YorLogUploadTest, ShortOrBadBodyIsNotUploaded) {
  Push("\0\0\0");
  EXPECT_TRUE(logs->Has("log report begin"));
  EXPECT_TRUE(logs->Has("parse log resp failed"));
  Push(std::string(4, '\0') + "\x0a\x05");
  Settle();
  EXPECT_EQ(appServer.recordedCount(), 0u);
}

TEST_F(YorLogUploadTest, FourGPolicyRefusesThreeGAndUploadsOnLte) {
  SetNetType(108);
  Push(PushBody(Params(Url(), 2, 1)));
  EXPECT_TRUE(logs->Has("log not upload,require wifi or 4g"));
  Settle();
  EXPECT_EQ(appServer.recordedCount(), 0u);
  EXPECT_FALSE(std::filesystem::exists(plat::AppPaths::caches() + "/log_temp.zip"));

  SetNetType(113);
  Push(PushBody(Params(Url(), 2, 1)));
  ASSERT_TRUE(PumpUntil([&] { return logs->Has("request finished:stored"); }));
  const auto recorded = appServer.recordedRequests();
  ASSERT_EQ(recorded.size(), 1u);
  const testnet::RecordedRequest& r = recorded.front();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.header("Content-Type").value_or(""),
            "multipart/form-data; boundary=-------yorsdklogios");
  EXPECT_EQ(r.header("Authorization").value_or(""), "q-sign-time=1;q-signature=abc");
  EXPECT_EQ(r.header("Host").value_or(""), "127.0.0.1:" + std::to_string(appServer.port()));
  EXPECT_EQ(r.header("Content-Length").value_or(""), std::to_string(r.body.size()));
  const std::string archive = [&] {
    std::ifstream in(plat::AppPaths::caches() + "/log_temp.zip", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  const std::vector<uint8_t> form = YorLogDelegate::formBody(archive);
  EXPECT_EQ(r.body, std::string(form.begin(), form.end())) << "the archive kept in the caches";
  const auto entries = yortest::ReadZipBytes(archive);
  ASSERT_TRUE(entries);
  EXPECT_EQ(*entries, (yortest::ZipEntries{{"sdk." + UploadStamp(13) + ".txt", "sdk thirteen\n"},
                                           {"sdk." + UploadStamp(15) + ".txt", "sdk fifteen\n"}}));
  for (const std::string& line : logs->lines) {
    EXPECT_EQ(line.find("q-signature"), std::string::npos) << "logged: " << line;
  }
}

TEST_F(YorLogUploadTest, AddressOutsideHttpIsNotPosted) {
  SetNetType(1);
  Push(PushBody(Params("file:///tmp/x", 8, 3)));
  EXPECT_TRUE(logs->Has("log not upload,url is not http"));
  Settle();
  EXPECT_EQ(appServer.recordedCount(), 0u);
}

}  // namespace
