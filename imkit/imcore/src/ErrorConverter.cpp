#include "imkit/imcore/src/ErrorConverter.h"

namespace imcore {

ErrorConverter& ErrorConverter::GetInstance() {
  static ErrorConverter instance;
  return instance;
}

bool ErrorConverter::Convert(const std::string& command, int& code, std::string& text) const {
  auto commandIt = table_.find(command);
  if (commandIt == table_.end()) return true;
  auto codeIt = commandIt->second.find(code);
  if (codeIt == commandIt->second.end()) return true;
  code = codeIt->second.first;
  text = codeIt->second.second;
  return true;
}

}  // namespace imcore
