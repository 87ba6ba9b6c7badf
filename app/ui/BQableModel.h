// BQableModel: one label of the account's label list ("base/label/load"),
// filled by dictionary key. A plain record.
#pragma once

#include <string>

#include "platform/Record.h"

class BQableModel : public plat::Record {
  PLAT_RECORD(BQableModel)

  std::string label_id;
  std::string label_name;
  std::string create_time;
};
