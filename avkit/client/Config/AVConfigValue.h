// corvane::av::AVConfigValue: one configuration value, none, bool, text,
// integer, double or a map of named values (deep-copied).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace corvane::av {

class AVConfigValue {
 public:
  enum Type { kNone = 0, kBool = 1, kString = 2, kInt = 3, kDouble = 4, kMap = 5 };

  AVConfigValue() = default;
  explicit AVConfigValue(bool value) : m_type(kBool), m_bool(value) {}
  explicit AVConfigValue(const std::string& value) : m_type(kString), m_string(value) {}
  explicit AVConfigValue(const char* value) : m_type(kString), m_string(value ? value : "") {}
  explicit AVConfigValue(int value) : m_type(kInt), m_int(value) {}
  explicit AVConfigValue(double value) : m_type(kDouble), m_double(value) {}
  AVConfigValue(const AVConfigValue& other);
  AVConfigValue& operator=(const AVConfigValue& other);
  AVConfigValue(AVConfigValue&&) noexcept = default;
  AVConfigValue& operator=(AVConfigValue&&) noexcept = default;
  ~AVConfigValue();
  // An empty map.
  static AVConfigValue MakeMap();

  Type GetType() const { return m_type; }
  // Turns an empty value into a map; inserts an empty child for a new key.
  AVConfigValue& operator[](const std::string& key);
  std::vector<std::string> GetKeys() const;
  bool HasKey(const std::string& key) const;
  // The child under `key`, an empty value when there is none.
  AVConfigValue Get(const std::string& key) const;

  // Each answers its fallback unless the value has that type.
  bool GetBool(bool fallback = false) const { return m_type == kBool ? m_bool : fallback; }
  std::string GetString(const std::string& fallback = std::string()) const {
    return m_type == kString ? m_string : fallback;
  }
  int GetInt(int fallback = 0) const { return m_type == kInt ? m_int : fallback; }
  double GetDouble(double fallback = 0) const { return m_type == kDouble ? m_double : fallback; }

 private:
  using Map = std::map<std::string, AVConfigValue>;

  Type m_type = kNone;
  bool m_bool = false;
  std::string m_string;
  int m_int = 0;
  double m_double = 0;
  std::unique_ptr<Map> m_map;
};

}  // namespace corvane::av
