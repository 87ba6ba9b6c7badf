// LocalizedIndexedCollation: the alphabetical sections of an indexed list
// in a language: its section titles (the letters "A" to "Z" and "#", for
// English and simplified Chinese as for the other languages the
// application speaks), the section a key falls in (the section of its
// first letter, "#" for a key that does not begin with a Latin letter of
// ASCII) and the order of keys within a section. Callers make their keys
// (a Chinese name its pinyin initial, for instance) before they ask.
// A value type; any thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace plat::ui {

class LocalizedIndexedCollation {
 public:
  // The collation of the language code ("en", "zh-Hans", ...).
  explicit LocalizedIndexedCollation(std::string language);

  const std::string& language() const { return language_; }
  const std::vector<std::string>& sectionTitles() const { return titles_; }
  // The titles of a table's side index: the section titles.
  const std::vector<std::string>& sectionIndexTitles() const { return titles_; }
  // The section of the side-index title at `index` (clamped to the titles).
  int sectionForSectionIndexTitleAtIndex(int index) const;
  // The section the key falls in.
  int sectionForKey(const std::string& key) const;
  // True when `a` sorts before `b`: by section, then by the keys compared
  // without regard to ASCII letter case.
  bool keyPrecedes(const std::string& a, const std::string& b) const;

  // The items ordered by their keys; items of equal keys keep their order.
  template <class T>
  std::vector<T> sortedArrayFromArray(std::vector<T> items, const std::function<std::string(const T&)>& key) const {
    std::stable_sort(items.begin(), items.end(),
                     [&](const T& a, const T& b) { return keyPrecedes(key(a), key(b)); });
    return items;
  }

 private:
  std::string language_;
  std::vector<std::string> titles_;
};

}  // namespace plat::ui
