// BuildSettings: the build's settings (config/settings.json, compiled in).
//
// Keys, identifiers, hosts, the application key and secrets are read here
// by dotted path ("bundle.CFBundleIdentifier") instead of being literals in
// the code. Tests override single values for their own scope of time.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

namespace plat {

class BuildSettings {
 public:
  static BuildSettings& shared();

  // The value at a dotted path, or null when any step is missing.
  Json::Value value(const std::string& path) const;
  bool has(const std::string& path) const;
  std::string string(const std::string& path, const std::string& fallback = "") const;
  int64_t integer(const std::string& path, int64_t fallback = 0) const;
  double number(const std::string& path, double fallback = 0) const;
  bool boolean(const std::string& path, bool fallback = false) const;
  // A key of `length` bytes written as 2 * `length` hexadecimal digits;
  // nothing when the value is missing or not exactly that.
  std::optional<std::vector<uint8_t>> hexBytes(const std::string& path, size_t length) const;

  // The source tree the build was configured from (for default resources).
  static std::string sourceDir();

  // Replaces one value (creating the path) for the rest of the run: the
  // host's command line (the local server set's ports).
  void replaceValue(const std::string& path, const Json::Value& value);
  // The same in a test, until resetForTesting().
  void overrideForTesting(const std::string& path, const Json::Value& value) { replaceValue(path, value); }
  // Back to the compiled-in settings.
  void resetForTesting();

 private:
  BuildSettings();
  mutable std::mutex mutex_;
  Json::Value root_;
};

}  // namespace plat
