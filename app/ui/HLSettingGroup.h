// HLSettingGroup: one section of a settings-style table: its row cells
// themselves, and the header and footer texts. A plain record.
#pragma once

#include <memory>
#include <string>
#include <vector>

class BaseCell;

struct HLSettingGroup {
  std::vector<std::shared_ptr<BaseCell>> items;
  std::string header;
  std::string footer;
};
