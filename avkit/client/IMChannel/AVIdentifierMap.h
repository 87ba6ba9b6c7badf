// CAVIdentifierMap: the process-wide map between the application's
// identifiers and the IM kit's tiny ids, filled as members become known.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class CAVIdentifierMap {
 public:
  // Made on first use and never destroyed.
  static CAVIdentifierMap* GetInstance();

  void Set(uint64_t tinyId, const std::string& identifier);
  // The identifier of `tinyId`, empty when unknown.
  std::string Lookup(uint64_t tinyId);

 private:
  std::mutex m_lock;
  std::map<uint64_t, std::string> m_identifiers;
};
