#include "platform/ui/LocalizedIndexedCollation.h"

namespace plat::ui {

namespace {
constexpr const char* kCollationOtherTitle = "#";
constexpr int kCollationLetters = 26;

char collationUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

LocalizedIndexedCollation::LocalizedIndexedCollation(std::string language) : language_(std::move(language)) {
  for (int i = 0; i < kCollationLetters; ++i) titles_.emplace_back(1, static_cast<char>('A' + i));
  titles_.emplace_back(kCollationOtherTitle);
}

int LocalizedIndexedCollation::sectionForSectionIndexTitleAtIndex(int index) const {
  return std::clamp(index, 0, static_cast<int>(titles_.size()) - 1);
}

int LocalizedIndexedCollation::sectionForKey(const std::string& key) const {
  const char first = key.empty() ? '\0' : collationUpper(key.front());
  if (first >= 'A' && first <= 'Z') return first - 'A';
  return kCollationLetters;
}

bool LocalizedIndexedCollation::keyPrecedes(const std::string& a, const std::string& b) const {
  const int sa = sectionForKey(a), sb = sectionForKey(b);
  if (sa != sb) return sa < sb;
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return collationUpper(x) < collationUpper(y); });
}

}  // namespace plat::ui
