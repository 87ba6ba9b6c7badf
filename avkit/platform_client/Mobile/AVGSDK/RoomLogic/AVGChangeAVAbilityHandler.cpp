/*
 * Gives the ability-change job template its null-tolerant flags read and its one route to the log
 * writer.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGChangeAVAbilityHandler.h"

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGChangeAVAbilityJobT.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"

uint32_t AVGAbilityFlags(const tagAVGAbilityOption* option) { return option ? option->dwFlag : 0; }

void AVGChangeAbilityLogLine(const tagAVGChangeAbilityLog& log, const char* function, const char* text) {
  // Through "%s" a percent sign in the text stays literal; __LINE__ marks this call, not the
  // caller's.
  LogWriter::Print(LogWriter::Instance(), log.level, "AVGSDK", log.source, __LINE__, function, "%s", text);
}
