// Fuzz target: the loopback access point's reading of the registration
// requests a client sends: the frame, the device block with its records,
// the guest registration's block,
// the later steps' token and enciphered part, and the deciphered verify
// and commit blocks. What a reader gives back fits in what it read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "testnet/imserver/RegisterFrames.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (const auto frame = testnet::ReadRegisterFrame(bytes)) {
    // Start, length, version, command, reserved length, end: 9 bytes at least.
    FUZZ_CHECK(frame->body.size() + 9 <= bytes.size());
    testnet::ReadRegisterDeviceBlock(frame->body);
    if (const auto guest = testnet::ReadRegisterGuestBlock(frame->body)) {
      FUZZ_CHECK(guest->passwordMd5.size() == 16);
    }
    testnet::ReadRegisterStep(frame->body, true);
    testnet::ReadRegisterStep(frame->body, false);
  }
  if (const auto block = testnet::ReadRegisterDeviceBlock(bytes)) {
    FUZZ_CHECK(block->name.size() + block->guid.size() < bytes.size());
  }
  if (const auto guest = testnet::ReadRegisterGuestBlock(bytes)) {
    FUZZ_CHECK(guest->passwordMd5.size() == 16 &&
               guest->guid.size() + guest->osVersion.size() + 39 <= bytes.size());
  }
  if (const auto step = testnet::ReadRegisterStep(bytes, true)) {
    FUZZ_CHECK(step->token.size() + step->sealed.size() + 3 == bytes.size());
  }
  if (const auto token = testnet::ReadRegisterVerifyBlock(bytes)) {
    FUZZ_CHECK(token->size() + 1 == bytes.size());
  }
  if (const auto commit = testnet::ReadRegisterCommitBlock(bytes)) {
    FUZZ_CHECK(commit->second.size() == 16 && commit->first.size() + 19 == bytes.size());
  }
  return 0;
}
