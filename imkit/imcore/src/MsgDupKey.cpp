/*
 * Renders a duplicate-filter key for logs: type 1, sid "bob", status 0, seq 7 gives "1-bob-R-7".
 */
#include "imkit/imcore/src/MsgDupKey.h"

#include "imkit/imcore/src/StringFormat.h"

namespace imcore {

std::string MsgDupKey::ToString() const {
  return string_format("%d-%s-%c-%llu", static_cast<int>(type), sid.c_str(), status != 0 ? 'S' : 'R',
                       static_cast<unsigned long long>(seq));
}

}  // namespace imcore
