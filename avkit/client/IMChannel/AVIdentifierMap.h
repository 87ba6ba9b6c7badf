// CAVIdentifierMap: the process-wide cache of what the system has learned
// about members: the application's identifier of each IM tiny id and the
// tiny id of each identifier, filled from conversions, from the signed-in
// user (when the context's IM channel is ready) and from room members.
//
// Entries are never removed one by one: a tiny id added again with another
// identifier leaves the old identifier mapped to it until Clear (the
// context's stop). Any thread; one mutex serialises every operation.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A tiny id and its identifier.
using AVIdPair = std::pair<uint64_t, std::string>;
using AVIdPairList = std::vector<AVIdPair>;

class CAVIdentifierMap {
 public:
  // Made on first use and never destroyed: room threads that are never
  // joined may look members up while the process exits.
  static CAVIdentifierMap* GetInstance();

  // In list order, each pair replaces the entries under its tiny id and
  // under its identifier.
  void Add(const AVIdPairList& pairs);
  void Clear();
  // 0 when the identifier is unknown.
  uint64_t GetTinyIdByIdentifier(const std::string& identifier);
  // "" when the tiny id is unknown.
  std::string GetIdentifierByTinyId(uint64_t tinyId);

 private:
  CAVIdentifierMap() = default;

  std::mutex m_lock;
  std::map<uint64_t, std::string> m_identifiers;
  std::map<std::string, uint64_t> m_tinyIds;
};
