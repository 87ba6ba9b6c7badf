// Fuzz target: the login kit's readers of the account service's
// registration replies: every command's reply decoder (the commits with a
// code, so their enciphered block is opened, and without one) and the
// section readers. Each reader keeps its cursor inside the bytes and its
// remaining length in step with it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imkit/NalvoSDKForIOS/Nalvo64_RegisterCmd.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzQuiet.h"

namespace {

void Decode(Nalvo64_RegisterCmd& command, const uint8_t* data, size_t size) {
  const uint8_t* cursor = data;
  int32_t length = int32_t(size);
  command.decode(&cursor, &length);
  FUZZ_CHECK(length >= 0 && cursor >= data && cursor == data + (size - size_t(length)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (FuzzQuietDrxLog(), true);
  (void)quiet;
  if (size > 1 << 16) return 0;
  std::vector<std::unique_ptr<Nalvo64_RegisterCmd>> commands;
  commands.push_back(std::make_unique<Nalvo64_RegisterCmd_0x21>());
  commands.push_back(std::make_unique<Nalvo64_RegisterCmd_0x31>());
  commands.push_back(std::make_unique<Nalvo64_RegisterCmd_0x40>());
  commands.push_back(std::make_unique<Nalvo64_RegisterCmd_0x61>());
  commands.push_back(std::make_unique<Nalvo64_RegisterCmd_0x24>());
  commands.push_back(std::make_unique<Nalvo64_RegisterCmd_0x34>());
  commands.push_back(std::make_unique<Nalvo64_RegisterCmd_0x41>());
  commands.push_back(std::make_unique<Nalvo64_RegisterCmd_0x25>());
  commands.push_back(std::make_unique<Nalvo64_RegisterCmd_0x35>());
  commands.push_back(std::make_unique<Nalvo64_RegisterCmd_0x42>());
  commands.push_back(std::make_unique<Nalvo64_RegisterCmd_0x66>());
  commands.push_back(std::make_unique<Nalvo64_RegisterCmd_0x76>());
  for (auto& command : commands) Decode(*command, data, size);
  // Commits open their block under the code's digest; without a code,
  // under the fallback key of the settings.
  for (const char* code : {"123456", ""}) {
    Nalvo64_RegisterCmd_0x26 sms;
    sms.msgCode = code;
    Decode(sms, data, size);
    Nalvo64_RegisterCmd_0x36 pwd;
    pwd.msgCode = code;
    Decode(pwd, data, size);
    Nalvo64_RegisterCmd_0x43 reset;
    reset.msgCode = code;
    Decode(reset, data, size);
  }
  Nalvo64_RegisterCmd sections;
  for (auto reader : {&Nalvo64_RegisterCmd::decodeToken, &Nalvo64_RegisterCmd::decodeNoticeInfo,
                      &Nalvo64_RegisterCmd::decodePic, &Nalvo64_RegisterCmd::decodeUpSms,
                      &Nalvo64_RegisterCmd::decodeUrl, &Nalvo64_RegisterCmd::decodeReturnInfo}) {
    const uint8_t* cursor = data;
    int32_t length = int32_t(size);
    (sections.*reader)(&cursor, &length);
    FUZZ_CHECK(length >= 0 && cursor == data + (size - size_t(length)));
  }
  return 0;
}
