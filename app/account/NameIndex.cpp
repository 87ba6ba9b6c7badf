/*
 * Derives a name's index key; an empty name counts as ASCII and so gives an empty key, not "#".
 */
#include "app/account/NameIndex.h"

#include "app/account/PinyinInitials.h"
#include "platform/Text.h"

namespace {
constexpr const char* kNameIndexOther = "#";

bool nameIsAscii(const std::string& name) {
  for (unsigned char c : name) {
    if (c >= 0x80) return false;
  }
  return true;
}
}  // namespace

std::string NameIndex::keyOf(const std::optional<std::string>& name) {
  if (!name) return kNameIndexOther;
  if (nameIsAscii(*name)) return *name;
  const std::u16string units = plat::text::toUtf16(*name);
  const char32_t first = units.empty() ? 0 : units.front();
  // Only the first UTF-16 unit counts: a leading surrogate, from U+D800 up, lies past the last
  // ideograph and gives "#".
  if (first < kPinyinFirstIdeograph || first > kPinyinLastIdeograph) return kNameIndexOther;
  return std::string(1, pinyinInitial(first));
}
