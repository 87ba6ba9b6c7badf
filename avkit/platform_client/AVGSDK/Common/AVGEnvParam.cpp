/*
 * Holds one set of client values for the process, which the setter overwrites together and each
 * getter reads singly.
 */
#include "avkit/platform_client/AVGSDK/Common/AVGEnvParam.h"

#include "avkit/platform_client/LogWriter/LogWriter.h"

AVGEnvParam& AVGEnvParam::Get() {
  // The static is a pointer, so no destructor runs for the record at process exit.
  static AVGEnvParam* const env = new AVGEnvParam();
  return *env;
}

int AVGAPI_SetSDKEnv(uint64_t uin, uint32_t type, uint32_t version, const tag_bi_stru16& dataDir) {
  tag_bi_str dir8;
  // The converted copy serves the log's %s alone; the record keeps the 16-bit string.
  dir8 = dataDir;
  LogWriter::Print(LogWriter::Instance(), 4, "AVGSDK", "platform_client/AVGSDK/Common/AVGEnvParam",
                   __LINE__, "AVGAPI_SetSDKEnv",
                   "AVGAPI_SetSDKEnv Uin=%llu, Type=%lu, Ver=%lu, DataDir=%s",
                   static_cast<unsigned long long>(uin), static_cast<unsigned long>(type),
                   static_cast<unsigned long>(version), dir8.GetStr());
  AVGEnvParam& env = AVGEnvParam::Get();
  env.Uin = uin;
  env.Type = type;
  env.Ver = version;
  env.DataDir = dataDir;
  return 1;
}

uint64_t AVGAPI_GetEnvUin() { return AVGEnvParam::Get().Uin; }
uint32_t AVGAPI_GetEnvType() { return AVGEnvParam::Get().Type; }
uint32_t AVGAPI_GetEnvVer() { return AVGEnvParam::Get().Ver; }
tag_bi_stru16 AVGAPI_GetEnvDataDir() { return AVGEnvParam::Get().DataDir; }
