#include "avkit/comp/libKAVO/KAVODataObserver.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libKAVO/KavoEngineStatics.h"
#include "avkit/comp/libStreamFramework/CPCMFormatConvert.h"
#include "platform/Clock.h"

namespace kavo_data_observer {

const char* const kSrcNames[kKavoDataSrcCount] = {"eSrcMic",      "eSrcMixToSend", "eSrcSend",
                                                  "eSrcMixToPlay", "eSrcPlay",      "eSrcNetStream",
                                                  "eSrcVoiceDispose", "eSrcLoopback"};
constexpr int32_t kScratchBytes = 23040;
constexpr int32_t kTickMs = 20;
constexpr uint32_t kIdleWaitMs = 15;
const char* const kVoiceDisposeName = "UserDefinedVoiceDispose";

int32_t FrameBytesOf(const CKAVODataInterface::audio_param& f) { return f.sample_rate * f.channels / 25; }

bool ValidSrc(int32_t src) { return src >= 0 && src < kKavoDataSrcCount; }

void LogUnknownSrc(int32_t src) {
  KAVOLogPrint(1, __FILE__, __LINE__, "[Error][Info][DataObserver]src type  is unkown,%d\n", src);
}

// Multiplies 16-bit samples by `volume`, clipped to the 16-bit range.
void ScaleSamples(uint8_t* bytes, int32_t length, float volume) {
  auto* s = reinterpret_cast<int16_t*>(bytes);
  for (int32_t i = 0; i < length / 2; ++i) {
    const float v = static_cast<float>(s[i]) * volume;
    s[i] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
  }
}

// Adds `in` into `mix`, saturating at -32767..32767.
void MixSamples(uint8_t* mix, const uint8_t* in, int32_t length) {
  auto* m = reinterpret_cast<int16_t*>(mix);
  const auto* a = reinterpret_cast<const int16_t*>(in);
  for (int32_t i = 0; i < length / 2; ++i) {
    m[i] = static_cast<int16_t>(std::clamp(static_cast<int32_t>(m[i]) + a[i], -32767, 32767));
  }
}

// Converts one frame from `from` to `to` with `conv` (a copy when rate and
// channels match); the bytes written.
int32_t ConvertFrame(CPCMFormatConvert& conv, const CKAVODataInterface::audio_param& from,
                     const uint8_t* in, int32_t inBytes, const CKAVODataInterface::audio_param& to,
                     uint8_t* out, int32_t outCapacity) {
  if (from.sample_rate == to.sample_rate && from.channels == to.channels) {
    const int32_t n = std::min(inBytes, outCapacity);
    std::memmove(out, in, static_cast<size_t>(n));
    return n;
  }
  conv.SetFormat(from.sample_rate, from.channels, to.sample_rate, to.channels);
  return conv.Convert(in, inBytes, out, outCapacity);
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(plat::Clock::current().monotonicNow())
      .count();
}

CKAVODataObserver* gInstance = nullptr;
uint32_t gEngineCount = 0;

void LogEngineCount(const char* step, const char* operation) {
  KAVOLogPrint(1, __FILE__, __LINE__, "CKAVODataObserver [%s] %s, ins_count_: %d", operation, step,
               static_cast<int>(gEngineCount));
}

}  // namespace kavo_data_observer

namespace kdo = kavo_data_observer;

const char* KavoDataSrcName(int32_t src) { return kdo::ValidSrc(src) ? kdo::kSrcNames[src] : "Unknown"; }

struct CKAVODataObserver::CallbackEntry {
  DataCallback callback = nullptr;
  void* userData = nullptr;
  float volume = 1.0f;
  std::unique_ptr<CPCMFormatConvert> converter;
};

struct CKAVODataObserver::Source {
  explicit Source(int32_t ringSamples) : ring(ringSamples), scratch(kdo::kScratchBytes, 0) {}
  CSysLock lock;
  CUinList uins;
  uint8_t userFilter = 0;
  std::atomic<uint8_t> enabled{0};
  std::vector<CallbackEntry> callbacks;
  CKAVORingBuffer ring;
  audio_param format{48000, 2, 16};
  int32_t frameBytes = 3840;
  std::vector<uint8_t> scratch;
  CPCMFormatConvert converterA;
  CPCMFormatConvert converterB;
  uint8_t muted = 0;

  CallbackEntry* find(DataCallback cb) {
    for (auto& e : callbacks) {
      if (e.callback == cb) return &e;
    }
    return nullptr;
  }
};

