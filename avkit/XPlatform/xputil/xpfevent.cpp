#include "avkit/XPlatform/xputil/xpfevent.h"

#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/XPlatform/xputil/xplog.h"
#include "avkit/XPlatform/xputil/xptexts.h"
#include "platform/Clock.h"

namespace xpfevent_detail {

constexpr const char* kModule = "fevent";

struct Watch {
  int64_t fd = -1;
  uint32_t events = 0;
  uint32_t persistent = 0;
  xpfe_event_cb cb = nullptr;
  xpfe_remove_cb removeCb = nullptr;
  void* user = nullptr;
  uint64_t deadlineMs = 0;  // monotonic; 0 = none
  uint64_t sequence = 0;
};

// What a pass found for one watch.
struct Fired {
  int64_t fd;
  uint32_t bits;
  uint64_t sequence;
};

std::atomic<uint64_t>& sequenceCounter() {
  static auto* counter = new std::atomic<uint64_t>(0);
  return *counter;
}

}  // namespace xpfevent_detail

struct xpfe_context {
  int readEnd = -1;
  int writeEnd = -1;
  xpfevent_detail::Watch watches[kXPFECapacity];
  int count = 0;
  int capacity = kXPFECapacity;
  plat::ClockCondition::MoveListenerToken clockListener = 0;
};

namespace xpfevent_detail {

int fail(int code, const char* text, int line) {
  if (text) xplog_print(XPLOG_ERROR, kModule, line, "%s", text);
  errno = code;
  return code;
}

// Index of the watch of `fd`, or -(insertion point) - 1.
int find(const xpfe_context* c, int64_t fd) {
  int low = 0;
  int high = c->count - 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const int64_t at = c->watches[mid].fd;
    if (at == fd) return mid;
    if (at < fd) low = mid + 1;
    else high = mid - 1;
  }
  return -low - 1;
}

void eraseAt(xpfe_context* c, int index) {
  for (int i = index; i + 1 < c->count; ++i) c->watches[i] = c->watches[i + 1];
  --c->count;
}

int add(xpfe_t c, int64_t fd, uint32_t events, uint32_t persistent, xpfe_event_cb cb, void* user,
        uint64_t deadlineMs, xpfe_remove_cb removeCb, const char* illegalText, int line) {
  // The sets are kXPFEMaxDescriptor bits wide: a larger descriptor would
  // write past them.
  if (!c || events == 0 || !cb || fd < 0 || fd >= kXPFEMaxDescriptor)
    return fail(EINVAL, illegalText, line);
  const int at = find(c, fd);
  if (at >= 0) return fail(EEXIST, "file aready existed!", line);
  if (c->count >= c->capacity) return fail(ENOMEM, xptext::kOutOfMemory, line);
  const int insert = -at - 1;
  for (int i = c->count; i > insert; --i) c->watches[i] = c->watches[i - 1];
  Watch& w = c->watches[insert];
  w.fd = fd;
  w.events = events;
  w.persistent = persistent & (XPFE_READ | XPFE_WRITE);
  w.cb = cb;
  w.removeCb = removeCb;
  w.user = user;
  w.deadlineMs = deadlineMs;
  w.sequence = ++sequenceCounter();
  ++c->count;
  return 0;
}

// Removes the watch at `index` and then tells its owner.
void removeAndNotify(xpfe_t c, int index) {
  const Watch w = c->watches[index];
  eraseAt(c, index);
  if (w.removeCb) w.removeCb(c, w.fd, w.user);
}

void drain(int fd) {
  char buf[256];
  while (read(fd, buf, sizeof buf) > 0) {
  }
}

bool passed(const Watch& w, uint64_t now) { return w.deadlineMs != 0 && w.deadlineMs <= now; }

}  // namespace xpfevent_detail

