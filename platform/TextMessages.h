// TextMessages: the texts (SMS) the phone receives, which the system shows
// itself, over whatever the application shows: the application never
// reads them. A Linux machine has no radio: the local test network's
// server hands the text meant for the phone that asked for it in the
// answer to that request, in the field kLocalTextField, and the HTTP
// client takes it from answers of a server on this machine only (the
// field of any other server is passed over). A text is at most
// kLargestText bytes of UTF-8 without control characters; any other is
// not taken. Process-wide; any thread receives; the listener (the host's
// banner) runs on the main loop, in order.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

class TextMessages {
 public:
  static constexpr const char* kLocalTextField = "Local-Text-Message";
  static constexpr size_t kLargestText = 160;

  // The text a field's value holds, if it is one.
  static std::optional<std::string> textOf(std::string_view value);
  // A text came (any thread): the listener hears it on the main loop.
  // False when it is none (textOf).
  static bool receive(std::string_view value);
  // Who shows the texts (main loop); none: they are passed over.
  static void setListener(std::function<void(const std::string& text)> listener);
};

}  // namespace plat
