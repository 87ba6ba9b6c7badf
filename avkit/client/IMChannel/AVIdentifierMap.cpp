/*
 * Keeps two maps, one for each lookup direction, and changes both under one lock, so a reader
 * never sees half of a pair.
 */
#include "avkit/client/IMChannel/AVIdentifierMap.h"

CAVIdentifierMap* CAVIdentifierMap::GetInstance() {
  static CAVIdentifierMap* const map = new CAVIdentifierMap();
  return map;
}

void CAVIdentifierMap::Add(const AVIdPairList& pairs) {
  std::lock_guard<std::mutex> guard(m_lock);
  for (const auto& [tinyId, identifier] : pairs) {
    m_identifiers[tinyId] = identifier;
    // An identifier that moves to another tiny id keeps its old forward entry: after (1, "a") and
    // (2, "a"), both ids answer "a" but "a" answers 2.
    m_tinyIds[identifier] = tinyId;
  }
}

void CAVIdentifierMap::Clear() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_identifiers.clear();
  m_tinyIds.clear();
}

uint64_t CAVIdentifierMap::GetTinyIdByIdentifier(const std::string& identifier) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto it = m_tinyIds.find(identifier);
  return it == m_tinyIds.end() ? 0 : it->second;
}

std::string CAVIdentifierMap::GetIdentifierByTinyId(uint64_t tinyId) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto it = m_identifiers.find(tinyId);
  return it == m_identifiers.end() ? std::string() : it->second;
}
