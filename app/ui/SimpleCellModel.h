// SimpleCellModel: the row model of a SimpleCell: the texts left and right,
// whether the status image shows in place of the right text, and a value
// the row stands for. A plain record.
#pragma once

#include <string>

#include "platform/Record.h"

class SimpleCellModel : public plat::Record {
  PLAT_RECORD(SimpleCellModel)

  std::string leftText;
  std::string rightText;
  bool showImgView = false;
  std::string cellValue;
};
