// Reachability: whether the network can be reached, and how, from the
// machine's interfaces: an interface that is up, running, not the loopback
// one and holds an address other than a link-local one makes the network
// reachable; a mobile-broadband interface counts as the cellular network,
// any other (wireless or wired) as Wi-Fi. Changes are watched (route
// netlink, with a periodic re-read) and told to observers on the main loop,
// as the phone's reachability service calls back on its run loop; the
// kits' own reachability monitors turn that into their notifications.
// Tests, and the host, can set the status. Process-wide; owned by the
// platform layer.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace plat::net {

enum class NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

using ReachabilityObserverId = uint64_t;

class Reachability {
 public:
  // Created, and watching, on first use.
  static Reachability& sharedInstance();

  NetworkStatus currentReachabilityStatus() const;
  bool isReachable() const { return currentReachabilityStatus() != NetworkStatus::NotReachable; }

  // `observer` hears every change of the status, on the main loop, in the
  // order observers were added.
  ReachabilityObserverId addObserver(std::function<void(NetworkStatus)> observer);
  void removeObserver(ReachabilityObserverId id);

  // Fixes the status until cleared (read at once); a change is told like a
  // real one, on a later turn of the main loop.
  void setStatusForTesting(NetworkStatus status);
  // Back to the interfaces' status (told when it differs).
  void clearStatusForTesting();

  // The status the interfaces give now.
  static NetworkStatus statusFromInterfaces();

  Reachability(const Reachability&) = delete;
  Reachability& operator=(const Reachability&) = delete;

 private:
  Reachability();
  void watch();
  // On the main loop: tells observers when the status in force is not the
  // one they last heard of.
  void tellIfChanged();

  std::atomic<int> measured_{0};
  std::atomic<int> forced_{-1};  // -1: none
  std::atomic<int> told_{-1};    // the status observers last heard of
  std::mutex mutex_;
  ReachabilityObserverId nextObserver_ = 1;
  std::map<ReachabilityObserverId, std::function<void(NetworkStatus)>> observers_;
};

}  // namespace plat::net
