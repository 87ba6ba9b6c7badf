/*
 * Wraps a libuv loop whose handles are opened on one thread and then served by loop_run on
 * another. Other threads get in through two async signals, each guarded by an open flag under
 * signal_mutex_. The stop signal closes every handle on the loop's own thread, after which
 * loop_run closes the loop and resets the record. loop_ptr_ is non-null only while the loop is
 * initialised, and the destructor relies on that.
 */
#include "imkit/bdh/utils/UVLoop.h"

#include <chrono>
#include <cstring>

#include "imkit/bdh/utils/BdhLog.h"
#include "platform/Clock.h"

namespace openbdh {

namespace {
constexpr const char* kUvLoopSource = "projects/imcore/third_party/bdh/utils/uvloop";
constexpr uint64_t kFixTimerFirstMs = 10;
constexpr uint64_t kFixTimerRepeatMs = 1000;
}  // namespace

UVLoop::UVLoop() {
  std::memset(&loop_, 0, sizeof loop_);
  std::memset(&stop_signal_, 0, sizeof stop_signal_);
  std::memset(&wake_up_, 0, sizeof wake_up_);
  std::memset(&fix_timer_, 0, sizeof fix_timer_);
  std::memset(&prepare_, 0, sizeof prepare_);
}

UVLoop::~UVLoop() {
  // loop_run leaves the pointer null through reset, so a finished loop is not closed twice. The
  // object must not be destroyed while loop_run is still running.
  if (loop_ptr_ == nullptr) return;
  // Set up but never run: close what was opened so that the loop's
  // descriptors are released.
  {
    std::lock_guard<std::mutex> guard(signal_mutex_);
    stop_open_ = false;
    wake_up_open_ = false;
  }
  uv_walk(loop_ptr_, closeHandle, nullptr);
  // uv_close only requests a close; this single pass, which does not block, completes it. Without
  // it uv_loop_close would answer UV_EBUSY and release nothing.
  uv_run(loop_ptr_, UV_RUN_NOWAIT);
  uv_loop_close(loop_ptr_);
  loop_ptr_ = nullptr;
}

uv_loop_t* UVLoop::loop() {
  if (loop_ptr_ != nullptr) return loop_ptr_;
  const int rc = uv_loop_init(&loop_);
  if (rc != 0) {
    BDH_LOGE(kUvLoopSource, __func__, "uv_loop_init error:%d\n", rc);
    return nullptr;
  }
  BDH_LOGE(kUvLoopSource, __func__, "call uv_loop_init succeed.\n");
  loop_ptr_ = &loop_;
  return loop_ptr_;
}

int UVLoop::openSignal(uv_async_t* signal, uv_async_cb callback, bool& open) {
  uv_loop_t* l = loop();
  if (l == nullptr) return UV_EINVAL;
  // The static callback gets only the handle, and onStopSignal finds its UVLoop through this
  // pointer.
  signal->data = this;
  const int rc = uv_async_init(l, signal, callback);
  if (rc != 0) return rc;
  // The flag is raised only after uv_async_init has succeeded, so sendSignal cannot reach an
  // uninitialised handle.
  std::lock_guard<std::mutex> guard(signal_mutex_);
  open = true;
  return 0;
}

int UVLoop::initUVNotify() {
  const int rc = openSignal(&wake_up_, onWakeUp, wake_up_open_);
  if (rc != 0) {
    BDH_LOGE(kUvLoopSource, __func__, "uv_async_init error:%d\n", rc);
    return rc;
  }
  BDH_LOGE(kUvLoopSource, __func__, "initUVNotify call uv_async_init succeed.\n");
  return 0;
}

int UVLoop::notifyUVChange() {
  const int rc = sendSignal(&wake_up_, wake_up_open_);
  if (rc != 0) BDH_LOGE(kUvLoopSource, __func__, "uv async send change event error:%d\n", rc);
  return rc;
}

int UVLoop::initUVStop() {
  const int rc = openSignal(&stop_signal_, onStopSignal, stop_open_);
  if (rc != 0) {
    BDH_LOGE(kUvLoopSource, __func__, "@initUVStop, uv_async_init error:%d\n", rc);
    return rc;
  }
  BDH_LOGE(kUvLoopSource, __func__, "initUVStop call uv_async_init succeed.\n");
  return 0;
}

int UVLoop::stopUVLoop() {
  const int rc = sendSignal(&stop_signal_, stop_open_);
  if (rc != 0) {
    BDH_LOGE(kUvLoopSource, __func__, "@stopUVLoop, uv async send change event error:%d\n", rc);
    return rc;
  }
  BDH_LOGE(kUvLoopSource, __func__, "UVLoop::stopUVLoop call 'uv_async_send' succeed.\n");
  return 0;
}

// The flag comes by reference so that it is read under the mutex; a copy would be taken before the
// lock and could be out of date.
int UVLoop::sendSignal(uv_async_t* signal, const bool& open) {
  std::lock_guard<std::mutex> guard(signal_mutex_);
  if (!open) return UV_EBADF;
  // Sent with the mutex still held, so onStopSignal cannot close the handle between the check and
  // the send.
  return uv_async_send(signal);
}

int UVLoop::initUVTimer() {
  uv_loop_t* l = loop();
  if (l == nullptr) return UV_EINVAL;
  int rc = uv_timer_init(l, &fix_timer_);
  if (rc != 0) {
    BDH_LOGE(kUvLoopSource, __func__, "initUVTimer error:%d[%s]\n", rc, uv_strerror(rc));
    return rc;
  }
  // Ticks come at about 10, 1010 and 2010 ms.
  rc = uv_timer_start(&fix_timer_, onFixTimer, kFixTimerFirstMs, kFixTimerRepeatMs);
  if (rc != 0) {
    BDH_LOGE(kUvLoopSource, __func__, "loop fix timer start error:%d[%s]\n", rc, uv_strerror(rc));
    return rc;
  }
  BDH_LOGE(kUvLoopSource, __func__, "initUVTimer call uv_timer_start succeed.\n");
  return 0;
}

// Independent of the loop's cached time, so it needs no updateTime first and works without a loop.
uint64_t UVLoop::now() const {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      plat::Clock::current().monotonicNow());
  return static_cast<uint64_t>(ms.count());
}

