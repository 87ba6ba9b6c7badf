// ConstantUtil: the application server's common on/off status values
// ("1" on, "0" off, or the integers) to and from booleans. Class
// operations only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class ConstantUtil {
 public:
  // YES exactly when the text's integer value is 1 (" 1", "01", "1.9").
  static bool getCommonStausByString(std::string_view text);
  static std::string getCommonStatusString(bool on);
  static bool getCommonStausByInt(int64_t value);
};