CKAVODataObserver* CKAVODataObserver::CreateInstance() {
  CSysAutoLock lock(KavoGlobalEngineLock());
  if (kdo::gInstance == nullptr) kdo::gInstance = new CKAVODataObserver();
  return kdo::gInstance;
}

void CKAVODataObserver::DestroyInstance() {
  CKAVODataObserver* gone = nullptr;
  {
    CSysAutoLock lock(KavoGlobalEngineLock());
    gone = kdo::gInstance;
    kdo::gInstance = nullptr;
  }
  delete gone;
}

CKAVODataObserver* CKAVODataObserver::AddEngineInstance() {
  CSysAutoLock lock(KavoGlobalEngineLock());
  kdo::LogEngineCount("entry", "CreateInstance");
  if (kdo::gEngineCount == 0) {
    if (kdo::gInstance == nullptr) kdo::gInstance = new CKAVODataObserver();
    ClearNetStreamResampleSlotOwners();
  }
  ++kdo::gEngineCount;
  kdo::LogEngineCount("exit", "CreateInstance");
  return kdo::gInstance;
}

void CKAVODataObserver::RemoveEngineInstance() {
  CKAVODataObserver* gone = nullptr;
  {
    CSysAutoLock lock(KavoGlobalEngineLock());
    kdo::LogEngineCount("entry", "DestroyInstance");
    if (kdo::gEngineCount > 0) --kdo::gEngineCount;
    if (kdo::gEngineCount == 0) {
      gone = kdo::gInstance;
      kdo::gInstance = nullptr;
    }
    kdo::LogEngineCount("exit", "DestroyInstance");
  }
  delete gone;
}

uint32_t CKAVODataObserver::EngineInstanceCount() {
  CSysAutoLock lock(KavoGlobalEngineLock());
  return kdo::gEngineCount;
}

CKAVODataObserver* CKAVODataObserver::GetInstance() {
  CSysAutoLock lock(KavoGlobalEngineLock());
  return kdo::gInstance;
}

CKAVODataObserver::CKAVODataObserver(int32_t ringSamples)
    : bufA_(kMaxFrameBytes, 0), bufB_(kMaxFrameBytes, 0), bufC_(kMaxFrameBytes, 0), bufD_(kMaxFrameBytes, 0) {
  for (auto& s : sources_) s = std::make_unique<Source>(ringSamples);
}

CKAVODataObserver::~CKAVODataObserver() {
  // Turn away calls from here on and let those under way finish: the
  // sources go before the engine's signals are disconnected.
  closing_.store(true);
  while (busy_.load() != 0) std::this_thread::yield();
  KAVOLogPrint(1, __FILE__, __LINE__, "CKAVODataObserver::~CKAVODataObserver");
  report(TearDownStep::kLogged, -1);
  // A thread the graph did not stop keeps ticking until it is joined
  // below; every source turns it away from here on.
  bufA_.clear();
  bufB_.clear();
  bufC_.clear();
  bufD_.clear();
  bufA_.shrink_to_fit();
  bufB_.shrink_to_fit();
  bufC_.shrink_to_fit();
  bufD_.shrink_to_fit();
  report(TearDownStep::kBuffersFreed, -1);
  for (int i = kKavoDataSrcCount - 1; i >= 0; --i) {
    Source& s = *sources_[i];
    s.lock.Lock();
    s.ring.Free();
    s.callbacks.clear();
    s.uins.Clear();
    s.lock.Unlock();
    sources_[i].reset();
    report(TearDownStep::kSourceFreed, i);
  }
  // From here no signal reaches this object, and none it sends has a slot.
  disconnect_all();
  SignalMixToSendChanged.disconnect_all();
  report(TearDownStep::kSignalsDisconnected, -1);
  quit_.store(true);
  semaphore_.Signal();
  Join();
  report(TearDownStep::kThreadJoined, -1);
}

template <class Work>
int32_t CKAVODataObserver::onSource(int32_t src, int32_t fallback, Work work) {
  if (!kdo::ValidSrc(src)) return fallback;
  busy_.fetch_add(1);
  if (closing_.load()) {
    busy_.fetch_sub(1);
    return fallback;
  }
  Source& s = *sources_[src];
  s.lock.Lock();
  const int32_t result = work(s);
  s.lock.Unlock();
  busy_.fetch_sub(1);
  return result;
}

// ---- Application side ----

