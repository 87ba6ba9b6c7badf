// The AV kit's SDK environment: the signed-in user id, the client type, the
// client version and the data directory, set by the AV context when its
// channel initialisation completes and read by the command coders, the
// member table and the room logic.
//
// One record per process, made with `new` on first use and never destroyed
// (AV threads that are never joined may read the user id until the process
// ends). Written and read without a lock: it is set before any room exists.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/bi_fields.h"

struct AVGEnvParam {
  uint64_t Uin = 0;
  uint32_t Type = 0;
  uint32_t Ver = 0;
  tag_bi_stru16 DataDir;

  // The process's record (made on first call).
  static AVGEnvParam& Get();
};

// Logs the four values and stores them; answers 1.
int AVGAPI_SetSDKEnv(uint64_t uin, uint32_t type, uint32_t version, const tag_bi_stru16& dataDir);
uint64_t AVGAPI_GetEnvUin();
uint32_t AVGAPI_GetEnvType();
uint32_t AVGAPI_GetEnvVer();
tag_bi_stru16 AVGAPI_GetEnvDataDir();
