// Fuzz target: the store receipt the local server verifies. The first byte
// picks how deep the rest goes in: 0 the enciphered text as the client
// sends it ("en_receipt_data"); 1 the record's JSON text, enciphered here;
// 2 a receipt file, wrapped in a record of account 100001 and enciphered
// here. Whatever reads names only purchases with an identifier and a
// quantity of at least 1, and a receipt file that reads as the store's is
// read in full.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Crypto.h"
#include "platform/StoreKit.h"
#include "testnet/appserver/MoneyService.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {
constexpr const char* kKey = "Tv3nKey8";

std::string encipher(const std::string& plain) {
  const auto cipher = plat::Crypto::desEcbEncrypt(plain, kKey);
  return cipher ? plat::Crypto::hex(*cipher) : std::string();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string sent;
  switch (data[0] % 3) {
    case 0:
      sent = rest;
      break;
    case 1:
      sent = encipher(rest);
      break;
    default:
      sent = encipher("{\"target_uid\":100001, \"receipt_data\":\"" + plat::Crypto::base64(rest) + "\"}");
      break;
  }
  const auto read = testnet::MoneyService::readReceipt(sent, kKey);
  if (read) {
    for (const testnet::ReceiptPurchase& p : read->purchases) {
      FUZZ_CHECK(!p.transactionIdentifier.empty());
      FUZZ_CHECK(p.quantity >= 1);
    }
  }
  if (data[0] % 3 == 2) {
    const auto file = plat::StoreReceipt::parse(rest);
    FUZZ_CHECK(file.has_value() == read.has_value());
    if (file) {
      FUZZ_CHECK(read->targetUid == "100001");
      size_t named = 0;
      for (const auto& t : file->transactions) named += t.transactionIdentifier.empty() ? 0 : 1;
      FUZZ_CHECK(read->purchases.size() == named);
    }
  }
  return 0;
}
