// Fuzz target: the kit's TEA decryption, the first step of every sealed
// body a peer sends (SSO bodies, server lists, login replies, sealed files).
// The first 16 bytes are the key when there are that many, the rest the
// cipher text; the next byte bounds the output buffer of the transport's
// length-checked form. Whatever deciphers must encrypt and decipher back to
// itself, and both forms must agree.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imkit/DrxSDK/source/base/DRXCCrypt.h"
#include "imkit/imcore/src/SsoListCipher.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const uint8_t kFixedKey[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                                        0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};
  const uint8_t* key = size >= 16 ? data : kFixedKey;
  const uint8_t* cipher = size >= 16 ? data + 16 : data;
  const size_t length = size >= 16 ? size - 16 : size;

  // Fixed padding keeps a run reproducible.
  const imcore::SsoListCipher tea([] { return uint32_t(0x5a); });
  std::string plain = "untouched";
  const bool ok = tea.Decrypt(cipher, length, key, &plain);
  if (ok) {
    FUZZ_CHECK(plain.size() + 10 <= length);
    const std::string again = tea.Encrypt(plain.data(), plain.size(), key);
    FUZZ_CHECK(again.size() == imcore::SsoListCipher::EncryptedLength(plain.size()));
    std::string back;
    FUZZ_CHECK(tea.Decrypt(again.data(), again.size(), key, &back) && back == plain);
  } else {
    FUZZ_CHECK(plain == "untouched");
  }

  DRXCCrypt crypt;
  crypt.Init(0, 0);
  crypt.SetKey(key, DRXCCrypt::kKeyLength);
  const int32_t capacity = length > 0 ? int32_t(cipher[0]) * 4 : 0;
  std::vector<uint8_t> out(size_t(capacity) + 1);
  int32_t outLength = capacity;
  const bool checked = crypt.Decrypt(cipher, int32_t(length), out.data(), &outLength);
  if (checked) {
    FUZZ_CHECK(ok && outLength >= 0 && outLength <= capacity);
    FUZZ_CHECK(std::string(out.begin(), out.begin() + outLength) == plain);
  } else {
    FUZZ_CHECK(!ok || plain.size() > size_t(capacity));
  }
  return 0;
}