int32_t CKAVODataObserver::RegisterCallback(int32_t src, DataCallback callback, void* userData) {
  if (!kdo::ValidSrc(src)) {
    kdo::LogUnknownSrc(src);
    return -1;
  }
  if (callback == nullptr) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[Error][Info][DataObserver]src callback is null\n");
    return -1;
  }
  KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObServer]reg  src = %s ,fcb = %p\n", KavoDataSrcName(src),
               reinterpret_cast<void*>(callback));
  bool wasOff = false;
  const int32_t r = onSource(src, -1, [&](Source& s) {
    if (s.find(callback) == nullptr) {
      CallbackEntry entry;
      entry.callback = callback;
      entry.userData = userData;
      entry.converter = std::make_unique<CPCMFormatConvert>(CPCMFormatConvert::kDefaultScratchBytes);
      s.callbacks.push_back(std::move(entry));
    }
    wasOff = s.enabled.load() == 0;
    return 0;
  });
  if (r != 0) return r;
  if (wasOff) SetDataSrc(src, 1);
  return 0;
}

int32_t CKAVODataObserver::UnregisterCallback(int32_t src, DataCallback callback) {
  if (!kdo::ValidSrc(src)) {
    kdo::LogUnknownSrc(src);
    return -1;
  }
  KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObServer]Unreg  src = %s ,fcb = %p\n", KavoDataSrcName(src),
               reinterpret_cast<void*>(callback));
  bool switchOff = false;
  const int32_t r = onSource(src, -1, [&](Source& s) {
    auto it = std::find_if(s.callbacks.begin(), s.callbacks.end(),
                           [&](const CallbackEntry& e) { return e.callback == callback; });
    if (it == s.callbacks.end()) return -1;
    s.callbacks.erase(it);
    switchOff = s.callbacks.empty() && s.enabled.load() != 0;
    return 0;
  });
  if (r != 0) return r;
  if (switchOff) SetDataSrc(src, 0);
  return 0;
}

int32_t CKAVODataObserver::UnregisterAllCallbacks(int32_t src) {
  if (!kdo::ValidSrc(src)) {
    kdo::LogUnknownSrc(src);
    return -1;
  }
  KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObServer]UnregAll src = %s \n", KavoDataSrcName(src));
  const int32_t r = onSource(src, -1, [](Source& s) {
    s.callbacks.clear();
    return 0;
  });
  if (r != 0) return r;
  SetDataSrc(src, 0);
  return 0;
}

int32_t CKAVODataObserver::SetDataSrc(int32_t src, int32_t on) {
  if (!kdo::ValidSrc(src)) {
    kdo::LogUnknownSrc(src);
    return -1;
  }
  const uint8_t value = on != 0 ? 1 : 0;
  const char* name = KavoDataSrcName(src);
  bool changed = false;
  const int32_t r = onSource(src, -1, [&](Source& s) {
    if (s.enabled.load() == value) {
      KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObServer]DataSrc %s has %d\n", name, value);
      return 0;
    }
    KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObServer]SetDataSrc %s to %d\n", name, value);
    KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObServer] Clear old data,Src = %s\n", name);
    s.ring.Clear();
    s.converterA.Flush();
    s.converterB.Flush();
    s.enabled.store(value);
    changed = true;
    return 0;
  });
  if (r != 0 || !changed) return r;
  if (src == eSrcNetStream) ResetNetStreamConverters();
  if (src == eSrcMixToSend) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObServer] emit bitstrem signal\n");
    if (value == 0) mixToSendStopped_.store(true);
    SignalMixToSendChanged.emit();
  }
  return 0;
}

int32_t CKAVODataObserver::IsDataSrcEnabled(int32_t src) {
  if (!kdo::ValidSrc(src)) {
    kdo::LogUnknownSrc(src);
    return 0;
  }
  return onSource(src, 0, [](Source& s) { return s.enabled.load() != 0 ? 1 : 0; });
}

int32_t CKAVODataObserver::MuteDataSrc(int32_t src, int32_t on) {
  if (!kdo::ValidSrc(src)) {
    kdo::LogUnknownSrc(src);
    return -1;
  }
  KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObServer]MuteDataSrc %s to %d\n", KavoDataSrcName(src), on);
  return onSource(src, -1, [&](Source& s) {
    s.muted = on != 0 ? 1 : 0;
    return 0;
  });
}

