// NetMgr: network state and the speed test. Watching reachability and the
// speed test come with the network manager; until then it reports no
// change.
#pragma once

class NetMgr {
 public:
  static NetMgr& sharedInstance();

 private:
  NetMgr() = default;
};
