// S2CConfigInfoPBProtocol: the reply side of the configuration exchange.
// It checks a configuration reply (a refused one changes nothing), keeps
// the reply's cookie for the next request and unpacks the configuration
// body into the caller's record. Owned by ConfigPBProtocol; AV context
// thread only.
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/Common/ConfigSystem/src/ConfigSysSt.h"

namespace corvane::im::cs::longconn::putinfo {
class RspBody;
}  // namespace corvane::im::cs::longconn::putinfo

class S2CConfigInfoPBProtocol {
 public:
  // 0 when the reply was accepted and unpacked into `config`; -1 for no
  // or empty bytes, bytes that do not parse, no head, no result, a non-zero
  // result ("err packet : %s!" with the error text on standard output), a
  // body type other than 2 (also none), and what unpacking refuses.
  int Parse(const unsigned char* bytes, uint32_t length, tagConfigSysSt* config) const;
  // -1 ("unpackToConfigSysSt no config info!") without a configuration
  // body, `config` untouched; otherwise resets `config`, takes every
  // present part of the body, marks it unpacked, logs it and answers 0.
  int unpackToConfigSysSt(const corvane::im::cs::longconn::putinfo::RspBody& reply,
                          tagConfigSysSt* config) const;
  // Logs every present part of `config`.
  static void printConfig(const tagConfigSysSt& config);
};
