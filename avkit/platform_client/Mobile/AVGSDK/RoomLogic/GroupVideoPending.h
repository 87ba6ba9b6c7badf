// The base of the hand-written group-video access messages, and of the
// pending ones among them: messages whose names and fields are known but
// whose wire form is not filed yet (a present one fails to serialise, a
// received one fails to parse).
#pragma once

#include <string>

namespace corvane::im::groupvideo::access {

// What every hand-written message of the package offers.
class AccessMessage {
 public:
  virtual ~AccessMessage() = default;
  virtual std::string GetTypeName() const = 0;
  virtual void Clear() = 0;
  virtual bool SerializeToString(std::string* out) const = 0;
  virtual bool MergeFromString(const std::string& bytes) = 0;
  bool ParseFromString(const std::string& bytes) {
    Clear();
    return MergeFromString(bytes);
  }
  bool ParseFromArray(const void* bytes, int length) {
    if (length < 0 || (!bytes && length)) return false;
    return ParseFromString(std::string(static_cast<const char*>(bytes), static_cast<size_t>(length)));
  }
  bool IsInitialized() const { return true; }
};

// A message not yet known on the wire: its serialisation and parse fail.
class PendingAccessMessage : public AccessMessage {
 public:
  explicit PendingAccessMessage(const char* name) : m_name(name) {}
  std::string GetTypeName() const override;
  void Clear() override {}
  bool SerializeToString(std::string* out) const override;
  bool MergeFromString(const std::string& bytes) override;

 private:
  const char* m_name;
};

// A message member in the generated style: has_name(), name(),
// mutable_name() (marks it present) and clear_name().
#define TAVOLEN_ACCESS_MEMBER(Type, name) \
 public:                                    \
  bool has_##name() const { return m_has_##name; } \
  const Type& name() const { return m_##name; }    \
  Type* mutable_##name() {                         \
    m_has_##name = true;                           \
    return &m_##name;                              \
  }                                                \
  void clear_##name() {                            \
    m_has_##name = false;                          \
    m_##name.Clear();                              \
  }                                                \
                                                   \
 private:                                          \
  Type m_##name;                                   \
  bool m_has_##name = false;

}  // namespace corvane::im::groupvideo::access
