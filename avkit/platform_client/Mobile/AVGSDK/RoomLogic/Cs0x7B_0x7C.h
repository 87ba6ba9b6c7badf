// The share-right request 0x7B and its reply 0x7C: the right's type and a
// reserved word out, the server's answer value back. ReleaseShareRight
// (0x7D/0x7E) has the same form.
#pragma once

#include <cstdint>
#include <cstdio>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRightCmdJobT.h"

// A share-right request: `eType` and a reserved word (always 0).
template <uint16_t kSubCmdSend, uint16_t kSubCmdReply>
struct tagAVGShareRightSendT : public tagCsCmdDataSend {
  tagAVGShareRightSendT() : tagCsCmdDataSend(kSubCmdSend, kSubCmdReply) {}
  uint32_t eType = 0;
  uint32_t dwReserved = 0;
  bool WriteBody(CBIPack& pack) const { return pack.AddDWord(eType, true) && pack.AddDWord(dwReserved, true); }
};

// The job of a share-right family: `kName` names it in its lines, the
// callback hears (result, reply, eType).
template <class TSend, class TReply, class TCallback, const char* kName>
class CAVGShareRightJobT
    : public CAVGCsCmdJobT<TSend, TReply, CAVGValueReplyCodecT<TSend, TReply>, TCallback> {
 public:
  // Sends the request (outcome on the main thread); false while one is
  // pending or without a processor.
  bool Start(uint32_t eType, TCallback* callback);

 protected:
  void Callback(int32_t result, TSend* send, TReply* reply) override;
};

template <class TSend, class TReply, class TCallback, const char* kName>
bool CAVGShareRightJobT<TSend, TReply, TCallback, kName>::Start(uint32_t eType, TCallback* callback) {
  TSend* send = new TSend();
  send->eType = eType;
  const bool sent = this->SendCmdData(send, 1, callback);
  send->Release();
  char line[96];
  if (sent) std::snprintf(line, sizeof line, "%s Start(eType=%lu)", kName, static_cast<unsigned long>(eType));
  else std::snprintf(line, sizeof line, "%s Error", kName);
  AVGRightCmdLog(kName, line);
  return sent;
}

template <class TSend, class TReply, class TCallback, const char* kName>
void CAVGShareRightJobT<TSend, TReply, TCallback, kName>::Callback(int32_t result, TSend* send, TReply* reply) {
  const uint32_t eType = send ? send->eType : 0;
  char line[128];
  std::snprintf(line, sizeof line, "%s Callback(eResult=%ld, nRetCode=%ld, eType=%lu)", kName,
                static_cast<long>(result), static_cast<long>(this->CallbackRetCode(reply)),
                static_cast<unsigned long>(eType));
  AVGRightCmdLog("Callback", line);
  TCallback* callback = this->GetCallback();
  if (!callback) return;
  callback->AddRef();
  this->SetCallback(nullptr);
  callback->OnCallback(result, reply, eType);
  callback->Release();
}

namespace Cs0x7B_0x7C {
inline constexpr uint16_t kSubCmdSend = 0x7B;
inline constexpr uint16_t kSubCmdReply = 0x7C;
using tagDataSend = tagAVGShareRightSendT<kSubCmdSend, kSubCmdReply>;
using tagDataReply = tagAVGValueReplyT<kSubCmdReply>;
using CCmdCodec = CAVGValueReplyCodecT<tagDataSend, tagDataReply>;
extern const char kName[];
}  // namespace Cs0x7B_0x7C

class IAVGRequestShareRightCallback : public CRefCountSafe {
 public:
  // `eType` is the request's (0 when there is none); the reply is null on
  // a time-out.
  virtual void OnCallback(int32_t result, Cs0x7B_0x7C::tagDataReply* reply, uint32_t eType) = 0;
};

namespace Cs0x7B_0x7C {
class CCsCmdJob : public CAVGShareRightJobT<tagDataSend, tagDataReply, IAVGRequestShareRightCallback, kName> {
 public:
  bool RequestShareRight(uint32_t eType, IAVGRequestShareRightCallback* callback) { return Start(eType, callback); }
};
}  // namespace Cs0x7B_0x7C
