// Pasteboard: the system's general pasteboard, holding one string (what
// "copy" puts there and "paste" reads). Process-wide; any thread.
#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace plat::ui {

class Pasteboard {
 public:
  static Pasteboard& generalPasteboard();

  // None until something is copied.
  std::optional<std::string> string() const;
  void setString(const std::string& text);
  void resetForTesting();

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> string_;
};

}  // namespace plat::ui
