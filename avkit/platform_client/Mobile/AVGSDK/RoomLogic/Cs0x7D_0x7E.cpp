/*
 * Defines the name that marks the 0x7D job's log lines.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x7D_0x7E.h"

namespace Cs0x7D_0x7E {
const char kName[] = "ReleaseShareRight";
}  // namespace Cs0x7D_0x7E
