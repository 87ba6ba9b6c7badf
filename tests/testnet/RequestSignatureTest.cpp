/*
 * Checks the signing of requests against fixed SHA-1 digests, so that signer and verifier cannot
 * drift together unnoticed. The signed text is the app key, then each name directly followed by
 * its value in the order of the names, then the secret, with no separators. sign() is tested on
 * its own first; a table of cases then runs verify() on field lists made by changing one correctly
 * signed list, and compares both the verdict and the reason given.
 */
#include <gtest/gtest.h>

#include "testnet/appserver/RequestSignature.h"

namespace {

using testnet::RequestSignature;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Digests worked out with sha1sum over the signed texts written below.
constexpr const char* kSignedInDigest = "70B4181E838E36565847C2832816453CEE737226";
// "abcdefg" "login_tokentok" "login_uid42" "platform1" "qrzt_ct1767225600"
// "version1.0.0" "S3cr3t!x"
constexpr const char* kSignedUserTextDigest = "6EEE355C8E5A9A94DBE5D5FE758308DCB820DA6F";
// "abcdefg" "namea b+c&d=e" "platform1" "qrzt_ct1767225600" "version1.0.0" "S3cr3t!x"

TEST(RequestSignatureTest, Sha1OfTheEmptyText) {
  // The well-known SHA-1 of no input, which also pins the digest's upper-case letters.
  EXPECT_EQ(testnet::sha1UpperHex(""), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
}

TEST(RequestSignatureTest, SignsSortedKeysBetweenKeyAndSecret) {
  RequestSignature signature("abcdefg", "S3cr3t!x");
  // Given out of order on purpose: login_token has to be sorted to the front. The app key is not
  // among the fields, as the signature object puts it in itself.
  EXPECT_EQ(signature.sign({{"version", "1.0.0"},
                            {"platform", "1"},
                            {"qrzt_ct", "1767225600"},
                            {"login_uid", "42"},
                            {"login_token", "tok"}}),
            kSignedInDigest);
  // The value goes into the text as it is: space, plus, ampersand and equals sign are not escaped.
  EXPECT_EQ(signature.sign({{"name", "a b+c&d=e"},
                            {"platform", "1"},
                            {"qrzt_ct", "1767225600"},
                            {"version", "1.0.0"}}),
            kSignedUserTextDigest);
}

// The name becomes part of the test's name, so it has to be unique and made of letters and digits.
struct VerifyCase {
  const char* name;
  Fields fields;
  std::vector<std::string> unsignedFields;
  bool valid;
  const char* reason;
};

class RequestVerifyTest : public ::testing::TestWithParam<VerifyCase> {};

TEST_P(RequestVerifyTest, Verifies) {
  RequestSignature signature("abcdefg", "S3cr3t!x");
  std::string reason;
  EXPECT_EQ(signature.verify(GetParam().fields, GetParam().unsignedFields, &reason),
            GetParam().valid);
  // For a valid request the reason has to stay empty.
  EXPECT_EQ(reason, GetParam().reason);
}

const Fields kSignedIn = {{"appkey", "abcdefg"},        {"login_token", "tok"},
                          {"login_uid", "42"},          {"platform", "1"},
                          {"qrzt_ct", "1767225600"},    {"version", "1.0.0"},
                          {"sign", kSignedInDigest}};

// Replaces the value wherever the name occurs; a name that is not there is not added.
Fields with(Fields fields, const std::string& key, const std::string& value) {
  for (auto& field : fields) {
    if (field.first == key) field.second = value;
  }
  return fields;
}

Fields without(Fields fields, const std::string& key) {
  Fields out;
  for (auto& field : fields) {
    if (field.first != key) out.push_back(field);
  }
  return out;
}

// Appends at the end, which matters for a repeated name, where the last value counts.
Fields plus(Fields fields, const Fields& more) {
  fields.insert(fields.end(), more.begin(), more.end());
  return fields;
}

// In the repeated-name case login_uid is first 1 and then 42, and the digest made for 42 holds.
// The extra "type" fields pass only because they are listed as unsigned, while "extra" is not and
// changes the digest.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestVerifyTest,
    ::testing::Values(
        VerifyCase{"Valid", kSignedIn, {}, true, ""},
        VerifyCase{"OrderOfFieldsDoesNotMatter",
                   {{"sign", kSignedInDigest}, {"version", "1.0.0"}, {"qrzt_ct", "1767225600"},
                    {"platform", "1"}, {"login_uid", "42"}, {"login_token", "tok"},
                    {"appkey", "abcdefg"}},
                   {}, true, ""},
        VerifyCase{"DecodedUserText",
                   {{"appkey", "abcdefg"}, {"name", "a b+c&d=e"}, {"platform", "1"},
                    {"qrzt_ct", "1767225600"}, {"version", "1.0.0"}, {"sign", kSignedUserTextDigest}},
                   {}, true, ""},
        VerifyCase{"ChangedValue", with(kSignedIn, "login_uid", "43"), {}, false, "sign mismatch"},
        VerifyCase{"LowerCaseSign",
                   with(kSignedIn, "sign", "70b4181e838e36565847c2832816453cee737226"), {}, false,
                   "sign mismatch"},
        VerifyCase{"AddedField", plus(kSignedIn, {{"extra", "1"}}), {}, false, "sign mismatch"},
        VerifyCase{"AddedFieldThatIsNotSigned", plus(kSignedIn, {{"type", "1"}, {"type", "2"}}),
                   {"type"}, true, ""},
        VerifyCase{"LaterValueOfARepeatedNameCounts",
                   plus(with(kSignedIn, "login_uid", "1"), {{"login_uid", "42"}}), {}, true, ""},
        VerifyCase{"NoSign", without(kSignedIn, "sign"), {}, false, "no sign"},
        VerifyCase{"NoAppKey", without(kSignedIn, "appkey"), {}, false, "no appkey"},
        VerifyCase{"OtherAppKey", with(kSignedIn, "appkey", "zzzzzzz"), {}, false,
                   "unknown appkey"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
