// DRXKeySettings: the keys built into the transport, read from the build's
// settings of the server set in use ("imServerSets.<set>.drxDefaultKey",
// 32 hexadecimal digits: the fixed default key of encryption type 2;
// "imServerSets.<set>.drxFileKeyText", the canonical upper-case text of a
// UUID, 36 characters, from which the key of the sealed files is derived at
// each use). The server set is the build's "imServerSet" setting (the one
// the IM core reads; "local" without it) unless the host names another
// with SetServerSet (an empty name gives the setting back).
// A key that is missing or malformed is no key: nothing is sealed or read
// with it. Thread-safe; process-wide.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class DRXKeySettings {
 public:
  using Key = std::array<uint8_t, 16>;

  static std::string ServerSet();
  static void SetServerSet(const std::string& name);

  static std::optional<Key> DefaultTransportKey();
  // MD5 of the 36-character text.
  static std::optional<Key> FileKey();
};
