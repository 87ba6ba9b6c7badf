// ZELCodingModel: the keyed-archiving base of the kit's record classes. A
// record declares its fields once in the platform's record table; archiving
// writes every field that holds something under its declared name (the
// record's own class first, then each base) and restoring reads back each
// name that is present, so a field archived as nil stays nil.
#pragma once

#include <json/value.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Record.h"

// The object fields of the kit's records: none is nil. Data values are byte
// strings kept whole (zero bytes too).
using ZELText = std::optional<std::string>;
using ZELData = std::optional<std::string>;
using ZELTextArray = std::optional<std::vector<std::string>>;
// A dictionary from a text tag to a data value (or, where a record says
// so, to a text).
using ZELDictionary = std::optional<std::map<std::string, std::string>>;

// The text elements of an array in order, anything else skipped; none
// for a value that is not an array.
std::vector<std::string> ZELTextElements(const Json::Value& list);

// How a description shows a nil object.
inline constexpr const char* kZELNilText = "(null)";
// The "%@" text of a record's text field: "(null)" for nil.
std::string ZELDescribe(const ZELText& text);
// The "%@" text of a dictionary field: "(null)" for nil.
std::string ZELDescribe(const ZELDictionary& dict);

class ZELCodingModel : public plat::Record {
 public:
  PLAT_RECORD(ZELCodingModel)

  // Writes the fields into the keyed archive `coder` (an object).
  void encodeWithCoder(Json::Value& coder) const;
  // Reads the fields from a keyed archive; false when it is not one.
  bool initWithCoder(const Json::Value& coder);
};
