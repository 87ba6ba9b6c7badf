// BuildZELUserMap: turns a conversion result (identifier -> tiny id) into
// account records keyed by tiny id, with the owner's account type and
// application id, so that message tasks can look senders up by tiny id.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "imkit/imcore/src/ZELUser.h"

namespace imcore {

// Entries are taken in identifier order; a later identifier with the same
// tiny id replaces the earlier record.
std::map<uint64_t, ZELUser> BuildZELUserMap(const std::string& owner,
                                            const std::map<std::string, uint64_t>& tinyids);
// The same from a tiny-id conversion's answer (tiny id -> identifier).
std::map<uint64_t, ZELUser> BuildZELUserMap(const std::string& owner,
                                            const std::map<uint64_t, std::string>& identifiers);

}  // namespace imcore