xpfe_t xpfe_create() {
  int fds[2];
  if (pipe(fds) != 0) {
    xplog_print(XPLOG_NOTICE, xpfevent_detail::kModule, __LINE__, "failed to create pipe!");
    return nullptr;
  }
  xpfe_t c = new (std::nothrow) xpfe_context();
  if (!c) {
    close(fds[0]);
    close(fds[1]);
    return nullptr;
  }
  c->readEnd = fds[0];
  c->writeEnd = fds[1];
  for (int fd : fds) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  c->clockListener = plat::ClockCondition::addMoveListener([c] { xpfe_wake(c); });
  return c;
}

void xpfe_destroy(xpfe_t c) {
  if (!c) return;
  // Returns only once no listener call is running.
  plat::ClockCondition::removeMoveListener(c->clockListener);
  if (c->readEnd >= 0) close(c->readEnd);
  if (c->writeEnd >= 0) close(c->writeEnd);
  delete c;
}

int xpfe_add(xpfe_t c, int64_t fd, uint32_t events, uint32_t persistent, xpfe_event_cb cb,
             void* user, xpfe_remove_cb removeCb) {
  return xpfevent_detail::add(c, fd, events, persistent, cb, user, 0, removeCb,
                              "add illegal argument!", __LINE__);
}

int xpfe_addonce(xpfe_t c, int64_t fd, uint32_t events, xpfe_event_cb cb, void* user,
                 uint32_t timeoutMs, xpfe_remove_cb removeCb) {
  const uint64_t deadline = timeoutMs == 0 ? 0 : xp_gettickcount() + timeoutMs;
  return xpfevent_detail::add(c, fd, events, 0, cb, user, deadline, removeCb,
                              "addonce illegal argument!", __LINE__);
}

int xpfe_exists(xpfe_t c, int64_t fd) {
  return c && xpfevent_detail::find(c, fd) >= 0 ? 1 : 0;
}

int xpfe_addevents(xpfe_t c, int64_t fd, uint32_t bits) {
  namespace d = xpfevent_detail;
  const int at = c ? d::find(c, fd) : -1;
  if (at < 0) return d::fail(EBADF, "file not found!", __LINE__);
  c->watches[at].events |= bits;
  return 0;
}

int xpfe_remove(xpfe_t c, int64_t fd, uint32_t bits) {
  namespace d = xpfevent_detail;
  const int at = c ? d::find(c, fd) : -1;
  if (at < 0) return d::fail(EBADF, nullptr, __LINE__);
  c->watches[at].events &= ~bits;
  if (c->watches[at].events == 0) d::removeAndNotify(c, at);
  return 0;
}

int xpfe_wake(xpfe_t c) {
  namespace d = xpfevent_detail;
  if (!c) return d::fail(EINVAL, xptext::kIllegalArgument, __LINE__);
  if (c->writeEnd < 0) return d::fail(EINVAL, "illegal context!", __LINE__);
  // A full pipe refuses the byte, which is harmless: it is readable already.
  const ssize_t written = write(c->writeEnd, "X", 1);
  (void)written;
  return 0;
}

