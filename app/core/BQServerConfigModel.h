// BQServerConfigModel: the server's run-time configuration of the
// application ("base/getServerConfig"): live-class feature switches, the
// speed-test switch, the state of the installed version and the
// administrative IM accounts. Filled from the answer's "content"; held by
// DeviceMgr.
#pragma once

#include <cstdint>
#include <string>

#include "app/core/BaseModel.h"

class BQServerConfigModel : public BaseModel {
  PLAT_RECORD(BQServerConfigModel)

  int64_t use_flv = 0;
  int64_t version_available = 0;
  std::string update_desc;
  int64_t use_collect_event = 0;
  int64_t use_transcoding = 0;
  int64_t use_test_speed = 0;
  // 1: forced update; 2: optional update.
  int64_t version_status = 0;
  // Administrative accounts, separated by ",".
  std::string admin_account;
  std::string latest_version;
};
