// corvane::av::AVControlConfig: the video service's control configuration
// of the application (audio, video and network parameters per room role and
// for one default entry), held as one AVConfigValue tree. It reads the tree
// from its cache file, downloads it from the configuration server and
// writes it back, all on the shared task thread "sdk_task_default". The
// context drives read -> update -> write and hears the ends through
// AVLocalConfig::Delegate (on the task thread) and the update callback (on
// the main thread); the encoding parameters and the room set-up read the
// tree through GetValue and the role lookups below.
//
// The document: data (object), data/sequence (integer, sent back as
// last_update_sequence), data/conf (the role entries, a list whose first
// element is an object); an entry has role, is_default (1 marks the
// default), audio, video and net. Only a valid document replaces the tree
// and only a valid tree is written. The cache file is
// Documents/"av_control_config_" + app id + ".config": the tree as compact
// JSON, every byte passed through a fixed self-inverse scramble. An app id
// with anything but ASCII letters, digits, "_" and "-" gets no cache file
// (it would name a file outside Documents): its reads and writes fail.
//
// Each failure is reported once and changes nothing; the flags move one
// way (read, write: first success; updated: first completed update). The
// destructor stops a running download and waits for the task thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "avkit/XPlatform/xputil/XPHttpClient.h"
#include "avkit/XPlatform/xputil/xpasyncall.h"
#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/client/AVContext.h"
#include "avkit/client/Config/AVConfigValue.h"

class CWorkTaskHelp;
class CXPTaskBase;

namespace corvane::av {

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
  // Forwards the outcomes (true for a completion) to non-virtual member
  // functions of its owner until cleared. The calls come on the
  // configuration's task thread: clearing waits for one in progress, and
  // no call reads the owner's virtual table, which its destructors change.
  template <class TOwner>
  class DelegateFor final : public Delegate {
   public:
    using Hook = void (TOwner::*)(bool ok);
    DelegateFor(TOwner* owner, Hook read, Hook write) : m_pOwner(owner), m_read(read), m_write(write) {}
    void Clear() {
      std::lock_guard<std::mutex> lock(m_lock);
      m_pOwner = nullptr;
    }
    void OnReadComplete(AVLocalConfig*) override { Call(m_read, true); }
    void OnReadError(AVLocalConfig*, int32_t) override { Call(m_read, false); }
    void OnWriteComplete(AVLocalConfig*) override { Call(m_write, true); }
    void OnWriteError(AVLocalConfig*, int32_t) override { Call(m_write, false); }

   private:
    void Call(Hook hook, bool ok) {
      std::lock_guard<std::mutex> lock(m_lock);
      if (m_pOwner && hook) (m_pOwner->*hook)(ok);
    }
    std::mutex m_lock;
    TOwner* m_pOwner;  // guarded by m_lock
    const Hook m_read;
    const Hook m_write;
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
    // Waits for a call in progress on the configuration's task thread.
    void Clear() {
      std::lock_guard<std::mutex> lock(m_lock);
      m_pOwner = nullptr;
      m_hook = nullptr;
    }
    void OnUpdateComplete(int32_t result) override {
      std::lock_guard<std::mutex> lock(m_lock);
      if (m_pOwner && m_hook) (m_pOwner->*m_hook)(result);
    }

   private:
    std::mutex m_lock;
    TOwner* m_pOwner;  // guarded by m_lock, as m_hook
    Hook m_hook;
  };

  virtual ~AVRemoteConfig() = default;
  virtual void Update(UpdateCallback* callback) = 0;
  // 1 once an update has ended, with success or not; 0 before.
  virtual uint32_t IsUpdated() = 0;
};

inline constexpr int32_t kAVControlConfigUpdateOk = 0;
inline constexpr int32_t kAVControlConfigUpdateFailed = 1;

// The build setting naming the configuration server ("host[:port]").
extern const char* const kAVControlConfigHostSetting;  // "av.controlConfigHost"
// The download's connect and receive time-outs and connection attempts.
inline constexpr uint32_t kAVControlConfigConnectTimeoutMs = 1000;
inline constexpr uint32_t kAVControlConfigReceiveTimeoutMs = 1000;
inline constexpr uint32_t kAVControlConfigTries = 2;

