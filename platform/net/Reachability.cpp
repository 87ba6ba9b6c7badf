#include "platform/net/Reachability.h"

#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "platform/MainLoop.h"

namespace plat::net {

namespace {

// Re-read the interfaces at least this often, also without netlink events.
constexpr int kRereadMillis = 2000;

bool isCellularName(const std::string& name) {
  for (const char* prefix : {"wwan", "wwp", "rmnet", "ppp", "ccmni"}) {
    if (name.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

bool isLinkLocal(const sockaddr* address) {
  if (address->sa_family == AF_INET) {
    const uint32_t a = ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
    return (a & 0xFFFF0000u) == 0xA9FE0000u;  // 169.254/16
  }
  if (address->sa_family == AF_INET6) {
    const auto* a6 = &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    return IN6_IS_ADDR_LINKLOCAL(a6) || IN6_IS_ADDR_LOOPBACK(a6);
  }
  return true;
}

}  // namespace

NetworkStatus Reachability::statusFromInterfaces() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkStatus::NotReachable;
  bool wifi = false;
  bool cellular = false;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || !i->ifa_name) continue;
    if ((i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_RUNNING) == 0) continue;
    if (i->ifa_flags & IFF_LOOPBACK) continue;
    if (i->ifa_addr->sa_family != AF_INET && i->ifa_addr->sa_family != AF_INET6) continue;
    if (isLinkLocal(i->ifa_addr)) continue;
    if (isCellularName(i->ifa_name)) {
      cellular = true;
    } else {
      wifi = true;
    }
  }
  freeifaddrs(list);
  // As the phone does, Wi-Fi is used when both are there.
  if (wifi) return NetworkStatus::ReachableViaWiFi;
  if (cellular) return NetworkStatus::ReachableViaWWAN;
  return NetworkStatus::NotReachable;
}

Reachability& Reachability::sharedInstance() {
  // Never destroyed: its watching thread runs for the whole process.
  static Reachability* reachability = new Reachability();
  return *reachability;
}

Reachability::Reachability() {
  const auto status = static_cast<int>(statusFromInterfaces());
  measured_.store(status);
  told_.store(status);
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
      return ReachabilityFlag::kReachable;
    case NetworkStatus::ReachableViaWWAN:
      return ReachabilityFlag::kReachable | ReachabilityFlag::kIsWWAN;
    case NetworkStatus::NotReachable:
      break;
  }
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
      pollfd none{-1, 0, 0};
      poll(&none, 0, kRereadMillis);
    }
    const NetworkStatus now = statusFromInterfaces();
    if (measured_.exchange(static_cast<int>(now)) != static_cast<int>(now)) {
      postToMain([this] { tellIfChanged(); });
    }
  }
}

void Reachability::tellIfChanged() {
  const int status = static_cast<int>(currentReachabilityStatus());
  if (told_.exchange(status) == status) return;
  std::vector<ReachabilityObserverId> ids;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& entry : observers_) ids.push_back(entry.first);
  }
  for (ReachabilityObserverId id : ids) {
    std::function<void(NetworkStatus)> observer;
    {
      // An observer removed by an earlier one in this round is not called.
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = observers_.find(id);
      if (it == observers_.end()) continue;
      observer = it->second;
    }
    observer(static_cast<NetworkStatus>(status));
  }
}

ReachabilityObserverId Reachability::addObserver(std::function<void(NetworkStatus)> observer) {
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
  forced_.store(-1);
  postToMain([this] { tellIfChanged(); });
}

}  // namespace plat::net
