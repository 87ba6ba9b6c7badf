// Fuzz target: a property-list file as the AV settings' user list reads it
// (XML through libplist) into JSON values. Whatever reads writes back as an
// XML list, and that list reads again or not, without failing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/PropertyList.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<Json::Value> value = plat::PropertyList::parse(bytes);
  if (!value) return 0;
  const std::string xml = plat::PropertyList::xmlText(*value);
  FUZZ_CHECK(xml.rfind("<?xml", 0) == 0);
  // Texts that are not UTF-8 may not survive as XML; the reader must still
  // come back with an answer or none, never fail otherwise.
  (void)plat::PropertyList::parse(xml);
  return 0;
}
