// CKAVODataObserver: the audio engine's data observer, through which the
// application sees and changes the audio flowing through the engine. At
// eight taps (sources) of the graph it hands the application 20 ms frames
// of 16-bit PCM in a format of the application's choice, takes frames from
// it to mix in, and lets it rewrite a frame in place. The application
// registers plain function callbacks per source; the observer converts
// between each source's format and each callback's, applies a volume per
// callback, and keeps the audio threads apart from the application's code
// with one sample ring per source and a thread of its own that ticks every
// 20 ms of plat::Clock (missed ticks run back to back).
//
// One per process (CreateInstance / DestroyInstance / GetInstance, under
// the global engine lock). Every operation takes the source's recursive
// lock; application callbacks run with it held (on the observer thread for
// sources 0 to 4, the caller's thread for 5 and 6).
//
// The destructor tears down in a fixed order: its log line, the shared
// work buffers, the sources from the last to the first (ring, callbacks
// with their converters, id list, lock), the signal connections both ways,
// and last the thread. Calls that arrive once the tear-down has begun are
// turned away and those under way are waited for. A tear-down probe
// (tests) sees each step as it is done.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "avkit/comp/libKAVO/CUinList.h"
#include "avkit/comp/libKAVO/KAVORingBuffer.h"
#include "avkit/comp/libKAVO/sigslot.h"
#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libOSCpp/CSysSemaphore.h"
#include "avkit/comp/libOSCpp/CSysThread.h"

class CPCMFormatConvert;

// The taps, by index.
enum KavoDataSrc : int32_t {
  eSrcMic = 0,
  eSrcMixToSend = 1,
  eSrcSend = 2,
  eSrcMixToPlay = 3,
  eSrcPlay = 4,
  eSrcNetStream = 5,
  eSrcVoiceDispose = 6,
  eSrcLoopback = 7,
};
inline constexpr int32_t kKavoDataSrcCount = 8;

// The log name of a source ("eSrcMic" ...), "Unknown" outside 0..7.
const char* KavoDataSrcName(int32_t src);

// The application's side of the observer.
class CKAVODataInterface {
 public:
  struct audio_param {
    int32_t sample_rate;
    int32_t channels;
    int32_t bits;
  };
  // What a callback's last argument points to: its user data, then the
  // 64-bit user number (the remote user for eSrcNetStream, else 0).
  struct callback_context {
    void* user_data;
    uint32_t uin_high;
    uint32_t uin_low;
  };
  // 0 on success. `length` and `format` are in and out.
  using DataCallback = int32_t (*)(int32_t src, uint8_t* data, int32_t* length,
                                   audio_param* format, void* context);

  virtual ~CKAVODataInterface() = default;
  virtual int32_t RegisterCallback(int32_t src, DataCallback callback, void* userData) = 0;
  virtual int32_t UnregisterCallback(int32_t src, DataCallback callback) = 0;
  virtual int32_t UnregisterAllCallbacks(int32_t src) = 0;
  virtual int32_t SetDataSrc(int32_t src, int32_t on) = 0;
  virtual int32_t IsDataSrcEnabled(int32_t src) = 0;
  virtual int32_t AddUin(int32_t src, uint32_t highId, uint32_t lowId) = 0;
  virtual int32_t RemoveUin(int32_t src, uint32_t highId, uint32_t lowId) = 0;
  virtual int32_t ClearUin(int32_t src) = 0;
  virtual int32_t SetAudioParam(int32_t src, const audio_param* format) = 0;
  virtual int32_t GetAudioParam(int32_t src, audio_param* format) = 0;
  virtual int32_t SetCallbackVolume(int32_t src, DataCallback callback, float volume) = 0;
  virtual int32_t GetCallbackVolume(int32_t src, DataCallback callback, float* volume) = 0;
};

