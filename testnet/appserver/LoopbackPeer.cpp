#include "testnet/appserver/LoopbackPeer.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testnet {

namespace {
namespace loopbackpeer {
// A socket's address as the table gives it, "0100007F:1F90": the IPv4
// address as the machine's 32-bit number (so 127.0.0.1 reads backwards on
// this machine) and the port, both in hex.
struct Address {
  uint32_t ip = 0;
  uint16_t port = 0;
};

std::optional<uint32_t> hexNumber(std::string_view text, size_t digits) {
  if (text.size() != digits) return std::nullopt;
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<Address> addressOf(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto ip = hexNumber(text.substr(0, colon), 8);
  const auto port = hexNumber(text.substr(colon + 1), 4);
  if (!ip || !port) return std::nullopt;
  return Address{*ip, static_cast<uint16_t>(*port)};
}

// 127.x.x.x: its first byte, the number's lowest on a little-endian
// machine and its highest on a big-endian one.
bool isLoopback(uint32_t ip) {
  const uint16_t probe = 1;
  const bool little = *reinterpret_cast<const uint8_t*>(&probe) == 1;
  return (little ? (ip & 0xFF) : (ip >> 24)) == 127;
}

std::vector<std::string_view> wordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    const size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}
}  // namespace loopbackpeer
}  // namespace

std::optional<uint32_t> loopbackSocketOwner(std::string_view table, uint16_t localPort, uint16_t remotePort) {
  namespace lp = loopbackpeer;
  size_t at = 0;
  bool heading = true;
  while (at < table.size()) {
    size_t end = table.find('\n', at);
    if (end == std::string_view::npos) end = table.size();
    const std::string_view line = table.substr(at, end - at);
    at = end + 1;
    if (heading) {
      heading = false;
      continue;
    }
    // "sl local remote st tx:rx tr:when retransmits uid timeout inode ..."
    const auto words = lp::wordsOf(line);
    if (words.size() < 8) continue;
    const auto local = lp::addressOf(words[1]);
    const auto remote = lp::addressOf(words[2]);
    if (!local || !remote || local->port != localPort || remote->port != remotePort || !lp::isLoopback(local->ip) ||
        !lp::isLoopback(remote->ip)) {
      continue;
    }
    uint32_t uid = 0;
    const std::string_view word = words[7];
    const auto [last, error] = std::from_chars(word.data(), word.data() + word.size(), uid);
    if (error != std::errc() || last != word.data() + word.size()) continue;
    return uid;
  }
  return std::nullopt;
}

bool loopbackPeerIsThisUser(uint16_t clientPort, uint16_t serverPort) {
  if (clientPort == 0 || serverPort == 0) return false;
  std::ifstream file("/proc/net/tcp");
  if (!file) return false;
  std::ostringstream text;
  text << file.rdbuf();
  const auto owner = loopbackSocketOwner(text.str(), clientPort, serverPort);
  return owner && *owner == static_cast<uint32_t>(::getuid());
}

}  // namespace testnet
