/*
 * Checks an incoming text and carries it from the receiving thread to the one registered listener
 * on the main loop. receive copies the shared listener pointer under the mutex and posts it with
 * the text, so the lock is not held while the listener runs. A listener replaced or removed after
 * that still gets the texts already posted, because the queued call keeps its own reference.
 */
#include "platform/TextMessages.h"

#include <memory>
#include <mutex>

#include "platform/MainLoop.h"
#include "platform/Text.h"

namespace plat {

namespace {
namespace textmessages {
struct Listener {
  std::mutex mutex;
  std::shared_ptr<const std::function<void(const std::string&)>> listener;
};
Listener& shared() {
  static Listener* l = new Listener();  // the HTTP thread may deliver until the end
  return *l;
}
}  // namespace textmessages
}  // namespace

std::optional<std::string> TextMessages::textOf(std::string_view value) {
  // The limit counts bytes, not characters: 53 three-byte characters (159 bytes) pass, 54 (162
  // bytes) do not.
  if (value.empty() || value.size() > kLargestText || !text::isValidUtf8(value)) return std::nullopt;
  for (const char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return std::nullopt;
  }
  return std::string(value);
}

bool TextMessages::receive(std::string_view value) {
  auto text = textOf(value);
  if (!text) return false;
  std::shared_ptr<const std::function<void(const std::string&)>> listener;
  {
    auto& l = textmessages::shared();
    std::lock_guard<std::mutex> lock(l.mutex);
    listener = l.listener;
  }
  if (!listener) return true;
  postToMain([listener, text = std::move(*text)] { (*listener)(text); });
  return true;
}

void TextMessages::setListener(std::function<void(const std::string& text)> listener) {
  auto& l = textmessages::shared();
  std::lock_guard<std::mutex> lock(l.mutex);
  l.listener = listener ? std::make_shared<const std::function<void(const std::string&)>>(std::move(listener)) : nullptr;
}

}  // namespace plat