class CKAVODataObserver : public CSysThread,
                          public CKAVODataInterface,
                          public sigslot::has_slots<sigslot::multi_threaded_local> {
 public:
  // A ring holds 11520 samples (six frames of the default format).
  static constexpr int32_t kRingSamples = 11520;
  static constexpr int32_t kMaxFrameBytes = 3840;

  // The voice signal of a graph node: source, frame, length, format.
  using VoiceSignal =
      sigslot::signal<sigslot::multi_threaded_local, int32_t, uint8_t*, int32_t, const audio_param*>;
  using MixToSendSignal = sigslot::signal<sigslot::multi_threaded_local>;

  enum class TearDownStep { kLogged, kBuffersFreed, kSourceFreed, kSignalsDisconnected, kThreadJoined };
  // `src` is the source's index for kSourceFreed, else -1.
  using TearDownProbe = std::function<void(TearDownStep step, int src)>;

  // The process's observer: made by the first engine, deleted with the
  // last (both under the global engine lock).
  static CKAVODataObserver* CreateInstance();
  static void DestroyInstance();
  // Null when none; take the global engine lock around its use.
  static CKAVODataObserver* GetInstance();
  // The engines' share of the process's observer, counted under the global
  // engine lock and logged with the count: the first engine makes it (and
  // clears the owners of the six network-stream converter slots), the last
  // one destroys it.
  static CKAVODataObserver* AddEngineInstance();
  static void RemoveEngineInstance();
  static uint32_t EngineInstanceCount();

  // Every source's ring holds `ringSamples` samples.
  explicit CKAVODataObserver(int32_t ringSamples = kRingSamples);
  ~CKAVODataObserver() override;

  // ---- Application side ----
  int32_t RegisterCallback(int32_t src, DataCallback callback, void* userData) override;
  int32_t UnregisterCallback(int32_t src, DataCallback callback) override;
  int32_t UnregisterAllCallbacks(int32_t src) override;
  int32_t SetDataSrc(int32_t src, int32_t on) override;
  int32_t IsDataSrcEnabled(int32_t src) override;
  int32_t MuteDataSrc(int32_t src, int32_t on);
  int32_t IsDataSrcMuted(int32_t src);
  int32_t AddUin(int32_t src, uint32_t highId, uint32_t lowId) override;
  int32_t RemoveUin(int32_t src, uint32_t highId, uint32_t lowId) override;
  int32_t ClearUin(int32_t src) override;
  int32_t SetAudioParam(int32_t src, const audio_param* format) override;
  int32_t GetAudioParam(int32_t src, audio_param* format) override;
  int32_t SetCallbackVolume(int32_t src, DataCallback callback, float volume) override;
  int32_t GetCallbackVolume(int32_t src, DataCallback callback, float* volume) override;

  // ---- Engine side (nothing, or -1, while the observer is stopped) ----
  void PushData(int32_t src, const uint8_t* frame, int32_t length, const audio_param* format);
  int32_t PullData(int32_t src, uint8_t* destination, int32_t length, const audio_param* format);
  int32_t ReadLoopback(int16_t* destination, int32_t samples, const audio_param* format);
  // Slot of a graph node's voice signal (ConnectVoiceSignal).
  void VoiceDispose(int32_t src, uint8_t* frame, int32_t length, const audio_param* format);
  void FillFromApp(int32_t src);
  // The decoder's per-user delivery of `src` (eSrcNetStream): a frame of
  // the source's format from remote user `memberId`, passed to each
  // callback with the user number while the observer runs and the source
  // is on (a callback's error ends that delivery), and kept in the
  // source's ring for the sample read below. With the user filter set only
  // users in the list get through.
  void OnEngineData(int32_t src, uint64_t memberId, const int16_t* samples, int32_t count);
  // The samples kept in a source's ring (at most `count`); -1 for a bad
  // source or count.
  int32_t PullData(int32_t src, int16_t* destination, int32_t count);
  bool IsMixToSendActive();
  // Whether the decoder nodes' per-user delivery is wanted: the observer
  // runs, eSrcNetStream is on and has a callback. Asked before a frame is
  // converted for it, so that no one pays for a tap nobody listens to.
  bool IsNetStreamWanted();
  // Wakes the observer thread from its wait when it runs, mix-to-send is
  // on and its ring still holds samples.
  void WakeForMixToSend();
  void ResetNetStreamConverters();
  void ConnectVoiceSignal(VoiceSignal& signal);

  // Started by the graph's Start, stopped by its Stop.
  int32_t Start();
  int32_t Stop();
  bool IsRunning() const { return running_.load(std::memory_order_acquire); }

  // One 20 ms round: ServePushSource (0), ServePullSource (1),
  // ServePushSource (2), ServePullSource (3), ServePushSource (4).
  virtual void Tick();
  virtual int32_t ServePullSource(int32_t src);
  virtual int32_t ServePushSource(int32_t src);

  // Set when source 1 is switched off; the pre-processing node reads and
  // clears it.
  bool TakeMixToSendStopped() { return mixToSendStopped_.exchange(false); }
  bool IsMixToSendStopped() const { return mixToSendStopped_.load(); }
  // Emitted when source 1 is switched on or off.
  MixToSendSignal SignalMixToSendChanged;

  // The user list of source 5 and its filter byte, for the decoder's
  // per-user delivery; guard their use with LockSrc / UnlockSrc.
  CUinList* GetUinList(int32_t src);
  uint8_t UserFilter(int32_t src);
  void LockSrc(int32_t src);
  void UnlockSrc(int32_t src);

  // Ticks run since the last Start, and a bounded real-time wait for them
  // (tests).
  int64_t TicksRun() const;
  bool WaitForTicks(int64_t count, uint32_t realMs);
  // Samples waiting in a source's ring (tests); -1 for a bad source.
  int32_t BufferedSamples(int32_t src);

  void SetTearDownProbe(TearDownProbe probe) { probe_ = std::move(probe); }

 protected:
  int32_t Run() override;

 private:
  struct CallbackEntry;
  struct Source;

  // Runs `work` on the source under its lock; `fallback` for a bad source
  // or once the tear-down has begun.
  template <class Work>
  int32_t onSource(int32_t src, int32_t fallback, Work work);
  void deliverToApp(Source& s, int32_t src);
  void fillFromAppLocked(Source& s, int32_t src);
  void report(TearDownStep step, int src) {
    if (probe_) probe_(step, src);
  }

  std::unique_ptr<Source> sources_[kKavoDataSrcCount];
  // The observer thread's work buffers: A a frame read or handed out, B the
  // mix, C a conversion target, D a callback's copy.
  std::vector<uint8_t> bufA_, bufB_, bufC_, bufD_;
  CSysLock lock_;
  CSysSemaphore semaphore_;
  std::atomic<bool> running_{false};
  std::atomic<bool> idle_{false};
  std::atomic<bool> mixToSendStopped_{false};
  std::atomic<bool> closing_{false};
  std::atomic<bool> quit_{false};
  std::atomic<int> busy_{0};
  mutable std::mutex tickMutex_;
  std::condition_variable tickCond_;
  int64_t ticksRun_ = 0;
  TearDownProbe probe_;
};
