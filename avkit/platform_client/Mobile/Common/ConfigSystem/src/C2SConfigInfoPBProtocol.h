// C2SConfigInfoPBProtocol: the request side of the configuration exchange.
// It keeps the user's tiny id and the client information and writes the
// client-info request (head and body) into the caller's buffer. Owned by
// ConfigPBProtocol; AV context thread only.
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/Common/ConfigSystem/src/ConfigSysSt.h"

namespace corvane::im::cs::longconn::putinfo {
class CmdReportClientInfoReqBody;
class PutinfoHead;
}  // namespace corvane::im::cs::longconn::putinfo

class C2SConfigInfoPBProtocol {
 public:
  // What the body always carries, whatever host runs the kit: the server
  // reads these as the phone sends them.
  static constexpr uint32_t kU32_2 = 0;
  static constexpr uint32_t kU32_3 = 12009;
  static constexpr uint32_t kU32_9 = 24;
  static constexpr uint32_t kU32_10 = 0;
  static constexpr uint32_t kHardwareValues[4] = {4, 1, 0, 0};

  // Serialises the request into `buffer`: 0 with *size the written length,
  // or -1 (nothing written, *size kept) when it does not fit in *size bytes
  // or an argument is null.
  int Pack(unsigned char* buffer, uint32_t* size) const;
  void SetClientInfo(const tagConfigClientInfo& info) { info_ = info; }
  void SetAccount(uint64_t account) { account_ = account; }

  // Fills the head: body type 1, the tiny id, the application's id, a fresh
  // random() value and the stored cookie.
  void set_enum_body_type(corvane::im::cs::longconn::putinfo::PutinfoHead* head) const;
  // Fills every field of the body from the client information.
  void FillBody(corvane::im::cs::longconn::putinfo::CmdReportClientInfoReqBody* body) const;

  // The platform text of a device code ("IOS-UnKnow" for 1-199, ...).
  static const char* PlatformDesc(uint32_t deviceCode);

  uint64_t account() const { return account_; }
  const tagConfigClientInfo& clientInfo() const { return info_; }

 private:
  uint64_t account_ = 0;
  tagConfigClientInfo info_;
};
