// BQGroupInfoViewModel: one row of the group information screen: its
// title and its text. A plain value held by the screen and its cells.
#pragma once

#include <string>

class BQGroupInfoViewModel {
 public:
  BQGroupInfoViewModel() = default;
  BQGroupInfoViewModel(std::string title, std::string text) : title(std::move(title)), text(std::move(text)) {}

  std::string title;
  std::string text;
};
