// Fuzz target: the server-list package, as the IM core and the transport
// read it: the package framing, the list inside it (the core's reading and
// the transport's), and the sealed form a configuration server answers, read
// through the core's codec under a fixed key with the kit's TEA. The first
// byte chooses whether the input is taken as a plain package or as a sealed
// answer, so that the framing is reached without a cipher in the way.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "imkit/DrxSDK/source/service/CConfigModule.h"
#include "imkit/imcore/src/SsoListCipher.h"
#include "imkit/imcore/src/pbgen/commands/SsoListPackage.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzQuiet.h"

namespace {

const imcore::SsoListKey kServerListFuzzKey = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                               0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x00};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    FuzzQuietDrxLog();
    FuzzQuietProtobuf();
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);

  if ((data[0] & 1) == 0) {
    const std::optional<std::string_view> message = imcore::SsoListPackageMessage(input);
    if (message) {
      // The message is a view inside the package, between its head and end.
      FUZZ_CHECK(message->data() >= input.data() + 13);
      FUZZ_CHECK(message->data() + message->size() == input.data() + input.size() - 1);
    }
    for (const imcore::SsoServer& server : imcore::ParseSsoList(input)) {
      FUZZ_CHECK(!server.ip.empty() && server.ip != "0.0.0.0");
    }
    CSsoServerList list;
    CConfigModule::ParseSsoList(input, &list);
    return 0;
  }

  const imcore::SsoListCodec codec(
      kServerListFuzzKey,
      [](const std::string& plain, const imcore::SsoListKey& key) {
        return imcore::SsoListCipher::Instance().Encrypt(plain.data(), plain.size(), key.data());
      },
      [](const std::string& sealed, const imcore::SsoListKey& key) {
        return imcore::SsoListCipher::Instance().Decrypt(sealed, key.data());
      });
  codec.ParseHttpSsoListRsp(input);
  return 0;
}
