// The job of both ability-change families (0xB9 and its protobuf form
// 0x1B9): the start with its parameter check and the callback, which log
// the same lines and differ only in the lines' level and source.
#pragma once

#include <cstdint>
#include <cstdio>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGChangeAVAbilityHandler.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"

// Where a family's lines go: their level and source.
struct tagAVGChangeAbilityLog {
  int level;
  const char* source;
};

// `text` is the whole line, already formatted (module "AVGSDK").
void AVGChangeAbilityLogLine(const tagAVGChangeAbilityLog& log, const char* function, const char* text);

template <class TSend, class TReply, class TCodec, const tagAVGChangeAbilityLog& kLog>
class CAVGChangeAVAbilityJobT
    : public CAVGCsCmdJobT<TSend, TReply, TCodec, IAVGChangeAVAbilityCallback, CChangeAVAbilityHandler> {
 public:
  bool ChangeAVAbility(tagAVGAbilityOption* option, IAVGChangeAVAbilityCallback* callback) override {
    if (!option) {
      AVGChangeAbilityLogLine(kLog, "ChangeAVAbility", "ChangeAVAbility Param Error");
      return false;
    }
    TSend* send = new TSend();
    send->SetAbilityOption(option);
    const bool sent = this->SendCmdData(send, 1, callback);
    send->Release();
    if (!sent) {
      AVGChangeAbilityLogLine(kLog, "ChangeAVAbility", "ChangeAVAbility Error");
      return false;
    }
    char line[80];
    std::snprintf(line, sizeof line, "ChangeAVAbility Start(dwFlags=%lu)",
                  static_cast<unsigned long>(AVGAbilityFlags(option)));
    AVGChangeAbilityLogLine(kLog, "ChangeAVAbility", line);
    return true;
  }

 protected:
  void Callback(int32_t result, TSend* send, TReply* reply) override {
    char line[128];
    std::snprintf(line, sizeof line, "ChangeAVAbility Callback(eResult=%ld, nRetCode=%ld, dwFlags=%lu)",
                  static_cast<long>(result), static_cast<long>(this->CallbackRetCode(reply)),
                  static_cast<unsigned long>(AVGAbilityFlags(send ? send->pAbilityOption : nullptr)));
    AVGChangeAbilityLogLine(kLog, "Callback", line);
    if (IAVGChangeAVAbilityCallback* callback = this->GetCallback()) callback->OnCallback(result, reply);
  }
};
