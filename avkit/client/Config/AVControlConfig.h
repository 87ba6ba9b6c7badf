// corvane::av::AVControlConfig: the video service's control configuration
// of the application (audio, video and network parameters per room role),
// read from its cache, downloaded and written back on the shared task
// thread "sdk_task_default". The context drives read -> update -> write and
// learns the ends through AVLocalConfig::Delegate (on the task thread) and
// the update callback (on the main thread).
//
// Until the control configuration is built this is its stand-in: there is
// no cache file and no download, so a read ends with OnReadError (0) and a
// write with OnWriteError (0) on the task thread, an update ends with 1 on
// the main thread (after which IsUpdated answers 1), and the tree stays
// empty. The destructor waits once for the task thread ("UpdateStop"), so
// that a read or write queued before it has ended when it returns.
#pragma once

#include <atomic>
#include <cstdint>

#include "avkit/XPlatform/xputil/xpasyncall.h"
#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/client/AVContext.h"

class CWorkTaskHelp;

namespace corvane::av {

class AVConfigValue;

class AVLocalConfig {
 public:
  // The reader's and writer's listener; the error is always 0.
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void OnReadComplete(AVLocalConfig* config) = 0;
    virtual void OnReadError(AVLocalConfig* config, int32_t error) = 0;
    virtual void OnWriteComplete(AVLocalConfig* config) = 0;
    virtual void OnWriteError(AVLocalConfig* config, int32_t error) = 0;
  };
  virtual ~AVLocalConfig() = default;
  virtual void AsyncRead(Delegate* delegate) = 0;
  virtual void AsyncWrite(Delegate* delegate) = 0;
};

class AVRemoteConfig {
 public:
  // The end of an update: 0 success, 1 failure.
  class UpdateCallback : public CRefCountSafe {
   public:
    virtual void OnUpdateComplete(int32_t result) = 0;
  };
  // Forwards the end to a member function of its owner until cleared.
  template <class TOwner>
  class UpdateCallbackDelegate : public UpdateCallback {
   public:
    using Hook = void (TOwner::*)(int32_t);
    UpdateCallbackDelegate(TOwner* owner, Hook hook) : m_pOwner(owner), m_hook(hook) {}
    void Clear() {
      m_pOwner = nullptr;
      m_hook = nullptr;
    }
    void OnUpdateComplete(int32_t result) override {
      if (m_pOwner && m_hook) (m_pOwner->*m_hook)(result);
    }

   private:
    TOwner* m_pOwner;
    Hook m_hook;
  };

  virtual ~AVRemoteConfig() = default;
  virtual void Update(UpdateCallback* callback) = 0;
  // 1 once an update has ended, with success or not; 0 before.
  virtual uint32_t IsUpdated() = 0;
};

inline constexpr int32_t kAVControlConfigUpdateOk = 0;
inline constexpr int32_t kAVControlConfigUpdateFailed = 1;

class AVControlConfig : public CRefCountSafe, public AVLocalConfig, public AVRemoteConfig, public CAsynCall {
 public:
  explicit AVControlConfig(const AVContext::Config& config);
  ~AVControlConfig() override;

  void AsyncRead(Delegate* delegate) override;
  void AsyncWrite(Delegate* delegate) override;
  void Update(UpdateCallback* callback) override;
  uint32_t IsUpdated() override { return m_updated.load(); }
  // A deep copy of the configuration tree.
  void GetValue(AVConfigValue* value);

  // The task-thread and main-thread halves, run from their records.
  void AsyncReadInternal(Delegate* delegate);
  void AsyncWriteInternal(Delegate* delegate);
  void UpdateInternal(CScopePtr<UpdateCallback> callback);
  void UpdateComplete(CScopePtr<UpdateCallback> callback, int32_t result);
  void UpdateStop();

 private:
  CXPTaskBase* Task() const;

  AVContext::Config m_config;
  std::atomic<uint32_t> m_updated{0};
  CWorkTaskHelp* m_pTaskHelp;
};

}  // namespace corvane::av
