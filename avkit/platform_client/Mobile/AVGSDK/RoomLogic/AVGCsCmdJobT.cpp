/*
 * Writes the two error lines of the request job template, one for a time-out and one for a failed
 * reply, as plain functions that its instantiations share.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"

#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace {
constexpr const char* kAVGCsCmdJobSource = "platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT";
// Spelled out because the lines speak for the template's CsCmd_OnCallback, while __func__ here
// would name the helper.
constexpr const char* kAVGCsCmdJobFunction = "CsCmd_OnCallback";
}  // namespace

void AVGCsCmdJobLogTimeout(const char* tag, uint16_t subCmdSend) {
  LogWriter::Print(LogWriter::Instance(), 4, tag, kAVGCsCmdJobSource, __LINE__,
                   kAVGCsCmdJobFunction, "ERROR!!! CsCmd(SubCmdSend=%u) Timeout",
                   static_cast<unsigned>(subCmdSend));
}

void AVGCsCmdJobLogFail(const char* tag, uint16_t subCmdSend, int32_t result, const void* reply,
                        int32_t retCode) {
  LogWriter::Print(LogWriter::Instance(), 4, tag, kAVGCsCmdJobSource, __LINE__,
                   kAVGCsCmdJobFunction,
                   "ERROR!!! CsCmd(SubCmdSend=%u) Fail, eResult = %d pDataReply = 0x%p RetCode=%d",
                   static_cast<unsigned>(subCmdSend), result, reply, retCode);
}