int32_t CKAVODataObserver::IsDataSrcMuted(int32_t src) {
  if (!kdo::ValidSrc(src)) {
    kdo::LogUnknownSrc(src);
    return 0;
  }
  return onSource(src, 0, [](Source& s) { return s.muted != 0 ? 1 : 0; });
}

int32_t CKAVODataObserver::AddUin(int32_t src, uint32_t highId, uint32_t lowId) {
  if (src != eSrcNetStream) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObserver]Unspport this src = %d\n", src);
    return -1;
  }
  // The list logs "[Info] AddUin highid = %u,lowid = %u\n" itself.
  return onSource(src, -1, [&](Source& s) { return s.uins.AddUin(highId, lowId); });
}

int32_t CKAVODataObserver::RemoveUin(int32_t src, uint32_t highId, uint32_t lowId) {
  if (src != eSrcNetStream) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObserver]Unspport this src = %d\n", src);
    return -1;
  }
  return onSource(src, -1, [&](Source& s) { return s.uins.RemoveUin(highId, lowId); });
}

int32_t CKAVODataObserver::ClearUin(int32_t src) {
  if (src != eSrcNetStream) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObserver]Unspport this src = %d\n", src);
    return -1;
  }
  return onSource(src, -1, [](Source& s) { return s.uins.Clear(); });
}

int32_t CKAVODataObserver::SetAudioParam(int32_t src, const audio_param* format) {
  if (!kdo::ValidSrc(src)) kdo::LogUnknownSrc(src);
  if (format == nullptr) return -1;
  static const int32_t kRates[] = {8000, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
  const bool rateOk = std::find(std::begin(kRates), std::end(kRates), format->sample_rate) != std::end(kRates);
  if (!kdo::ValidSrc(src) || !rateOk || (format->channels != 1 && format->channels != 2) ||
      format->bits != 16) {
    KAVOLogPrint(1, __FILE__, __LINE__,
                 "[Info][DataObserver]setoutput format error,pOutputFormatParam: (%d,%d,%d)\n",
                 format->sample_rate, format->channels, format->bits);
    return -1;
  }
  return onSource(src, -1, [&](Source& s) {
    if (s.format.sample_rate == format->sample_rate && s.format.channels == format->channels) return 0;
    s.format = *format;
    s.frameBytes = kdo::FrameBytesOf(*format);
    s.ring.Clear();
    KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObserver]src = %s,audioparam sr= %d,ch = %d,bits = %d\n",
                 KavoDataSrcName(src), format->sample_rate, format->channels, format->bits);
    return 0;
  });
}

int32_t CKAVODataObserver::GetAudioParam(int32_t src, audio_param* format) {
  if (!kdo::ValidSrc(src)) {
    kdo::LogUnknownSrc(src);
    return -1;
  }
  if (format == nullptr) return -1;
  return onSource(src, -1, [&](Source& s) {
    *format = s.format;
    return 0;
  });
}

int32_t CKAVODataObserver::SetCallbackVolume(int32_t src, DataCallback callback, float volume) {
  if (!kdo::ValidSrc(src)) {
    kdo::LogUnknownSrc(src);
    return -1;
  }
  const int32_t r = onSource(src, -1, [&](Source& s) {
    CallbackEntry* e = s.find(callback);
    if (e == nullptr) return -1;
    e->volume = volume;
    return 0;
  });
  if (r != 0) return r;
  KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObserver]src = %s,fcb = %p,volume = %f\n", KavoDataSrcName(src),
               reinterpret_cast<void*>(callback), static_cast<double>(volume));
  return 0;
}

int32_t CKAVODataObserver::GetCallbackVolume(int32_t src, DataCallback callback, float* volume) {
  if (!kdo::ValidSrc(src)) {
    kdo::LogUnknownSrc(src);
    return -1;
  }
  if (volume == nullptr) return -1;
  return onSource(src, -1, [&](Source& s) {
    CallbackEntry* e = s.find(callback);
    if (e == nullptr) return -1;
    *volume = e->volume;
    return 0;
  });
}

// ---- Engine side ----

void CKAVODataObserver::PushData(int32_t src, const uint8_t* frame, int32_t length, const audio_param* format) {
  if (!IsRunning() || frame == nullptr || format == nullptr || length != kdo::FrameBytesOf(*format) ||
      length > kMaxFrameBytes) {
    return;
  }
  onSource(src, 0, [&](Source& s) {
    if (s.enabled.load() == 0) return 0;
    if (s.ring.IsFull()) {
      KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObserver] src = %s ringbuf is full\n", KavoDataSrcName(src));
    }
    const int32_t out = kdo::ConvertFrame(s.converterB, *format, frame, length, s.format, s.scratch.data(),
                                          static_cast<int32_t>(s.scratch.size()));
    if (out != s.frameBytes) {
      KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObserver] The Resample Len Is Not match\n");
      return 0;
    }
    s.ring.Write(reinterpret_cast<const int16_t*>(s.scratch.data()), s.frameBytes / 2);
    return 0;
  });
}

