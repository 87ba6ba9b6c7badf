// ZELCodingModel: the keyed-archiving base of the kit's record classes. A
// record declares its fields once in the platform's record table; archiving
// writes every field that holds something under its declared name (the
// record's own class first, then each base) and restoring reads back each
// name that is present, so a field archived as nil stays nil.
#pragma once

#include <json/value.h>

#include "platform/Record.h"

class ZELCodingModel : public plat::Record {
 public:
  PLAT_RECORD(ZELCodingModel)

  // Writes the fields into the keyed archive `coder` (an object).
  void encodeWithCoder(Json::Value& coder) const;
  // Reads the fields from a keyed archive; false when it is not one.
  bool initWithCoder(const Json::Value& coder);
};
