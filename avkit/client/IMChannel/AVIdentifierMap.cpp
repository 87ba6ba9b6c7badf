#include "avkit/client/IMChannel/AVIdentifierMap.h"

CAVIdentifierMap* CAVIdentifierMap::GetInstance() {
  static CAVIdentifierMap* map = new CAVIdentifierMap();
  return map;
}

void CAVIdentifierMap::Set(uint64_t tinyId, const std::string& identifier) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_identifiers[tinyId] = identifier;
}

std::string CAVIdentifierMap::Lookup(uint64_t tinyId) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto it = m_identifiers.find(tinyId);
  return it == m_identifiers.end() ? std::string() : it->second;
}
