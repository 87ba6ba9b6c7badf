// corvane::av::AVConfigValue: one value of the AV kit's configuration trees
// (the downloaded control configuration, the log configuration file): none,
// a boolean, a text, a 32-bit integer, a double or a map of named values.
// Lists are maps keyed "index0", "index1", ...; keys sort by their bytes, so
// "index10" comes before "index2". Copies are deep.
//
// A text is kept as a zero-terminated copy: it ends at its first zero byte.
// Lookups never fail: Get of an absent key answers a copy of the one
// process-wide empty value. Not synchronised: a tree belongs to one object
// and is used on that object's thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace corvane::av {

class AVConfigValue {
 public:
  enum Type : int32_t { kNone = 0, kBool = 1, kString = 2, kInt = 3, kDouble = 4, kMap = 5 };

  AVConfigValue() = default;
  explicit AVConfigValue(bool value);
  explicit AVConfigValue(int value);
  explicit AVConfigValue(double value);
  explicit AVConfigValue(const std::string& value);
  explicit AVConfigValue(const char* value);
  AVConfigValue(const AVConfigValue& other);
  AVConfigValue(AVConfigValue&& other) noexcept;
  AVConfigValue& operator=(const AVConfigValue& other);
  AVConfigValue& operator=(AVConfigValue&& other) noexcept;
  virtual ~AVConfigValue();

  // An empty map.
  static AVConfigValue MakeMap();
  // The process-wide empty value (never changed).
  static const AVConfigValue& Empty();
  // "index%d" of a list position.
  static std::string IndexKey(int position);

  Type GetType() const { return m_type; }

  // The payload; a value of another type answers the fallback.
  bool GetBool(bool fallback = false) const { return m_type == kBool ? m_payload.b : fallback; }
  std::string GetString(const std::string& fallback = std::string()) const;
  int GetInt(int fallback = 0) const { return m_type == kInt ? m_payload.i : fallback; }
  double GetDouble(double fallback = 0) const { return m_type == kDouble ? m_payload.d : fallback; }

  // Map operations; on a value that is no map: no keys, no key, empty.
  std::vector<std::string> GetKeys() const;
  bool HasKey(const std::string& key) const;
  // A copy of the value under `key`, an empty value when there is none.
  AVConfigValue Get(const std::string& key) const;
  // The value under `key`, inserted empty when absent; a value that is no
  // map becomes an empty map first.
  AVConfigValue& operator[](const std::string& key);
  AVConfigValue& operator[](const char* key) { return (*this)[std::string(key ? key : "")]; }
  // By list position: the key "index%d".
  AVConfigValue& operator[](int position) { return (*this)[IndexKey(position)]; }

 private:
  using Map = std::map<std::string, AVConfigValue>;

  void Clear();
  void CopyFrom(const AVConfigValue& other);

  Type m_type = kNone;
  union Payload {
    bool b;
    int32_t i;
    double d;
    char* s;  // owned, zero-terminated
    Map* m;   // owned
  } m_payload{};
};

}  // namespace corvane::av
