// Fuzz target: the field of an answer that hands the phone a text, as a
// server of the machine sends it: a text is taken only when it is within
// its bound, UTF-8 and free of control characters, and then as it came;
// receiving says the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Text.h"
#include "platform/TextMessages.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string value(reinterpret_cast<const char*>(data), size);
  const auto text = plat::TextMessages::textOf(value);
  if (text) {
    FUZZ_CHECK(*text == value);
    FUZZ_CHECK(!text->empty() && text->size() <= plat::TextMessages::kLargestText);
    FUZZ_CHECK(plat::text::isValidUtf8(*text));
    for (const char c : *text) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  }
  // With no listener, nothing is posted: whether it is a text only.
  FUZZ_CHECK(plat::TextMessages::receive(value) == text.has_value());
  return 0;
}
