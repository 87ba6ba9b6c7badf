// A small SSO client for the access point's tests, built only from the
// transport's frame classes and the one TEA cipher, over blocking loopback
// sockets whose every wait is bounded.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "imkit/DrxSDK/source/net/CRequestBase.h"
#include "imkit/DrxSDK/source/net/CRequestContent.h"
#include "imkit/DrxSDK/source/net/CResponseBase.h"
#include "imkit/DrxSDK/source/net/CResponseContent.h"
#include "imkit/imcore/src/SsoListCipher.h"

namespace ssotest {

inline constexpr int kWaitMs = 5000;
inline constexpr uint8_t kAccountType = 20;

inline std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out.push_back(static_cast<char>(b));
  return out;
}

inline std::string be32(uint32_t v) {
  return bytes({static_cast<int>(v >> 24 & 0xff), static_cast<int>(v >> 16 & 0xff),
                static_cast<int>(v >> 8 & 0xff), static_cast<int>(v & 0xff)});
}

inline std::string seal(const std::string& plain, const std::string& key) {
  return imcore::SsoListCipher::Instance().Encrypt(
      plain.data(), plain.size(), reinterpret_cast<const uint8_t*>(key.data()));
}

inline std::optional<std::string> unseal(const std::string& sealed, const std::string& key) {
  std::string plain;
  if (!imcore::SsoListCipher::Instance().Decrypt(sealed.data(), sealed.size(),
                                                 reinterpret_cast<const uint8_t*>(key.data()),
                                                 &plain)) {
    return std::nullopt;
  }
  return plain;
}

struct Request {
  uint8_t encryptionType = kSsoEncryptNone;
  std::string key;     // types 1 and 2
  std::string ticket;  // type 1
  std::string account = "0";
  uint32_t sequence = 1;
  uint32_t appId = 537046242;
  std::string command;
  std::string data;
  std::string deviceId = "device-1";
};

// A whole request frame as the packet module builds it.
inline std::string buildFrame(const Request& r) {
  CRequestContent content(kSsoVersionContent, 0);
  content.setSeq(static_cast<int32_t>(r.sequence));
  content.setAppId(r.appId);
  content.setNetType(1);
  content.setCmd(r.command);
  content.setImei(r.deviceId);
  content.setExtra("|46000|I1.0.0");
  content.setData(r.data);
  const std::string plain = content.Serialize();
  CRequestBase base;
  base.setVersion(kSsoVersionFrame);
  base.setEncryptType(r.encryptionType);
  base.setTicket(r.ticket);
  base.setUin(kAccountType, r.account);
  base.setBody(r.encryptionType == kSsoEncryptNone ? plain : seal(plain, r.key));
  return base.Serialize();
}

struct Response {
  CResponseBase base;
  CResponseContent content;
};

// Decodes a reply frame; nothing when it does not parse or decrypt.
inline std::optional<Response> decodeFrame(const std::string& frame, const std::string& key) {
  Response r;
  if (!r.base.Parse(frame)) return std::nullopt;
  std::string plain = r.base.body();
  if (r.base.encryptType() != kSsoEncryptNone) {
    auto opened = unseal(plain, key);
    if (!opened) return std::nullopt;
    plain = *opened;
  }
  if (!r.content.Parse(plain)) return std::nullopt;
  return r;
}

class Socket {
 public:
  // Connects to 127.0.0.1:port; nothing (with errno kept in `error`) when
  // the connection is refused.
  static std::unique_ptr<Socket> connect(uint16_t port, int* error = nullptr) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      if (error) *error = errno;
      ::close(fd);
      return nullptr;
    }
    return std::unique_ptr<Socket>(new Socket(fd));
  }
  ~Socket() { ::close(fd_); }

  bool send(std::string_view data) {
    while (!data.empty()) {
      const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  // Exactly `n` bytes, or false on end, error or `ms` without data.
  bool read(size_t n, std::string* out, int ms = kWaitMs) {
    out->clear();
    while (out->size() < n) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, ms) <= 0) return false;
      char buf[65536];
      const ssize_t got = ::recv(fd_, buf, std::min(sizeof buf, n - out->size()), 0);
      if (got <= 0) {
        lastError_ = got == 0 ? 0 : errno;
        ended_ = true;
        return false;
      }
      out->append(buf, static_cast<size_t>(got));
    }
    return true;
  }

  // One length-framed record (the length counts itself).
  std::optional<std::string> readFrame(int ms = kWaitMs) {
    std::string head, rest;
    if (!read(4, &head, ms)) return std::nullopt;
    const uint32_t length = (static_cast<uint32_t>(static_cast<uint8_t>(head[0])) << 24) |
                            (static_cast<uint32_t>(static_cast<uint8_t>(head[1])) << 16) |
                            (static_cast<uint32_t>(static_cast<uint8_t>(head[2])) << 8) |
                            static_cast<uint8_t>(head[3]);
    if (length < 4) return head;
    if (!read(length - 4, &rest, ms)) return std::nullopt;
    return head + rest;
  }

  // True when the peer ends the connection within `ms` (its own end or a
  // reset) before sending anything.
  bool endsWithin(int ms = kWaitMs) {
    std::string byte;
    return !read(1, &byte, ms) && ended_;
  }
  // Everything until the peer ends the connection; false when it does not
  // end it within `ms`.
  bool readToEnd(std::string* out, int ms = kWaitMs) {
    out->clear();
    std::string byte;
    while (read(1, &byte, ms)) *out += byte;
    return ended_;
  }
  int lastError() const { return lastError_; }

  struct HttpAnswer {
    std::string head;
    std::string body;
  };
  // Sends one POST (with `headers`, each line ending in CR LF, after the
  // usual ones) and reads its answer (by its Content-Length).
  std::optional<HttpAnswer> post(const std::string& path, const std::string& body,
                                 uint16_t port, const std::string& headers = "") {
    const std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                std::to_string(port) +
                                "\r\nUser-Agent: IOSDrxClient\r\nConnection: keep-alive\r\n" +
                                headers + "Content-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    if (!send(request)) return std::nullopt;
    HttpAnswer answer;
    std::string byte;
    while (answer.head.size() < 4 || answer.head.compare(answer.head.size() - 4, 4, "\r\n\r\n")) {
      if (!read(1, &byte)) return std::nullopt;
      answer.head += byte;
    }
    const size_t at = answer.head.find("Content-Length: ");
    if (at == std::string::npos) return std::nullopt;
    const size_t length = std::stoul(answer.head.substr(at + 16));
    if (length && !read(length, &answer.body)) return std::nullopt;
    return answer;
  }

 private:
  explicit Socket(int fd) : fd_(fd) {}
  int fd_;
  int lastError_ = 0;
  bool ended_ = false;
};

}  // namespace ssotest