class AVControlConfig : public CRefCountSafe,
                        public AVLocalConfig,
                        public AVRemoteConfig,
                        public CAsynCall,
                        public IHttpClientSink {
 public:
  // Made by the context's constructor with a copy of its configuration.
  explicit AVControlConfig(const AVContext::Config& config);
  ~AVControlConfig() override;

  // Each runs on the task thread (posted there from elsewhere, returning
  // at once); the delegate hears the end there.
  void AsyncRead(Delegate* delegate) override;
  void AsyncWrite(Delegate* delegate) override;
  // Starts the download; the callback hears 0 or 1 on the main thread.
  void Update(UpdateCallback* callback) override;
  uint32_t IsUpdated() override { return m_updated.load(); }
  // `*value` becomes a deep copy of the tree; from another thread this
  // waits (without time-out) until the task thread has copied it.
  void GetValue(AVConfigValue* value);

  // The HTTP client's events. The download's own events come on the task
  // thread; one from another thread (a redirect reported on the client's
  // thread) is posted there without waiting, since ending the download
  // waits for the client's thread. A redirect is never followed.
  void OnConnecting(IHttpClient*, const xp::strutf8&) override {}
  void OnConnected(IHttpClient*) override {}
  void OnDownloadStart(IHttpClient*, uint64_t, uint64_t) override {}
  void OnProgress(IHttpClient*, uint64_t, uint64_t, uint32_t, uint64_t) override {}
  void OnRedirected(IHttpClient* client, xp::strutf8& url) override;
  void OnDownloadComplete(IHttpClient* client, uint32_t code) override;

  // The task-thread and main-thread halves, run from their records.
  void GetValueInternal(AVConfigValue* value);
  void AsyncReadInternal(Delegate* delegate);
  void AsyncWriteInternal(Delegate* delegate);
  void UpdateInternal(CScopePtr<UpdateCallback> callback);
  void UpdateComplete(CScopePtr<UpdateCallback> callback, int32_t result);
  void UpdateStop();
  void OnRedirectedInternal(IHttpClient* client);
  void OnDownloadCompleteInternal(IHttpClient* client, uint32_t code);

  // The rules of the document and the cache, as the reader applies them.
  enum class DocumentRead { kValid, kUnparsable, kInvalid };
  // Parses JSON text (comments allowed; nested deeper than
  // kAVConfigMaxDepth counts as unparsable) into `*tree` when it is a valid
  // document; `*tree` is untouched otherwise.
  static DocumentRead ReadDocument(const std::string& text, AVConfigValue* tree);
  // A map whose data is a map, data/conf a map and data/conf/index0 a map.
  static bool IsValidTree(const AVConfigValue& tree);
  // The tree as compact JSON text (lists come back as objects).
  static std::string WriteDocument(const AVConfigValue& tree);
  // The cache file's byte scramble, its own inverse.
  static void Scramble(std::string* bytes);
  // The cache file of an app id; empty for an app id that is refused.
  static std::string CacheFilePath(const std::string& app_id_at3rd);
  // The download's URL for the configuration and a current tree.
  static std::string DownloadUrl(const AVContext::Config& config, const AVConfigValue& tree);

  // Tests make the download's clients; null restores the kit's own.
  using HttpClientFactory = IHttpClient* (*)(CXPTaskBase* owner);
  static void SetHttpClientFactoryForTesting(HttpClientFactory factory);

 private:
  CXPTaskBase* Task() const;
  // Ends the download of `m_pHttpClient` with `result`: the kept callback
  // hears it, the client goes (cancelled first when `cancel`).
  void EndDownload(int32_t result, bool cancel);
  void DestroyClient(bool cancel);

  CScopePtr<UpdateCallback> m_pUpdateCallback;
  std::atomic<uint32_t> m_updated{0};
  CWorkTaskHelp* m_pTaskHelp;
  IHttpClient* m_pHttpClient = nullptr;
  AVConfigValue m_config;
  AVContext::Config m_contextConfig;
  bool m_read = false;
  bool m_written = false;
};

// Role lookups over a copied tree (all answer copies; an empty value when
// the tree, data or data/conf is no map). Entries are searched in key order
// (index0, index1, index10, ..., index2), so among entries of one role the
// first in that order wins.
AVConfigValue GetRoleConfig(const AVConfigValue& tree, const std::string& role);
AVConfigValue GetDefaultConfig(const AVConfigValue& tree);
AVConfigValue GetRoleAudioConfig(const AVConfigValue& tree, const std::string& role);
AVConfigValue GetRoleVideoConfig(const AVConfigValue& tree, const std::string& role);
AVConfigValue GetRoleNetConfig(const AVConfigValue& tree, const std::string& role);
AVConfigValue GetDefaultAudioConfig(const AVConfigValue& tree);
AVConfigValue GetDefaultVideoConfig(const AVConfigValue& tree);
AVConfigValue GetDefaultNetConfig(const AVConfigValue& tree);

}  // namespace corvane::av