int xpfe_wait(xpfe_t c, uint32_t timeoutMs) {
  namespace d = xpfevent_detail;
  if (!c) return d::fail(EINVAL, xptext::kIllegalArgument, __LINE__);
  const uint64_t now = xp_gettickcount();
  uint64_t waitMs = timeoutMs;

  fd_set readSet;
  fd_set writeSet;
  fd_set errorSet;
  FD_ZERO(&readSet);
  FD_ZERO(&writeSet);
  FD_ZERO(&errorSet);
  int highest = -1;
  bool anyWrite = false;
  uint64_t earliest = 0;
  for (int i = 0; i < c->count; ++i) {
    const d::Watch& w = c->watches[i];
    const int fd = static_cast<int>(w.fd);
    if (w.deadlineMs != 0 && (earliest == 0 || w.deadlineMs < earliest)) earliest = w.deadlineMs;
    if (w.events & XPFE_READ) {
      FD_SET(fd, &readSet);
      highest = fd;
    }
    if (w.events & XPFE_WRITE) {
      FD_SET(fd, &writeSet);
      highest = fd;
      anyWrite = true;
    }
    FD_SET(fd, &errorSet);
  }
  FD_SET(c->readEnd, &readSet);
  if (c->readEnd > highest) highest = c->readEnd;

  d::Fired fired[kXPFECapacity];
  int firedCount = 0;
  auto record = [&](const d::Watch& w, uint32_t bits) {
    fired[firedCount++] = d::Fired{w.fd, bits, w.sequence};
  };
  auto recordTimeouts = [&] {
    for (int i = 0; i < c->count; ++i)
      if (d::passed(c->watches[i], now)) record(c->watches[i], XPFE_TIMEOUT);
  };

  bool skipSelect = false;
  if (earliest != 0) {
    if (earliest <= now) skipSelect = true;
    else if (earliest - now < waitMs) waitMs = earliest - now;
  }

  if (skipSelect) {
    recordTimeouts();
  } else {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(waitMs / 1000);
    tv.tv_usec = static_cast<suseconds_t>((waitMs % 1000) * 1000);
    // Manual time moves only when a test moves it, and every move wakes the
    // context: a wait in manual time lasts until then.
    const bool untilWoken = waitMs != 0 && plat::Clock::current().isManual();
    const int n = select(highest + 1, &readSet, anyWrite ? &writeSet : nullptr, &errorSet,
                         untilWoken ? nullptr : &tv);
    if (n < 0 && (errno == EBADF || errno == ERANGE)) {
      for (int i = 0; i < c->count; ++i) {
        const d::Watch& w = c->watches[i];
        if (c->count < 2) {
          record(w, XPFE_ERROR);
          continue;
        }
        fd_set probe;
        FD_ZERO(&probe);
        FD_SET(static_cast<int>(w.fd), &probe);
        timeval tiny{0, 1};
        if (select(static_cast<int>(w.fd) + 1, &probe, nullptr, nullptr, &tiny) < 0)
          record(w, XPFE_ERROR);
        else if (d::passed(w, now))
          record(w, XPFE_TIMEOUT);
      }
    } else if (n < 0) {
      xp_sleep(10);
      return 0;
    } else if (n == 0) {
      recordTimeouts();
    } else {
      if (FD_ISSET(c->readEnd, &readSet)) {
        d::drain(c->readEnd);
        if (n == 1) return 0;
      }
      for (int i = 0; i < c->count; ++i) {
        const d::Watch& w = c->watches[i];
        const int fd = static_cast<int>(w.fd);
        uint32_t bits = 0;
        if ((w.events & XPFE_READ) && FD_ISSET(fd, &readSet)) bits |= XPFE_READ;
        if ((w.events & XPFE_WRITE) && anyWrite && FD_ISSET(fd, &writeSet)) bits |= XPFE_WRITE;
        if (FD_ISSET(fd, &errorSet)) bits |= XPFE_ERROR;
        if (!(bits & (XPFE_READ | XPFE_WRITE)) && d::passed(w, now)) bits |= XPFE_TIMEOUT;
        if (bits) record(w, bits);
      }
    }
  }

  for (int i = 0; i < firedCount; ++i) {
    const int at = d::find(c, fired[i].fd);
    if (at < 0 || c->watches[at].sequence != fired[i].sequence) continue;
    d::Watch& w = c->watches[at];
    const uint32_t bits = fired[i].bits & (w.events | XPFE_TIMEOUT | XPFE_ERROR);
    // An earlier callback of this pass disarmed what fired.
    if (bits == 0) continue;
    if (bits & (XPFE_TIMEOUT | XPFE_ERROR)) w.events = 0;
    else w.events &= ~(bits & (XPFE_READ | XPFE_WRITE) & ~w.persistent);
    const uint64_t sequence = w.sequence;
    w.cb(c, w.fd, bits, w.user);
    const int still = d::find(c, fired[i].fd);
    if (still >= 0 && c->watches[still].sequence == sequence && c->watches[still].events == 0)
      d::removeAndNotify(c, still);
  }
  return firedCount;
}
