/*
 * Manages the counted references behind the app info records. Both factories and GetCustomInfo
 * hand the caller a reference to release, and a record lets go of its own when destroyed.
 */
#include "avkit/client/Config/AVMultiAppInfo.h"

namespace OpenApp {

bool CreateCustomInfo(ICustomInfo** out) {
  if (!out) return false;
  *out = new CCustomInfo();
  return true;
}

}  // namespace OpenApp

CAVAppInfo::~CAVAppInfo() {
  if (m_pCustomInfo) m_pCustomInfo->Release();
}

void CAVAppInfo::SetCustomInfo(IAVAppCustomInfo* info) {
  // The new reference is taken before the old one is released, so setting the same object again
  // cannot drop its count to 0 in between.
  if (info) info->AddRef();
  IAVAppCustomInfo* old = m_pCustomInfo;
  m_pCustomInfo = info;
  if (old) old->Release();
}

bool CAVAppInfo::GetCustomInfo(IAVAppCustomInfo** out) const {
  if (!out) return false;
  *out = m_pCustomInfo;
  if (!m_pCustomInfo) return false;
  m_pCustomInfo->AddRef();
  return true;
}

CAVMultiAppInfo::CAVMultiAppInfo() : m_pAppInfo(new CAVAppInfo()) {}

CAVMultiAppInfo::~CAVMultiAppInfo() { m_pAppInfo->Release(); }

void CAVMultiAppInfo::SetKey(const void* bytes, uint32_t length) { m_key.SetData(bytes, length); }

bool CreateAVMultiAppInfo(CAVMultiAppInfo** out) {
  if (!out) return false;
  *out = new CAVMultiAppInfo();
  return true;
}
