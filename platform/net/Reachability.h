// Reachability: whether the network can be reached, and how, from the
// machine's interfaces: an interface that is up, running, not the loopback
// one and holds an address other than a link-local one makes the network
// reachable; a mobile-broadband interface counts as the cellular network,
// any other (wireless or wired) as Wi-Fi. When the application's servers
// are on this machine's loopback (the host's local server set), the
// loopback, up and running with its address, reaches them: without another
// interface it then counts as Wi-Fi, flagged as a local address reached
// directly; with the loopback down too, nothing is reachable. Changes are watched (route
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
#include <optional>
#include <string>
#include <vector>

namespace plat::net {

enum class NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

using ReachabilityObserverId = uint64_t;

// One address of one of the machine's interfaces, as the system lists them.
struct InterfaceAddress {
  std::string name;     // "eth0", "lo", "wwan0"
  bool up = false;
  bool running = false;
  bool loopback = false;
  std::string address;  // numeric, "192.168.1.4", "fe80::1"; empty: none
};

// The flags of a reachability answer, one bit each. The interfaces give
// reachable (and is-WWAN on the cellular network); the others exist for the
// callers that read every flag the phone's service can set.
namespace ReachabilityFlag {
inline constexpr uint32_t kTransientConnection = 1u << 0;
inline constexpr uint32_t kReachable = 1u << 1;
inline constexpr uint32_t kConnectionRequired = 1u << 2;
inline constexpr uint32_t kConnectionOnTraffic = 1u << 3;
inline constexpr uint32_t kInterventionRequired = 1u << 4;
inline constexpr uint32_t kConnectionOnDemand = 1u << 5;
inline constexpr uint32_t kIsLocalAddress = 1u << 6;
inline constexpr uint32_t kIsDirect = 1u << 7;
inline constexpr uint32_t kIsWWAN = 1u << 8;
}  // namespace ReachabilityFlag

class Reachability {
 public:
  // Created, and watching, on first use.
  static Reachability& sharedInstance();

  NetworkStatus currentReachabilityStatus() const;
  bool isReachable() const { return currentReachabilityStatus() != NetworkStatus::NotReachable; }
  // The flags of the status in force (none: 0; Wi-Fi: reachable; cellular:
  // reachable and is-WWAN); nothing while they cannot be read.
  std::optional<uint32_t> currentFlags() const;

  // `observer` hears every change of the status, on the main loop, in the
  // order observers were added.
  ReachabilityObserverId addObserver(std::function<void(NetworkStatus)> observer);
  void removeObserver(ReachabilityObserverId id);

  // Fixes the status until cleared (read at once); a change is told like a
  // real one, on a later turn of the main loop.
  void setStatusForTesting(NetworkStatus status);
  // Back to the interfaces' status (told when it differs).
  void clearStatusForTesting();
  // Makes the flags unreadable (currentFlags answers nothing) until cleared.
  void setFlagsUnreadableForTesting(bool unreadable);

  // The application's servers are on the loopback (or no longer): the
  // loopback then reaches them. Read at once; a change is told like one of
  // the interfaces.
  void setServersOnLoopback(bool on);
  bool serversOnLoopback() const { return serversOnLoopback_.load(); }

  // The status the machine's interfaces give now, with the servers where
  // they were said to be.
  NetworkStatus statusFromInterfaces() const;

  // What a list of interface addresses gives (the rule above): the status,
  // and whether only the loopback reaches the servers.
  struct Reading {
    NetworkStatus status = NetworkStatus::NotReachable;
    bool loopbackOnly = false;
  };
  static Reading readingOf(const std::vector<InterfaceAddress>& interfaces, bool serversOnLoopback);
  // The machine's interface addresses now (none when they cannot be read).
  static std::vector<InterfaceAddress> machineInterfaces();
  // Where the interfaces are read from (the machine's, again, when empty);
  // read at once, a change told like a real one.
  using InterfaceSource = std::function<std::vector<InterfaceAddress>()>;
  void setInterfaceSourceForTesting(InterfaceSource source);

  Reachability(const Reachability&) = delete;
  Reachability& operator=(const Reachability&) = delete;

 private:
  Reachability();
  void watch();
  // On the main loop: tells observers when the status in force is not the
  // one they last heard of.
  void tellIfChanged();

  // Reads the interfaces and keeps the reading; true when the status
  // changed.
  bool measure();

  std::atomic<int> measured_{0};
  std::atomic<bool> measuredLoopbackOnly_{false};
  std::atomic<bool> serversOnLoopback_{false};
  std::atomic<int> forced_{-1};  // -1: none
  std::atomic<int> told_{-1};    // the status observers last heard of
  std::atomic<bool> flagsUnreadable_{false};
  std::mutex mutex_;
  mutable std::mutex sourceMutex_;
  InterfaceSource source_;  // empty: the machine's
  ReachabilityObserverId nextObserver_ = 1;
  std::map<ReachabilityObserverId, std::function<void(NetworkStatus)>> observers_;
};

}  // namespace plat::net
