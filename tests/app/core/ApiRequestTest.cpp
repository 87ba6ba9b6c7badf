/*
 * Checks how request parameters are signed, placed in an address, parsed back and masked for the
 * log. Signing writes the common parameters, the current time among them, into the caller's
 * dictionary, then hashes the sorted names and values and appends the result as the last
 * parameter. A manual clock therefore stands still during each test, which lets the expected
 * signatures be constants. The address tests start from a URL with a query of its own and look at
 * the merged result, while the masking tests work on plain text and on captured log lines.
 */
#include <gtest/gtest.h>

#include <memory>

#include "AppClientTestSupport.h"
#include "app/core/ApiRequest.h"
#include "platform/Clock.h"
#include "platform/ConsoleLog.h"

namespace {

// In seconds. The expected signatures below are hashes over this number, so changing it means
// computing them again.
constexpr int64_t kServerTime = 1781496000;

class ApiRequestTest : public apptest::ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    // Stands 900 ms past the full second: the expected time still ends in 000, so the milliseconds
    // are cut off; rounding would give 001.
    clock_ = std::make_shared<plat::ManualClock>(
        plat::WallTime(std::chrono::milliseconds(kServerTime * 1000 + 900)));
    scoped_ = std::make_unique<plat::ScopedClock>(clock_);
  }
  void TearDown() override {
    scoped_.reset();
    ClientTest::TearDown();
  }
  std::shared_ptr<plat::ManualClock> clock_;
  std::unique_ptr<plat::ScopedClock> scoped_;
};

TEST_F(ApiRequestTest, SignsTheCommonParametersAlone) {
  Json::Value dic(Json::objectValue);
  const ApiFormatObject format = ApiRequest::getFormatObjWithDic(dic);
  // SHA-1 of "tavolenplatform1qrzt_ct1781496000version1.0.0Fw8#kQ2m".
  EXPECT_EQ(format.sign, "0E59EC74CB7935863BE7371BB2B03F3D3D35A56B");
  EXPECT_EQ(format.paramString,
            "appkey=tavolen&platform=1&qrzt_ct=1781496000&version=1.0.0"
            "&sign=0E59EC74CB7935863BE7371BB2B03F3D3D35A56B");
  // The dictionary was passed in empty, so these values show that signing fills in the caller's
  // own object.
  EXPECT_EQ(dic["qrzt_ct"].asString(), "1781496000");
  EXPECT_EQ(dic["platform"].asString(), "1");
  EXPECT_EQ(dic["version"].asString(), "1.0.0");
}

TEST_F(ApiRequestTest, SortsByCodePointAndEncodesEachKeyAndValue) {
  // The order follows the character codes: "B" is 66, "_" is 95 and "a" is 97, so "B" comes first,
  // where a sort ignoring case would put it after "a b". The hash takes the raw text "c&d=e+f",
  // while the query carries it as "c%26d%3De%2Bf"; hashing the encoded form would give another
  // signature.
  Json::Value dic(Json::objectValue);
  dic["page_size"] = 20;
  dic["B"] = "x";
  dic["_a"] = "y";
  dic["a b"] = "c&d=e+f";
  dic["login_token"] = "tok";
  dic["login_uid"] = "42";
  dic["name"] = "中";
  dic["version"] = "9.9.9";    // replaced by the running version
  dic["platform"] = "2";       // replaced
  dic["qrzt_ct"] = "1";        // replaced
  const ApiFormatObject format = ApiRequest::getFormatObjWithDic(dic);
  // SHA-1 of "tavolenBx_aya bc&d=e+flogin_tokentoklogin_uid42name中page_size20"
  // "platform1qrzt_ct1781496000version1.0.0Fw8#kQ2m".
  EXPECT_EQ(format.sign, "96C621CAD34D316CE85AC4BAEEFD40F36EB9F30D");
  EXPECT_EQ(format.paramString,
            "appkey=tavolen&B=x&_a=y&a%20b=c%26d%3De%2Bf&login_token=tok&login_uid=42"
            "&name=%E4%B8%AD&page_size=20&platform=1&qrzt_ct=1781496000&version=1.0.0"
            "&sign=96C621CAD34D316CE85AC4BAEEFD40F36EB9F30D");
}

TEST_F(ApiRequestTest, ServerTimeChangesTheSignature) {
  // Two dictionaries, because each receives its own time. Nothing else differs between them, so
  // the changed signature comes from that one second.
  Json::Value first(Json::objectValue);
  Json::Value second(Json::objectValue);
  const auto a = ApiRequest::getFormatObjWithDic(first);
  clock_->advanceSeconds(1);
  const auto b = ApiRequest::getFormatObjWithDic(second);
  EXPECT_EQ(first["qrzt_ct"].asString(), "1781496000");
  EXPECT_EQ(second["qrzt_ct"].asString(), "1781496001");
  EXPECT_NE(a.sign, b.sign);
}

