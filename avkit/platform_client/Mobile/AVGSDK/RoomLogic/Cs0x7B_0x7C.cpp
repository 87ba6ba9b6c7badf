/*
 * Holds the name that marks the log lines of the 0x7B job, and the function that writes the
 * share-right jobs' lines.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x7B_0x7C.h"

#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace Cs0x7B_0x7C {
const char kName[] = "RequestShareRight";
}  // namespace Cs0x7B_0x7C

void AVGRightCmdLog(const char* function, const char* text) {
  LogWriter::Print(LogWriter::Instance(), 5, "AVGSDK", "platform_client/Mobile/AVGSDK/RoomLogic/AVGRightCmdJobT",
                   __LINE__, function, "%s", text);
}
