// The client-info request: byte for byte as the tables give it, the device
// name and platform text by device code, and a request that does not fit.
#include <cstdlib>

#include "src/hd_video_putinfo.pb.h"
#include "tests/avkit/platform_client/Mobile/Common/ConfigSystem/ConfigSystemTestSupport.h"

namespace configsys_request_test {

namespace pb = corvane::im::cs::longconn::putinfo;
using configsys_test::Bytes;
using configsys_test::ConfigSystemTest;
using configsys_test::FieldHex;
using configsys_test::Hex;
using configsys_test::VarintHex;

// The tests set this seed before a build, so the request's random number can be worked out in
// advance with the same generator.
constexpr unsigned kSeed = 20260316;

// The body of the sample client (device code 8), worked out field by field.
const std::string kSampleBodyHex =
    "08 08 10 00 18 E9 5D " + FieldHex("22", "ios_9.3.2") + " " + FieldHex("2A", "Apple iPhone5S") +
    " 32 08 08 04 10 01 18 00 20 00"  // hardware values 4, 1, 0, 0
    " 3A 08 08 00 10 00 18 00 20 00 " +  // video hardware, all four 0
    FieldHex("42", "IOS-UnKnow") + " 48 18 50 00 " + FieldHex("5A", "2.1");

// The whole request for tiny id 10001 with `cookie`, whose random number
// is the first random() after srandom(kSeed).
std::string ExpectedRequest(const std::string& cookie) {
  // This resets the process-wide generator and the next line draws from it, so a caller has to
  // seed again before Build(), or the request would carry the second number.
  srandom(kSeed);
  // random() gives at most 31 bits, so this varint takes one to five bytes and the head's length
  // has to be measured, not written down.
  const std::string seq = VarintHex(static_cast<uint64_t>(random()));
  // The bytes 91 4E are tiny id 10001: 0x11 + 0x4E * 128 = 17 + 9984. An empty cookie still yields
  // "3A 00", a field that is present with length 0.
  const std::string head = "08 01 10 91 4E " + FieldHex("1A", "1400") + " 20 " + seq + " " + FieldHex("3A", cookie);
  // The body is 75 bytes long whatever the random number.
  return Hex(Bytes("0A " + VarintHex(Bytes(head).size()) + " " + head + " 12 4B " + kSampleBodyHex));
}

TEST_F(ConfigSystemTest, TheFirstRequestCarriesEveryFieldOfTheTablesAndAnEmptyCookie) {
  config()->SetClientInfo(10001, configsys_test::SampleClientInfo());
  const std::string expected = ExpectedRequest("");
  // ExpectedRequest has already drawn a number, so the generator goes back to the start for the
  // real build.
  srandom(kSeed);
  const std::string request = Build();
  EXPECT_EQ(Hex(request), expected);

  pb::ReqBody sent;
  ASSERT_TRUE(sent.ParseFromString(request));
  // The head message also has fields for a reply; a request has to leave them absent, while the
  // cookie is present even when empty.
  EXPECT_FALSE(sent.head().has_result());
  EXPECT_FALSE(sent.head().has_err_msg());
  EXPECT_TRUE(sent.head().has_cookie());
  EXPECT_EQ(sent.head().GetTypeName(), "corvane.im.cs.longconn.putinfo.PutinfoHead");

  // After a reply with the cookie "abc" only the head's cookie differs.
  ASSERT_EQ(Take(Bytes("0A 09 08 02 28 00 3A 03 61 62 63 12 00")), 0);
  // The expected text comes first because working it out moves the generator on.
  const std::string withCookie = ExpectedRequest("abc");
  srandom(kSeed);
  EXPECT_EQ(Hex(Build()), withCookie);
}

TEST_F(ConfigSystemTest, EveryRequestDrawsAFreshRandomNumber) {
  config()->SetClientInfo(10001, configsys_test::SampleClientInfo());
  srandom(kSeed);
  // These two draws are what the two builds must use in turn. The match also shows that a build
  // takes exactly one number from the generator.
  const long first = random();
  const long second = random();
  srandom(kSeed);
  pb::ReqBody a, b;
  ASSERT_TRUE(a.ParseFromString(Build()));
  ASSERT_TRUE(b.ParseFromString(Build()));
  EXPECT_EQ(a.head().rand_seq(), static_cast<uint64_t>(first));
  EXPECT_EQ(b.head().rand_seq(), static_cast<uint64_t>(second));
}

TEST_F(ConfigSystemTest, AnUnknownUserSendsTinyIdZeroAndSetAccountReplacesIt) {
  config()->SetClientInfo(0, configsys_test::SampleClientInfo());
  pb::ReqBody sent;
  ASSERT_TRUE(sent.ParseFromString(Build()));
  EXPECT_TRUE(sent.head().has_uin());
  // Presence is checked apart from the value, since uin() would read 0 for an absent field too.
  EXPECT_EQ(sent.head().uin(), 0u);
  config()->SetAccount(77);
  ASSERT_TRUE(sent.ParseFromString(Build()));
  EXPECT_EQ(sent.head().uin(), 77u);
  // SetAccount replaces the numeric id only; the app id still comes from strAccount of the client
  // info. ParseFromString clears the message first, so nothing is left over from the earlier
  // parse.
  EXPECT_EQ(sent.head().app_id_at3rd(), "1400");
}

TEST_F(ConfigSystemTest, TheDeviceNameAndPlatformTextFollowTheDeviceCode) {
  struct Case {
    uint32_t code;
    const char* name;
    const char* platform;
  };
  // The codes sit at the edges of the ranges: 1 and 199 are both Apple, 200 falls back to the
  // plain text, 201 is Android and 501 is just past the simulator's 500. Outside the Apple codes
  // the name is the client's own strDeviceName.
  const Case cases[] = {
      {1, "Apple iPhone1G", "IOS-UnKnow"},        {8, "Apple iPhone5S", "IOS-UnKnow"},
      {49, "Apple iPhoneLater", "IOS-UnKnow"},    {99, "Apple iPodTouchLater", "IOS-UnKnow"},
      {108, "Apple iPADAIR2", "IOS-UnKnow"},      {199, "Apple iPADLater", "IOS-UnKnow"},
      {11, "", "IOS-UnKnow"},  // an Apple code without a model name
      {0, "Host Box", "UnKnow"},                  {200, "Host Box", "UnKnow"},
      {201, "Host Box", "Android-UnKnow"},        {301, "Host Box", "WP8-UnKnow"},
      {500, "Host Box", "Simulator-UnKnow"},      {501, "Host Box", "UnKnow"},
  };
  for (const Case& c : cases) {
    config()->SetClientInfo(1, configsys_test::SampleClientInfo(c.code));
    pb::ReqBody sent;
    ASSERT_TRUE(sent.ParseFromString(Build())) << c.code;
    const pb::CmdReportClientInfoReqBody& body = sent.report_client_info();
    EXPECT_EQ(body.device_type(), c.code);
    // Code 11 needs this check: device_name() reads "" both for an empty field and for a missing
    // one.
    EXPECT_TRUE(body.has_device_name()) << c.code;
    EXPECT_EQ(body.device_name(), c.name) << c.code;
    EXPECT_EQ(body.platform_desc(), c.platform) << c.code;
  }
}

TEST_F(ConfigSystemTest, ARequestThatDoesNotFitTheBufferIsRefused) {
  // Code 500 sends the client's own device name. With an Apple code the model name would replace
  // it, and the 300-byte name below would not reach the request.
  tagConfigClientInfo info = configsys_test::SampleClientInfo(500);
  config()->SetClientInfo(10001, info);
  const std::string fits = Build();
  ASSERT_FALSE(fits.empty());

  std::vector<unsigned char> buffer(fits.size());
  // BuildRequest reads the buffer's capacity from size and writes the request's length back to it,
  // so size is set again before the next attempt.
  uint32_t size = static_cast<uint32_t>(fits.size());
  EXPECT_EQ(config()->BuildRequest(buffer.data(), &size), 0) << "exactly its own size fits";
  EXPECT_EQ(size, fits.size());
  size = static_cast<uint32_t>(fits.size() - 1);
  EXPECT_EQ(config()->BuildRequest(buffer.data(), &size), -1);
  EXPECT_EQ(size, fits.size() - 1) << "a refused request reports no size";
  EXPECT_EQ(config()->BuildRequest(nullptr, &size), -1);
  EXPECT_EQ(config()->BuildRequest(buffer.data(), nullptr), -1);

  info.strDeviceName = std::string(300, 'd');
  config()->SetClientInfo(10001, info);
  EXPECT_EQ(Build(), "") << "a device name of 300 bytes cannot go into 256";
}

}  // namespace configsys_request_test
