#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/Hd264Dec.h"

Hd264Dec::~Hd264Dec() {
  if (m_bInit) Uninit();
}

int Hd264Dec::Init(const void* param) {
  if (m_bInit) Uninit();
  TakeExpectedSize(param);
  m_bInit = true;
  return 1;
}

int Hd264Dec::Uninit() {
  if (!m_bInit) return 0;
  ResetState();
  m_bInit = false;
  return 1;
}

int Hd264Dec::GetCapability(tagVCodecCapability* capability) {
  if (!capability) return 0;
  capability->maxWidth = 1920;
  capability->maxHeight = 1200;
  capability->rate = 270000;
  capability->frameRate = 30;
  capability->reserved = 0;
  capability->codecClass = 5;
  return 1;
}

int Hd264Dec::Process(const uint8_t* /*data*/, int32_t /*length*/, uint32_t /*counter*/,
                      int32_t /*frameType*/) {
  // No hardware session exists to decode with.
  return 0;
}

int Hd264Dec::Param(int32_t code, int32_t* value) {
  if (code == kVDecParamHwState) {
    if (value) *value = 1;
    return 1;
  }
  return CVDecBase::Param(code, value);
}
