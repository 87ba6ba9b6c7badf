/*
 * Relays two statistics events to a registered owner through a callback.
 */
#include "avkit/comp/libSpeechEngine/CFECDecParser.h"

#include "avkit/comp/libStreamFramework/KavoResult.h"

void CFECDecParser::SetStatOwner(void* owner, KavoStatCallback callback) {
  owner_.store(owner);
  callback_.store(callback);
}

int32_t CFECDecParser::NotifyStat(int32_t code, intptr_t argument) {
  // Loaded once each, so the values tested for null are the ones used in the call.
  void* owner = owner_.load();
  KavoStatCallback callback = callback_.load();
  if (owner == nullptr || callback == nullptr) return KAVO_GENERIC_ERROR;
  if (code != kEventSenderFigures && code != kEventReportPacket) return KAVO_GENERIC_ERROR;
  intptr_t zero = 0;
  return callback(owner, code, &argument, &zero);
}
