// Fuzz target: the access point's reading of a configuration-endpoint body
// ("POST /configsvr/openlist.jsp"): decryption under the server-list key,
// then either form of the request, the bare MobRouteSSOListReq or that
// message inside a routing package. The first byte chooses whether the rest
// is taken as the body itself or encrypted under the key first, so that the
// two forms are reached without the cipher in the way. What is read keeps
// the body as sent, and its fields, written again in the bare form, read
// back the same.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "imkit/imcore/src/SsoListCipher.h"
#include "ssolist.pb.h"
#include "testnet/imserver/ImServer.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzQuiet.h"

namespace {

const std::string kConfigListFuzzKey = "fedcba9876543210";

std::string SealConfigListBody(const std::string& plain) {
  return imcore::SsoListCipher::Instance().Encrypt(
      plain.data(), plain.size(), reinterpret_cast<const uint8_t*>(kConfigListFuzzKey.data()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (FuzzQuietProtobuf(), true);
  (void)quiet;
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string body = (data[0] & 1) ? SealConfigListBody(rest) : rest;

  const std::optional<testnet::ConfigListRequest> request =
      testnet::readConfigListRequest(body, kConfigListFuzzKey);
  if (!request) return 0;
  FUZZ_CHECK(request->body == body);
  FUZZ_CHECK(request->framed || request->sequence == 0);

  corvane::im::velquin::mobroute::MobRouteSSOListReq again;
  again.set_uint32_tag1(request->tag1);
  again.set_str_tag2(request->tag2);
  again.set_str_carrier_code(request->carrierCode);
  again.set_uint32_net_type(request->netType);
  again.set_uint32_app_id(request->appId);
  again.set_str_device_id(request->deviceId);
  const auto reread =
      testnet::readConfigListRequest(SealConfigListBody(again.SerializeAsString()), kConfigListFuzzKey);
  FUZZ_CHECK(reread && !reread->framed);
  FUZZ_CHECK(reread->tag1 == request->tag1 && reread->tag2 == request->tag2 &&
             reread->carrierCode == request->carrierCode && reread->netType == request->netType &&
             reread->appId == request->appId && reread->deviceId == request->deviceId);
  return 0;
}