int32_t CKAVODataObserver::PullData(int32_t src, uint8_t* destination, int32_t length, const audio_param* format) {
  if (!IsRunning() || destination == nullptr || format == nullptr || length != kdo::FrameBytesOf(*format) ||
      length > kMaxFrameBytes) {
    return -1;
  }
  return onSource(src, -1, [&](Source& s) {
    if (s.enabled.load() == 0) return -1;
    if (s.ring.IsEmpty()) {
      KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObserver] src = %s ringbuf is empty\n", KavoDataSrcName(src));
    }
    const int32_t samples = s.frameBytes / 2;
    if (s.ring.Read(reinterpret_cast<int16_t*>(s.scratch.data()), samples) != samples) return -1;
    const int32_t out =
        kdo::ConvertFrame(s.converterA, s.format, s.scratch.data(), s.frameBytes, *format, destination, length);
    if (out != length) {
      KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObserver] The Resample Len Is Not match\n");
      return -1;
    }
    if (s.muted != 0) std::memset(destination, 0, static_cast<size_t>(length));
    return 0;
  });
}

int32_t CKAVODataObserver::ReadLoopback(int16_t* destination, int32_t samples, const audio_param* format) {
  if (!IsRunning() || samples <= 0 || destination == nullptr || format == nullptr) return -1;
  return onSource(eSrcLoopback, -1, [&](Source& s) {
    if (format->sample_rate != s.format.sample_rate) {
      KAVOLogPrint(1, __FILE__, __LINE__,
                   "[Info][DataObserver],ReadSamples must match samplerate, the buf sr is = %d,your request sr is = "
                   "%d\n",
                   s.format.sample_rate, format->sample_rate);
      return -1;
    }
    if (s.enabled.load() == 0) return -1;
    if (s.ring.IsEmpty()) {
      KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObserver] src = %s ringbuf is empty\n",
                   KavoDataSrcName(eSrcLoopback));
      return -1;
    }
    const int32_t ringCh = s.format.channels;
    const int32_t outCh = format->channels;
    if ((ringCh != 1 && ringCh != 2) || (outCh != 1 && outCh != 2)) return -1;
    auto* work = reinterpret_cast<int16_t*>(s.scratch.data());
    const int32_t workCap = static_cast<int32_t>(s.scratch.size() / 2);
    if (ringCh == outCh) {
      if (samples > s.ring.Capacity() || s.ring.Read(destination, samples) != samples) return -1;
    } else if (ringCh == 1) {
      const int32_t n = samples / 2;
      if (n <= 0 || n > workCap || s.ring.Read(work, n) != n) return -1;
      for (int32_t i = 0; i < n; ++i) destination[2 * i] = destination[2 * i + 1] = work[i];
    } else {
      const int64_t n64 = static_cast<int64_t>(samples) * 2;
      if (n64 > workCap) return -1;
      const int32_t n = static_cast<int32_t>(n64);
      if (s.ring.Read(work, n) != n) return -1;
      bool allZero = true;
      for (int32_t i = 0; i < samples; ++i) {
        destination[i] = static_cast<int16_t>((work[2 * i] + work[2 * i + 1]) / 2);
        if (destination[i] != 0) allZero = false;
      }
      if (allZero) {
        KAVOLogPrint(1, __FILE__, __LINE__,
                     "[[Info][DataObserver] The left channel data and right channel is opposition,we choose left "
                     "channel\n");
        for (int32_t i = 0; i < samples; ++i) destination[i] = work[2 * i];
      }
    }
    if (s.muted != 0) std::memset(destination, 0, static_cast<size_t>(samples) * sizeof(int16_t));
    return 0;
  });
}

