// SimpleModel: a key and its value, the unit of a single-field profile
// change. A plain record.
#pragma once

#include <string>

#include "platform/Record.h"

class SimpleModel : public plat::Record {
  PLAT_RECORD(SimpleModel)

  std::string sKey;
  std::string sValue;
};
