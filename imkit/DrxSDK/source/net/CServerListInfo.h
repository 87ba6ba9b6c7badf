// CServerListInfo: the server-list info table: per address the connects
// that succeeded and failed, the set of addresses seen, and the address
// that connected last. The server-list module orders its TCP choice by it
// and keeps it per network in the sealed ".DRXSrvlstTableV5_<key>.dat".
// One instance, created by the facade; used on "drxthread" only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

class CServerListInfo {
 public:
  struct Counts {
    int32_t ok = 0;
    int32_t fail = 0;
  };
  using Addr = std::pair<std::string, uint32_t>;

  void RecordResult(const std::string& ip, uint32_t port, bool ok);
  Counts CountsOf(const std::string& ip, uint32_t port) const;
  bool Knows(const std::string& ip, uint32_t port) const;
  const std::optional<Addr>& lastSuccess() const { return lastSuccess_; }
  // Empties the records, the set and the remembered address.
  void Clear();
  bool empty() const { return counts_.empty() && !lastSuccess_; }

  std::string Encode() const;
  // False (and the table unchanged) for text that is no table.
  bool Decode(const std::string& text);

 private:
  std::map<Addr, Counts> counts_;
  std::optional<Addr> lastSuccess_;
};