void CKAVODataObserver::VoiceDispose(int32_t src, uint8_t* frame, int32_t length, const audio_param* format) {
  if (!IsRunning() || frame == nullptr || format == nullptr) return;
  onSource(src, 0, [&](Source& s) {
    if (s.enabled.load() == 0 || s.callbacks.empty() || length != kdo::FrameBytesOf(*format) ||
        length > kMaxFrameBytes) {
      return 0;
    }
    const char* name = KavoDataSrcName(src);
    int32_t out = kdo::ConvertFrame(s.converterA, *format, frame, length, s.format, s.scratch.data(),
                                    static_cast<int32_t>(s.scratch.size()));
    if (out != s.frameBytes) {
      KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObserver] The Resample Len Is Not match\n");
      KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObserver] Notify %s Resample Out Wrong,src = %s\n",
                   kdo::kVoiceDisposeName, name);
      return 0;
    }
    DataCallback last = nullptr;
    for (auto& e : s.callbacks) {
      if (e.volume != 1.0f) kdo::ScaleSamples(s.scratch.data(), s.frameBytes, e.volume);
      int32_t len = s.frameBytes;
      audio_param fmt = s.format;
      callback_context ctx{e.userData, 0, 0};
      last = e.callback;
      if (e.callback(src, s.scratch.data(), &len, &fmt, &ctx) != 0) {
        KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObserver] Notify %s ApplyDigtalVolume Wrong,src = %s\n",
                     kdo::kVoiceDisposeName, name);
      }
    }
    out = kdo::ConvertFrame(s.converterB, s.format, s.scratch.data(), s.frameBytes, *format, frame, length);
    if (out != length) {
      KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObserver] The Resample Len Is Not match\n");
      KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObserver] Notify %s Resample back Wrong,fcb = %p,src = %s\n",
                   kdo::kVoiceDisposeName, reinterpret_cast<void*>(last), name);
    }
    return 0;
  });
}

void CKAVODataObserver::FillFromApp(int32_t src) {
  if (!IsRunning()) return;
  onSource(src, 0, [&](Source& s) {
    fillFromAppLocked(s, src);
    return 0;
  });
}

void CKAVODataObserver::OnEngineData(int32_t src, uint64_t memberId, const int16_t* samples, int32_t count) {
  if (samples == nullptr || count <= 0) return;
  const uint32_t high = static_cast<uint32_t>(memberId >> 32);
  const uint32_t low = static_cast<uint32_t>(memberId & 0xFFFFFFFFu);
  onSource(src, 0, [&](Source& s) {
    if (s.userFilter != 0 && !s.uins.Contains(memberId)) return 0;
    s.ring.Write(samples, std::min(count, s.ring.Capacity()));
    if (!IsRunning() || s.enabled.load() == 0) return 0;
    const int32_t bytes = count * 2;
    std::vector<uint8_t>& copy = s.scratch;
    if (bytes > static_cast<int32_t>(copy.size())) return 0;
    for (auto& e : s.callbacks) {
      std::memcpy(copy.data(), samples, static_cast<size_t>(bytes));
      if (e.volume != 1.0f) kdo::ScaleSamples(copy.data(), bytes, e.volume);
      int32_t len = bytes;
      audio_param fmt = s.format;
      callback_context ctx{e.userData, high, low};
      if (e.callback(src, copy.data(), &len, &fmt, &ctx) != 0) {
        KAVOLogPrint(1, __FILE__, __LINE__,
                     "[Info][DataObserver] Notify BufWithUin Something Wrong,fcb = %p,src = %s\n",
                     reinterpret_cast<void*>(e.callback), KavoDataSrcName(src));
        break;
      }
    }
    return 0;
  });
}

int32_t CKAVODataObserver::PullData(int32_t src, int16_t* destination, int32_t count) {
  return onSource(src, -1, [&](Source& s) { return s.ring.Read(destination, count); });
}