void UVLoop::updateTime() {
  uv_loop_t* l = loop();
  // libuv counts a new timer's delay from its cached time, which goes stale during a long
  // callback; refreshing it keeps such a timer from firing early.
  if (l != nullptr) uv_update_time(l);
}

void UVLoop::reset() {
  // Frees nothing, so the loop must have been closed before; the record's contents are unusable
  // until loop() initialises it again.
  std::memset(&loop_, 0xFF, sizeof loop_);
  if (loop_ptr_ == &loop_) loop_ptr_ = nullptr;
  BDH_LOGE(kUvLoopSource, __func__, "UVLoop::reset done, loop_ptr = %p.\n",
           static_cast<void*>(loop_ptr_));
}

void UVLoop::loop_run(void* uvLoop) {
  auto* self = static_cast<UVLoop*>(uvLoop);
  uv_loop_t* l = self->loop();
  if (l == nullptr) return;
  // Blocks while the loop has active handles and has not been stopped, so the handles must be set
  // up before this call.
  const int rc = uv_run(l, UV_RUN_DEFAULT);
  if (rc != 0) BDH_LOGE(kUvLoopSource, __func__, "uv_run error:%d[%s]\n", rc, uv_strerror(rc));
  BDH_LOGE(kUvLoopSource, __func__, "uv_run finished, return %d\n", rc);
  uv_loop_close(l);
  BDH_LOGE(kUvLoopSource, __func__, "call reset.\n");
  self->reset();
}

void UVLoop::onStopSignal(uv_async_t* handle) {
  auto* self = static_cast<UVLoop*>(handle->data);
  {
    // No send may reach a signal from here on: it is being closed.
    std::lock_guard<std::mutex> guard(self->signal_mutex_);
    // Later calls of notifyUVChange and stopUVLoop get UV_EBADF instead of touching a closing
    // handle.
    self->stop_open_ = false;
    self->wake_up_open_ = false;
  }
  uv_walk(handle->loop, closeHandle, nullptr);
  // uv_stop lets the current iteration end, and its closing phase comes after the polling that
  // delivers signals. The handles closed above are therefore finished before uv_run returns, as
  // uv_loop_close requires.
  uv_stop(handle->loop);
}

void UVLoop::onWakeUp(uv_async_t*) {
  // Nothing to do: the wake-up only makes the loop run one more iteration,
  // whose prepare work looks at the whole state.
}

void UVLoop::onFixTimer(uv_timer_t*) {
  // Nothing to do: the tick only makes an iteration run at least once a
  // second, for the prepare work's time-out and heartbeat checks.
}

void UVLoop::closeHandle(uv_handle_t* handle, void*) {
  // The walk also meets handles that are already closing, and libuv does not allow a second
  // uv_close on them.
  if (!uv_is_closing(handle)) uv_close(handle, nullptr);
}

}  // namespace openbdh
