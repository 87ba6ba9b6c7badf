#include "avkit/client/Config/AVControlConfig.h"

#include "avkit/client/CWorkTaskHelp.h"
#include "avkit/client/Config/AVConfigValue.h"

namespace corvane::av {

namespace avcontrolconfig_detail {
struct tag_ac_base_AVControlConfig : tag_ac_base {};
struct tag_ac_AVControlConfigAsyncRead
    : xp_call_record<tag_ac_base_AVControlConfig, &AVControlConfig::AsyncReadInternal> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_AVControlConfigAsyncWrite
    : xp_call_record<tag_ac_base_AVControlConfig, &AVControlConfig::AsyncWriteInternal> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_AVControlConfigUpdateInternal
    : xp_call_record<tag_ac_base_AVControlConfig, &AVControlConfig::UpdateInternal> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_AVControlConfigUpdateComplete
    : xp_call_record<tag_ac_base_AVControlConfig, &AVControlConfig::UpdateComplete> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_AVControlConfigUpdateStop
    : xp_call_record<tag_ac_base_AVControlConfig, &AVControlConfig::UpdateStop> {
  using xp_call_record::xp_call_record;
};
}  // namespace avcontrolconfig_detail

namespace accd = avcontrolconfig_detail;

AVControlConfig::AVControlConfig(const AVContext::Config& config)
    : m_config(config), m_pTaskHelp(new CWorkTaskHelp(kWorkTaskDefault)) {}

AVControlConfig::~AVControlConfig() {
  xp_asyn_call_wait<accd::tag_ac_AVControlConfigUpdateStop>(Task(), this, "UpdateStop");
  delete m_pTaskHelp;
}

CXPTaskBase* AVControlConfig::Task() const { return m_pTaskHelp->GetTask(); }

void AVControlConfig::AsyncRead(Delegate* delegate) {
  xp_asyn_call<accd::tag_ac_AVControlConfigAsyncRead>(Task(), this, "AsyncRead", delegate);
}

void AVControlConfig::AsyncWrite(Delegate* delegate) {
  xp_asyn_call<accd::tag_ac_AVControlConfigAsyncWrite>(Task(), this, "AsyncWrite", delegate);
}

void AVControlConfig::Update(UpdateCallback* callback) {
  xp_asyn_call<accd::tag_ac_AVControlConfigUpdateInternal>(Task(), this, "UpdateInternal",
                                                           CScopePtr<UpdateCallback>(callback));
}

void AVControlConfig::GetValue(AVConfigValue* value) {
  if (value) *value = AVConfigValue();
}

void AVControlConfig::AsyncReadInternal(Delegate* delegate) {
  // No cache file to read.
  if (delegate) delegate->OnReadError(this, 0);
}

void AVControlConfig::AsyncWriteInternal(Delegate* delegate) {
  // No valid configuration to write.
  if (delegate) delegate->OnWriteError(this, 0);
}

void AVControlConfig::UpdateInternal(CScopePtr<UpdateCallback> callback) {
  // No configuration server to download from: the update fails.
  xp_asyn_call<accd::tag_ac_AVControlConfigUpdateComplete>(nullptr, this, "UpdateComplete",
                                                           std::move(callback),
                                                           kAVControlConfigUpdateFailed);
}

void AVControlConfig::UpdateComplete(CScopePtr<UpdateCallback> callback, int32_t result) {
  m_updated.store(1);
  if (callback) callback->OnUpdateComplete(result);
}

void AVControlConfig::UpdateStop() {}

}  // namespace corvane::av