void CKAVODataObserver::fillFromAppLocked(Source& s, int32_t src) {
  std::fill(bufA_.begin(), bufA_.end(), 0);
  std::fill(bufB_.begin(), bufB_.end(), 0);
  if (s.callbacks.empty()) return;
  const char* name = KavoDataSrcName(src);
  int counted = 0;
  for (auto& e : s.callbacks) {
    int32_t len = s.frameBytes;
    audio_param fmt = s.format;
    callback_context ctx{e.userData, 0, 0};
    if (e.callback(src, bufA_.data(), &len, &fmt, &ctx) != 0 || len == 0) continue;
    // A length beyond the work buffer cannot be a frame of any accepted
    // format; it is refused like any other mismatch.
    if (len != kdo::FrameBytesOf(fmt) || len > kMaxFrameBytes || len < 0) {
      KAVOLogPrint(1, __FILE__, __LINE__,
                   "[Info][DataObserver] The buf Len Is Not match,fcb = %p,src = %s,bufLen = %d,ap:(%d,%d)\n",
                   reinterpret_cast<void*>(e.callback), name, len, fmt.sample_rate, fmt.channels);
      return;
    }
    const int32_t out = kdo::ConvertFrame(*e.converter, fmt, bufA_.data(), len, s.format, bufC_.data(),
                                          static_cast<int32_t>(bufC_.size()));
    if (out != s.frameBytes) {
      KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObserver] The Resample Len Is Not match\n");
      continue;
    }
    if (e.volume != 1.0f) kdo::ScaleSamples(bufC_.data(), s.frameBytes, e.volume);
    kdo::MixSamples(bufB_.data(), bufC_.data(), s.frameBytes);
    ++counted;
  }
  if (counted == 0) return;
  if (s.ring.IsFull()) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObserver] XXXX src = %s ringbuf is full\n", name);
  }
  s.ring.Write(reinterpret_cast<const int16_t*>(bufB_.data()), s.frameBytes / 2);
}

void CKAVODataObserver::deliverToApp(Source& s, int32_t src) {
  const int32_t samples = s.frameBytes / 2;
  if (s.ring.Read(reinterpret_cast<int16_t*>(bufA_.data()), samples) < samples) return;
  for (auto& e : s.callbacks) {
    std::memcpy(bufD_.data(), bufA_.data(), static_cast<size_t>(s.frameBytes));
    if (e.volume != 1.0f) kdo::ScaleSamples(bufD_.data(), s.frameBytes, e.volume);
    int32_t len = s.frameBytes;
    audio_param fmt = s.format;
    callback_context ctx{e.userData, 0, 0};
    if (e.callback(src, bufD_.data(), &len, &fmt, &ctx) != 0) {
      KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObserver] Notify Buf Something Wrong,fcb = %p,src = %s\n",
                   reinterpret_cast<void*>(e.callback), KavoDataSrcName(src));
    }
  }
}

int32_t CKAVODataObserver::ServePullSource(int32_t src) {
  return onSource(src, -1, [&](Source& s) {
    if (s.enabled.load() == 0) return -1;
    for (int i = 0; i < 3 && !s.ring.IsFull(); ++i) fillFromAppLocked(s, src);
    return 0;
  });
}

int32_t CKAVODataObserver::ServePushSource(int32_t src) {
  return onSource(src, -1, [&](Source& s) {
    if (s.enabled.load() == 0) return -1;
    deliverToApp(s, src);
    if (s.ring.Available() > 2 * (s.frameBytes / 2)) deliverToApp(s, src);
    return 0;
  });
}

void CKAVODataObserver::Tick() {
  ServePushSource(eSrcMic);
  ServePullSource(eSrcMixToSend);
  ServePushSource(eSrcSend);
  ServePullSource(eSrcMixToPlay);
  ServePushSource(eSrcPlay);
}

bool CKAVODataObserver::IsMixToSendActive() {
  return onSource(eSrcMixToSend, 0, [](Source& s) {
           return s.enabled.load() != 0 && !s.callbacks.empty() ? 1 : 0;
         }) != 0;
}

bool CKAVODataObserver::IsNetStreamWanted() {
  if (!IsRunning()) return false;
  return onSource(eSrcNetStream, 0, [](Source& s) {
           return s.enabled.load() != 0 && !s.callbacks.empty() ? 1 : 0;
         }) != 0;
}

void CKAVODataObserver::WakeForMixToSend() {
  if (!IsRunning() || quit_.load()) return;
  const bool due =
      onSource(eSrcMixToSend, 0, [](Source& s) { return s.enabled.load() != 0 && !s.ring.IsEmpty() ? 1 : 0; }) != 0;
  if (due && idle_.load()) semaphore_.Signal();
}

void CKAVODataObserver::ResetNetStreamConverters() { ReleaseNetStreamResampleSlots(); }

void CKAVODataObserver::ConnectVoiceSignal(VoiceSignal& signal) {
  signal.connect(this, &CKAVODataObserver::VoiceDispose);
}

CUinList* CKAVODataObserver::GetUinList(int32_t src) {
  return kdo::ValidSrc(src) && !closing_.load() ? &sources_[src]->uins : nullptr;
}

uint8_t CKAVODataObserver::UserFilter(int32_t src) {
  return static_cast<uint8_t>(onSource(src, 0, [](Source& s) { return static_cast<int32_t>(s.userFilter); }));
}