TEST_F(ApiRequestTest, SignedAddressKeepsPortAndDropsNull) {
  Json::Value params(Json::objectValue);
  // A null value also removes the parameter of the same name from the address's own query:
  // "gone=1" is missing from the expected keys.
  params["gone"] = Json::Value();
  params["keep"] = "v";
  const std::string address =
      ApiRequest::serializeURL("http://127.0.0.1:80/liveapi/user/info/?gone=1&own=o k&", params);
  const std::string prefix = "http://127.0.0.1:80/liveapi/user/info?";
  ASSERT_EQ(address.substr(0, prefix.size()), prefix);
  // The keys are compared in order, which also checks the sorting across both sources and that the
  // signature comes last.
  EXPECT_EQ(apptest::queryKeys(address.substr(prefix.size())),
            (std::vector<std::string>{"appkey", "keep", "own", "platform", "qrzt_ct", "version",
                                      "sign"}));
  EXPECT_NE(address.find("&own=o%20k&"), std::string::npos);
}

TEST_F(ApiRequestTest, SignedAddressWithoutApiName) {
  const std::string address =
      ApiRequest::serializeURL("https://api.example.org/live-api/?", Json::Value());
  EXPECT_EQ(address.substr(0, address.find('?')), "https://api.example.org/live-api");
  EXPECT_EQ(apptest::queryKeys(address.substr(address.find('?') + 1)),
            (std::vector<std::string>{"appkey", "platform", "qrzt_ct", "version", "sign"}));
}

TEST_F(ApiRequestTest, QueryParsing) {
  // Six non-empty pieces give five names, as the later "a" replaces the first. Pieces are split
  // before decoding, so "x%3Dy" keeps its equals sign in the value. A name without one gets an
  // empty value, and "%zz", which is no valid escape, stays as written.
  const Json::Value pairs = ApiRequest::parseQueryString("a=1&&b=%E4%B8%AD&a=2&c&d=x%3Dy&e=%zz");
  EXPECT_EQ(pairs["a"].asString(), "2");
  EXPECT_EQ(pairs["b"].asString(), "中");
  EXPECT_EQ(pairs["c"].asString(), "");
  EXPECT_EQ(pairs["d"].asString(), "x=y");
  EXPECT_EQ(pairs["e"].asString(), "%zz");
  EXPECT_EQ(pairs.size(), 5u);
}

TEST_F(ApiRequestTest, MasksTokenAndSignature) {
  // A masked value ends at the next "&" or at the end of the text, so the parameters after it stay
  // readable.
  EXPECT_EQ(ApiRequest::maskSecrets("http://h/p?appkey=k&login_token=abc&login_uid=4&sign=FF"),
            "http://h/p?appkey=k&login_token=***&login_uid=4&sign=***");
  EXPECT_EQ(ApiRequest::maskSecrets("login_token=abc"), "login_token=***");
  // Only whole parameter names.
  EXPECT_EQ(ApiRequest::maskSecrets("http://h/p?design=1&xsign=2"), "http://h/p?design=1&xsign=2");
  EXPECT_EQ(ApiRequest::maskSecrets("网络异常 x \n http://h/p?sign=AB&v=1"),
            "网络异常 x \n http://h/p?sign=***&v=1");
  // The sign-in's secrets in a query, and names that only contain them.
  EXPECT_EQ(ApiRequest::maskSecrets("http://h/p?password=d41d&access_token=tok&key_token=9f&open_id=o1"),
            "http://h/p?password=***&access_token=***&key_token=***&open_id=o1");
  EXPECT_EQ(ApiRequest::maskSecrets("http://h/p?auth_code=123456&phone=13800000001"),
            "http://h/p?auth_code=***&phone=13800000001");
  // A withdrawal's card and certificate numbers; the bank's name stays.
  EXPECT_EQ(ApiRequest::maskSecrets("http://h/p?card_no=6222020200001234&bank_name=B&certificate_no=ab12&money=5000"),
            "http://h/p?card_no=***&bank_name=B&certificate_no=***&money=5000");
  EXPECT_EQ(ApiRequest::maskSecrets("http://h/p?newpassword=1&my_access_token=2"),
            "http://h/p?newpassword=1&my_access_token=2");
}

TEST_F(ApiRequestTest, LogLinesCarryNoToken) {
  plat::ConsoleLog::Capture capture;
  // The address returned is of no interest here, just the lines logged while it is built.
  ApiRequest::serializeURL("http://h/p?login_token=secret&sign=S", Json::Value());
  for (const auto& line : capture.messages()) {
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
  }
  // Proves that the pair was logged at all; with nothing captured, the loop above would pass
  // without checking a line.
  EXPECT_TRUE(capture.contains(" pair : login_token=***"));
}

}  // namespace
