// What the callers of the IM channel implement to hear its answers, and the
// adapters that forward an answer to a member function of the caller while
// the caller lives (it clears them before it goes).
//
// InitCallback counts without atomics and is used on the main thread only;
// the other two are counted atomically. Every answer arrives on the main
// thread.
#pragma once

#include <cstdint>
#include <string>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"

class CBIBuffer;

namespace corvane::av {
// The context layer's plain reference count (one thread at a time).
class AVRefCount : public CRefCount {};
}  // namespace corvane::av

// The end of the channel's initialisation, and the outcome of a quality
// report: 0 and "" on success.
class InitCallback : public corvane::av::AVRefCount {
 public:
  virtual void Callback(int32_t code, const std::string& text) = 0;
};

// The answer of a multi-video request: the reply body, or a code and text.
class MultiVideoCsCmdCallback : public CRefCountSafe {
 public:
  virtual void OnSuccess(int32_t requestId, const CBIBuffer& reply) = 0;
  virtual void OnError(int32_t requestId, int32_t code, const std::string& text) = 0;
};

// The answer of an identifier conversion: the converted pairs in arrival
// order, or a code and text.
class IdToIdCallback : public CRefCountSafe {
 public:
  virtual void OnSuccess(uint32_t requestId, const AVIdPairList& pairs) = 0;
  virtual void OnError(uint32_t requestId, int32_t code, const std::string& text) = 0;
};

template <class THost>
class InitCallbackImpl : public InitCallback {
 public:
  using Hook = void (THost::*)(int32_t, const std::string&);
  InitCallbackImpl(THost* host, Hook hook) : m_pHost(host), m_hook(hook) {}
  void ClearHost() {
    m_pHost = nullptr;
    m_hook = nullptr;
  }
  void Callback(int32_t code, const std::string& text) override {
    if (m_pHost && m_hook) (m_pHost->*m_hook)(code, text);
  }

 private:
  THost* m_pHost;
  Hook m_hook;
};

// Either hook may be null (that answer then does nothing).
template <class THost>
class MultiVideoCsCmdCallbackImpl : public MultiVideoCsCmdCallback {
 public:
  using Success = void (THost::*)(int32_t, const CBIBuffer&);
  using Error = void (THost::*)(int32_t, int32_t, const std::string&);

  MultiVideoCsCmdCallbackImpl(THost* host, Success success, Error error)
      : m_pHost(host), m_success(success), m_error(error) {}
  ~MultiVideoCsCmdCallbackImpl() override { ClearHost(); }
  void ClearHost() {
    m_pHost = nullptr;
    m_success = nullptr;
    m_error = nullptr;
  }
  void OnSuccess(int32_t requestId, const CBIBuffer& reply) override {
    if (m_pHost && m_success) (m_pHost->*m_success)(requestId, reply);
  }
  void OnError(int32_t requestId, int32_t code, const std::string& text) override {
    if (m_pHost && m_error) (m_pHost->*m_error)(requestId, code, text);
  }

 private:
  THost* m_pHost;
  Success m_success;
  Error m_error;
};

template <class THost>
class IdToIdCallbackImpl : public IdToIdCallback {
 public:
  using Success = void (THost::*)(uint32_t, const AVIdPairList&);
  using Error = void (THost::*)(uint32_t, int32_t, const std::string&);

  IdToIdCallbackImpl(THost* host, Success success, Error error)
      : m_pHost(host), m_success(success), m_error(error) {}
  void ClearHost() {
    m_pHost = nullptr;
    m_success = nullptr;
    m_error = nullptr;
  }
  void OnSuccess(uint32_t requestId, const AVIdPairList& pairs) override {
    if (m_pHost && m_success) (m_pHost->*m_success)(requestId, pairs);
  }
  void OnError(uint32_t requestId, int32_t code, const std::string& text) override {
    if (m_pHost && m_error) (m_pHost->*m_error)(requestId, code, text);
  }

 private:
  THost* m_pHost;
  Success m_success;
  Error m_error;
};