void CKAVODataObserver::LockSrc(int32_t src) {
  if (kdo::ValidSrc(src) && !closing_.load()) sources_[src]->lock.Lock();
}

void CKAVODataObserver::UnlockSrc(int32_t src) {
  if (kdo::ValidSrc(src) && !closing_.load()) sources_[src]->lock.Unlock();
}

int32_t CKAVODataObserver::BufferedSamples(int32_t src) {
  return onSource(src, -1, [](Source& s) { return s.ring.Available(); });
}

int64_t CKAVODataObserver::TicksRun() const {
  std::lock_guard<std::mutex> lock(tickMutex_);
  return ticksRun_;
}

bool CKAVODataObserver::WaitForTicks(int64_t count, uint32_t realMs) {
  std::unique_lock<std::mutex> lock(tickMutex_);
  return tickCond_.wait_for(lock, std::chrono::milliseconds(realMs), [&] { return ticksRun_ >= count; });
}

// ---- Start, stop and the thread ----

int32_t CKAVODataObserver::Start() {
  CSysAutoLock lock(lock_);
  if (IsRunning()) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObserver] DataObserver is already working\n");
    return 0;
  }
  running_.store(true);
  {
    std::lock_guard<std::mutex> ticks(tickMutex_);
    ticksRun_ = 0;
  }
  semaphore_.Reset();
  if (Create() != 0) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObserver] Create DataObserver Thread Fail\n");
    running_.store(false);
    return -1;
  }
  TimeCriticalPriority();
  KAVOLogPrint(1, __FILE__, __LINE__,
               "[Info][DataObserver] Create DataObserver Thread Success and Dataobserver start working\n");
  for (int32_t i = 0; i < kKavoDataSrcCount; ++i) {
    onSource(i, 0, [&](Source& s) {
      KAVOLogPrint(1, __FILE__, __LINE__,
                   "[Info][DataObserver]src = %s,ringbuf format audioparam sr= %d,ch = %d,bits = %d\n",
                   KavoDataSrcName(i), s.format.sample_rate, s.format.channels, s.format.bits);
      KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObserver]src = %s,ringbuf capacity= %d,buffered Size = %d\n",
                   KavoDataSrcName(i), s.ring.Capacity() * 2, s.ring.Available() * 2);
      return 0;
    });
  }
  return 0;
}

int32_t CKAVODataObserver::Stop() {
  CSysAutoLock lock(lock_);
  if (!IsRunning()) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[Info][DataObserver] DataObserver already exit\n");
    return 0;
  }
  running_.store(false);
  // The thread notices within one wait; the signal ends the wait at once,
  // which a manual clock that does not move would otherwise never do.
  semaphore_.Signal();
  Join();
  for (int32_t i = 0; i < kKavoDataSrcCount; ++i) {
    onSource(i, 0, [](Source& s) {
      s.ring.Clear();
      return 0;
    });
  }
  ResetNetStreamConverters();
  return 0;
}

int32_t CKAVODataObserver::Run() {
  const int64_t start = kdo::NowMs();
  int64_t run = 0;
  while (IsRunning() && !quit_.load()) {
    const int64_t roundStart = kdo::NowMs();
    const int64_t due = (roundStart - start) / kdo::kTickMs + 1;
    int64_t tickMs = 0;
    if (run < due) {
      const int64_t tickStart = kdo::NowMs();
      Tick();
      tickMs = kdo::NowMs() - tickStart;
      ++run;
      {
        std::lock_guard<std::mutex> ticks(tickMutex_);
        ticksRun_ = run;
      }
      tickCond_.notify_all();
      idle_.store(false);
    } else {
      idle_.store(true);
      semaphore_.Wait(kdo::kIdleWaitMs);
    }
    const int64_t roundMs = kdo::NowMs() - roundStart;
    if (roundMs > kdo::kTickMs && !idle_.load()) {
      KAVOLogPrint(1, __FILE__, __LINE__,
                   "[Info][DataObserver] avg_time per tick:%f ms delta_count:%ld cbt:%ldms allt:%ldms "
                   "need_count:%ld run_count:%ld ",
                   static_cast<double>(kdo::NowMs() - start) / static_cast<double>(run),
                   static_cast<long>(due - run), static_cast<long>(tickMs), static_cast<long>(roundMs),
                   static_cast<long>(due), static_cast<long>(run));
    }
  }
  return 0;
}
