// NameIndex: places a name in an alphabetical index: the name that decides
// its section, the name that orders it within the section, the section it
// fell in and its position in the source list. A name written in ASCII is
// its own key; otherwise the key is the pinyin initial of its first
// character when that is an ideograph from U+4E00 to U+9FA5, else "#"
// (also for a missing name). A plain value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class NameIndex {
 public:
  std::optional<std::string> lastName;
  std::optional<std::string> firstName;
  int64_t sectionNum = 0;
  int64_t originIndex = 0;

  std::string getLastName() const { return keyOf(lastName); }
  std::string getFirstName() const { return keyOf(firstName); }
  static std::string keyOf(const std::optional<std::string>& name);
};
