// IndexPath: a row (or item) in a section of a table or collection view.
#pragma once

#include <compare>
#include <string>

namespace plat::ui {

struct IndexPath {
  int section = 0;
  int row = 0;
  static IndexPath forRow(int row, int section) { return {section, row}; }
  int item() const { return row; }
  auto operator<=>(const IndexPath&) const = default;
  std::string toString() const { return "[" + std::to_string(section) + ", " + std::to_string(row) + "]"; }
};

}  // namespace plat::ui
