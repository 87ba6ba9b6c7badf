// SessionType: the kinds of conversation; the same numbers are stored in
// the message store and carried in session records.
#pragma once

namespace imcore {

enum SessionType {
  kC2CSession = 1,
  kGroupSession = 2,
  kSystemSession = 3,
};

}  // namespace imcore
