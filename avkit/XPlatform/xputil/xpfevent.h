// The descriptor event loop of the AV kit: a select() watcher of socket
// descriptors with a self-pipe for wake-ups (log module "fevent").
//
// A context belongs to the thread that waits on it; other threads may only
// wake it (xpfe_wake). Each watch names the events it waits for (bits below)
// and which readable/writable bits stay armed after they fire; a time-out or
// an error always ends a watch. Deadlines and the pass's time-outs are read
// on the monotonic time of plat::Clock::current(); every context listens for
// moves of a manual clock and wakes itself, so a waiting pass sees a deadline
// pass in manual time. Under a manual clock a pass that may wait (a
// time-out above 0) waits until it is woken, since only a move of the clock
// can bring a deadline. Results are 0 or an errno value, also stored in
// errno.
#pragma once

#include <cstdint>

inline constexpr uint32_t XPFE_TIMEOUT = 1;
inline constexpr uint32_t XPFE_READ = 2;
inline constexpr uint32_t XPFE_WRITE = 4;
inline constexpr uint32_t XPFE_ERROR = 8;
// xpfe_remove with these bits removes the watch outright.
inline constexpr uint32_t XPFE_ALL = 255;
// Watches per context (with the pipe, 64 descriptors per select).
inline constexpr int kXPFECapacity = 63;
// Descriptors at or above this cannot be watched (the sets' width).
inline constexpr int64_t kXPFEMaxDescriptor = 1024;

struct xpfe_context;
using xpfe_t = xpfe_context*;
using xpfe_event_cb = void (*)(xpfe_t context, int64_t fd, uint32_t fired, void* user);
using xpfe_remove_cb = void (*)(xpfe_t context, int64_t fd, void* user);

// Null when the pipe cannot be made.
xpfe_t xpfe_create();
void xpfe_destroy(xpfe_t context);
int xpfe_add(xpfe_t context, int64_t fd, uint32_t events, uint32_t persistent, xpfe_event_cb cb,
             void* user, xpfe_remove_cb removeCb);
// A watch with no persistent bits whose deadline is now plus `timeoutMs`
// (none for 0).
int xpfe_addonce(xpfe_t context, int64_t fd, uint32_t events, xpfe_event_cb cb, void* user,
                 uint32_t timeoutMs, xpfe_remove_cb removeCb);
int xpfe_exists(xpfe_t context, int64_t fd);
int xpfe_addevents(xpfe_t context, int64_t fd, uint32_t bits);
int xpfe_remove(xpfe_t context, int64_t fd, uint32_t bits);
// The one operation for other threads.
int xpfe_wake(xpfe_t context);
// One pass; the number of watches whose callbacks were due.
int xpfe_wait(xpfe_t context, uint32_t timeoutMs);
