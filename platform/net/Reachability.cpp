/*
 * Turns the machine's interface addresses into one network status and tells observers when it
 * changes. A detached thread wakes on a netlink event or a timeout, takes a new reading and stores
 * it in atomics that other threads may read without a lock. Setters store their value on the
 * calling thread, and each of these paths leaves the telling to a task on the main loop. That task
 * compares the status in force with the one last told, so posting it too often does no harm. A
 * forced status hides the measured one without stopping the measuring.
 */
#include "platform/net/Reachability.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/MainLoop.h"

namespace plat::net {

namespace {

// Re-read the interfaces at least this often, also without netlink events.
constexpr int kRereadMillis = 2000;

bool isCellularName(const std::string& name) {
  for (const char* prefix : {"wwan", "wwp", "rmnet", "ppp", "ccmni"}) {
    // Searching backwards from position 0 can match only at the start: "wwan0" counts, "xwwan0"
    // does not.
    if (name.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// Link-local addresses (169.254/16, fe80::/10) reach no network; nor does
// an IPv6 loopback address on another interface, nor what cannot be read.
bool isLinkLocal(const std::string& address) {
  in_addr a4{};
  if (inet_pton(AF_INET, address.c_str(), &a4) == 1) return (ntohl(a4.s_addr) & 0xFFFF0000u) == 0xA9FE0000u;
  in6_addr a6{};
  if (inet_pton(AF_INET6, address.c_str(), &a6) == 1) return IN6_IS_ADDR_LINKLOCAL(&a6) || IN6_IS_ADDR_LOOPBACK(&a6);
  return true;
}

// The loopback's own addresses: 127/8 and ::1.
bool isLoopbackAddress(const std::string& address) {
  in_addr a4{};
  if (inet_pton(AF_INET, address.c_str(), &a4) == 1) return (ntohl(a4.s_addr) >> 24) == 127;
  in6_addr a6{};
  return inet_pton(AF_INET6, address.c_str(), &a6) == 1 && IN6_IS_ADDR_LOOPBACK(&a6);
}

}  // namespace

Reachability::Reading Reachability::readingOf(const std::vector<InterfaceAddress>& interfaces,
                                              bool serversOnLoopback) {
  bool wifi = false;
  bool cellular = false;
  bool loopback = false;
  for (const InterfaceAddress& i : interfaces) {
    if (!i.up || !i.running || i.address.empty()) continue;
    if (i.loopback) {
      loopback = loopback || isLoopbackAddress(i.address);
      continue;
    }
    if (isLinkLocal(i.address)) continue;
    if (isCellularName(i.name)) {
      cellular = true;
    } else {
      wifi = true;
    }
  }
  // As the phone does, Wi-Fi is used when both are there.
  if (wifi) return {NetworkStatus::ReachableViaWiFi, false};
  if (cellular) return {NetworkStatus::ReachableViaWWAN, false};
  if (loopback && serversOnLoopback) return {NetworkStatus::ReachableViaWiFi, true};
  return {};
}

std::vector<InterfaceAddress> Reachability::machineInterfaces() {
  std::vector<InterfaceAddress> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    // The system also lists interfaces without an address, with a null pointer here.
    if (!i->ifa_addr || !i->ifa_name) continue;
    const int family = i->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    char text[INET6_ADDRSTRLEN] = {};
    // The address bytes sit at a different offset in each family's structure, so the cast must
    // follow the family.
    const void* bytes = family == AF_INET
                            ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr)
                            : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(i->ifa_addr)->sin6_addr);
    if (!inet_ntop(family, bytes, text, sizeof text)) continue;
    InterfaceAddress a;
    a.name = i->ifa_name;
    a.up = (i->ifa_flags & IFF_UP) != 0;
    a.running = (i->ifa_flags & IFF_RUNNING) != 0;
    a.loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
    a.address = text;
    out.push_back(std::move(a));
  }
  freeifaddrs(list);
  return out;
}

NetworkStatus Reachability::statusFromInterfaces() const {
  InterfaceSource source;
  {
    std::lock_guard<std::mutex> lock(sourceMutex_);
    // Copied so that the source runs without the lock; it may take long or set another source
    // itself.
    source = source_;
  }
  return readingOf(source ? source() : machineInterfaces(), serversOnLoopback_.load()).status;
}

void Reachability::setInterfaceSourceForTesting(InterfaceSource source) {
  {
    std::lock_guard<std::mutex> lock(sourceMutex_);
    source_ = std::move(source);
  }
  measure();
  postToMain([this] { tellIfChanged(); });
}

bool Reachability::measure() {
  InterfaceSource source;
  {
    std::lock_guard<std::mutex> lock(sourceMutex_);
    source = source_;
  }
  const Reading now = readingOf(source ? source() : machineInterfaces(), serversOnLoopback_.load());
  measuredLoopbackOnly_.store(now.loopbackOnly);
  // The exchange gives back the previous status, so the comparison and the store are one step even
  // when several threads measure. A move between loopback-only and ordinary Wi-Fi changes the
  // flags but not the status, and gives false.
  return measured_.exchange(static_cast<int>(now.status)) != static_cast<int>(now.status);
}

void Reachability::setServersOnLoopback(bool on) {
  serversOnLoopback_.store(on);
  measure();
  postToMain([this] { tellIfChanged(); });
}

Reachability& Reachability::sharedInstance() {
  // Never destroyed: its watching thread runs for the whole process.
  static Reachability* reachability = new Reachability();
  return *reachability;
}

Reachability::Reachability() {
  measure();
  // The first reading counts as already told, so observers hear only of later changes. This has to
  // come before the thread starts.
  told_.store(measured_.load());
  std::thread([this] { watch(); }).detach();
}

NetworkStatus Reachability::currentReachabilityStatus() const {
  const int forced = forced_.load();
  return static_cast<NetworkStatus>(forced >= 0 ? forced : measured_.load());
}

std::optional<uint32_t> Reachability::currentFlags() const {
  if (flagsUnreadable_.load()) return std::nullopt;
  switch (currentReachabilityStatus()) {
    case NetworkStatus::ReachableViaWiFi:
      // Through the loopback only: a local address, reached directly.
      if (forced_.load() < 0 && measuredLoopbackOnly_.load()) {
        return ReachabilityFlag::kReachable | ReachabilityFlag::kIsLocalAddress | ReachabilityFlag::kIsDirect;
      }
      return ReachabilityFlag::kReachable;
    case NetworkStatus::ReachableViaWWAN:
      return ReachabilityFlag::kReachable | ReachabilityFlag::kIsWWAN;
    case NetworkStatus::NotReachable:
      break;
  }
  // Zero means "read, and not reachable"; the empty answer above means the flags could not be
  // read.
  return 0u;
}

void Reachability::setFlagsUnreadableForTesting(bool unreadable) { flagsUnreadable_.store(unreadable); }

void Reachability::watch() {
  pthread_setname_np(pthread_self(), "plat.reach");
  int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (fd >= 0) {
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      // From here on -1 selects the timed re-read in the loop below.
      fd = -1;
    }
  }
  char buffer[8192];
  for (;;) {
    if (fd >= 0) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, kRereadMillis) > 0 && (p.revents & POLLIN)) {
        // The message only says that something changed; the interfaces say what.
        if (recv(fd, buffer, sizeof buffer, 0) < 0) {
          ::close(fd);
          fd = -1;
        }
      }
    } else {
      // With no descriptors to watch, poll is just a sleep.
      pollfd none{-1, 0, 0};
      poll(&none, 0, kRereadMillis);
    }
    if (measure()) postToMain([this] { tellIfChanged(); });
  }
}

