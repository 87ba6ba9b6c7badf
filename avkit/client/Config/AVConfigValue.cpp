#include "avkit/client/Config/AVConfigValue.h"

namespace corvane::av {

AVConfigValue::AVConfigValue(const AVConfigValue& other)
    : m_type(other.m_type),
      m_bool(other.m_bool),
      m_string(other.m_string),
      m_int(other.m_int),
      m_double(other.m_double),
      m_map(other.m_map ? std::make_unique<Map>(*other.m_map) : nullptr) {}

AVConfigValue& AVConfigValue::operator=(const AVConfigValue& other) {
  if (this == &other) return *this;
  AVConfigValue copy(other);
  *this = std::move(copy);
  return *this;
}

AVConfigValue::~AVConfigValue() = default;

AVConfigValue AVConfigValue::MakeMap() {
  AVConfigValue map;
  map.m_type = kMap;
  map.m_map = std::make_unique<Map>();
  return map;
}

AVConfigValue& AVConfigValue::operator[](const std::string& key) {
  if (m_type != kMap) {
    m_type = kMap;
    m_map = std::make_unique<Map>();
  }
  return (*m_map)[key];
}

std::vector<std::string> AVConfigValue::GetKeys() const {
  std::vector<std::string> keys;
  if (m_map)
    for (const auto& entry : *m_map) keys.push_back(entry.first);
  return keys;
}

bool AVConfigValue::HasKey(const std::string& key) const {
  return m_map && m_map->count(key) != 0;
}

AVConfigValue AVConfigValue::Get(const std::string& key) const {
  if (!m_map) return AVConfigValue();
  auto it = m_map->find(key);
  return it == m_map->end() ? AVConfigValue() : it->second;
}

}  // namespace corvane::av
