// UVLoop: the event loop of the transfer engine's worker thread and the
// handles the whole engine shares: a wake-up signal, a stop signal, a fixed
// timer that makes an iteration run at least once a second, and the prepare
// handle on which the transaction worker hangs the engine's per-iteration
// work. The transfer manager owns one, sets it up on its own thread
// (`loop`, `initUVNotify`, `initUVStop`, `initUVTimer`, the transaction
// worker's start of the prepare handle) and then runs `loop_run` on the
// worker thread. From then on other threads reach the loop only through
// `notifyUVChange` and `stopUVLoop`; everything else runs on the worker.
//
// Set-up operations return 0 or a negative libuv error number.
#pragma once

#include <uv.h>

#include <cstdint>
#include <mutex>

namespace openbdh {

class UVLoop {
 public:
  UVLoop();
  // A loop that was set up but never run is closed here; after `loop_run`
  // there is nothing left to release.
  ~UVLoop();
  UVLoop(const UVLoop&) = delete;
  UVLoop& operator=(const UVLoop&) = delete;

  // The loop, initialised on the first call; null when that fails (the
  // next call tries again).
  uv_loop_t* loop();
  int initUVNotify();
  // Wakes the loop for one more iteration; any thread. Wake-ups sent
  // before the loop gets to them merge into one.
  int notifyUVChange();
  int initUVStop();
  // Closes every handle of the loop and stops it; any thread.
  int stopUVLoop();
  // First tick after 10 ms, then every 1000 ms.
  int initUVTimer();

  // Milliseconds of the process clock's monotonic time: every time stamp
  // of the engine comes from here.
  uint64_t now() const;
  void updateTime();
  uv_prepare_t* prepareHandle() { return &prepare_; }

  // Fills the loop record with 0xFF and drops the loop pointer.
  void reset();

  // The worker thread's body; `uvLoop` is the UVLoop. Returns once the
  // stop signal has stopped the loop, with the loop closed and reset.
  static void loop_run(void* uvLoop);

  // The loop record itself (tests look at what `reset` left).
  const uv_loop_t& loopRecord() const { return loop_; }

 private:
  static void onStopSignal(uv_async_t* handle);
  static void onWakeUp(uv_async_t* handle);
  static void onFixTimer(uv_timer_t* handle);
  static void closeHandle(uv_handle_t* handle, void* arg);
  // Initialises a signal on the loop and marks it open for sending.
  int openSignal(uv_async_t* signal, uv_async_cb callback, bool& open);
  // Sends on a signal only while it is open: a send to a signal that was
  // never set up, or that the stop has closed, would write to a loop that
  // is gone.
  int sendSignal(uv_async_t* signal, const bool& open);

  uv_loop_t loop_;
  uv_loop_t* loop_ptr_ = nullptr;
  uv_async_t stop_signal_;
  uv_async_t wake_up_;
  uv_timer_t fix_timer_;
  uv_prepare_t prepare_;

  std::mutex signal_mutex_;
  bool stop_open_ = false;
  bool wake_up_open_ = false;
};

}  // namespace openbdh