void Reachability::tellIfChanged() {
  const int status = static_cast<int>(currentReachabilityStatus());
  // Changes that cancel out before this turn are not told: Wi-Fi, then none, then Wi-Fi again
  // finds the same value here and stops.
  if (told_.exchange(status) == status) return;
  std::vector<ReachabilityObserverId> ids;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the ids are taken, in the map's ascending order. An observer added during the round is
    // not among them and first hears of the next change.
    for (const auto& entry : observers_) ids.push_back(entry.first);
  }
  for (ReachabilityObserverId id : ids) {
    std::function<void(NetworkStatus)> observer;
    {
      // An observer removed by an earlier one in this round is not called.
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = observers_.find(id);
      if (it == observers_.end()) continue;
      // The copy keeps the function alive while it runs, even if it removes itself, and the call
      // is made without the mutex so that it may add or remove observers.
      observer = it->second;
    }
    observer(static_cast<NetworkStatus>(status));
  }
}

ReachabilityObserverId Reachability::addObserver(std::function<void(NetworkStatus)> observer) {
  // Ids start at 1, so 0 can stand for "not added".
  if (!observer) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  const ReachabilityObserverId id = nextObserver_++;
  observers_.emplace(id, std::move(observer));
  return id;
}

void Reachability::removeObserver(ReachabilityObserverId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  observers_.erase(id);
}

void Reachability::setStatusForTesting(NetworkStatus status) {
  forced_.store(static_cast<int>(status));
  postToMain([this] { tellIfChanged(); });
}

void Reachability::clearStatusForTesting() {
  // Measuring went on while the status was forced, so the latest reading takes over at once.
  forced_.store(-1);
  postToMain([this] { tellIfChanged(); });
}

}  // namespace plat::net
