// The fixture of the big-data server's tests: a manual clock, a server
// started on its own ephemeral ports with known keys, one client connection
// to it, and the round trips every test makes (a segment, a whole upload, a
// download).
#pragma once

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "testnet/bdhserver/BdhServer.h"
#include "tests/testnet/bdhserver/BdhTestClient.h"

namespace bdhtest {

inline constexpr const char* kSig = "transfer-signature-0001";
inline constexpr const char* kSessionKey = "0123456789abcdef";
inline const std::string kDownloadKey("\x01\xab\x7f\x00\xfe\x10", 6);
inline constexpr const char* kDownloadKeyHex = "01AB7F00FE10";

// A JPEG of `width` × `height` pixels, padded after its end with bytes that
// decoders skip up to `size` bytes (when larger).
inline std::string jpegPicture(int width, int height, size_t size = 0) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7 % 251);
  tjhandle encoder = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long length = 0;
  const int rc = tjCompress2(encoder, pixels.data(), width, 0, height, TJPF_RGB, &out, &length,
                             TJSAMP_420, 80, 0);
  std::string jpeg = rc == 0 ? std::string(reinterpret_cast<char*>(out), length) : std::string();
  tjFree(out);
  tjDestroy(encoder);
  if (jpeg.size() < size) jpeg.append(size - jpeg.size(), '\x5a');
  return jpeg;
}

// Bytes that are no picture.
inline std::string fileBytes(size_t size, uint8_t seed = 1) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + seed) % 256);
  return bytes;
}

class ServerTest : public ::testing::Test {
 protected:
  // Options a test may change before SetUp.
  static testnet::BdhServerOptions defaultOptions() {
    testnet::BdhServerOptions options;
    options.transferSig = kSig;
    options.sessionKey = kSessionKey;
    options.downloadKey = kDownloadKey;
    options.downloadKeyVersion = 7;
    return options;
  }
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server_.start(options_, &error)) << error;
    socket_ = ssotest::Socket::connect(server_.tcpPort());
    ASSERT_TRUE(socket_);
  }
  void TearDown() override { server_.stop(); }

  SegmentRequest segment(uint64_t offset, uint64_t length) {
    SegmentRequest r;
    r.offset = offset;
    r.length = length;
    r.seq = ++seq_;
    r.sig = kSig;
    r.sessionKey = kSessionKey;
    return r;
  }

  // Sends one segment on `socket` (the fixture's when null) and reads the
  // reply; nothing when none comes.
  std::optional<Reply> send(const Upload& up, const SegmentRequest& r,
                            ssotest::Socket* socket = nullptr) {
    if (!socket) socket = socket_.get();
    const auto [head, body] = segmentFrame(up, r);
    if (!socket->send(frame(head, body))) return std::nullopt;
    return readReply(*socket);
  }

  // Sends the file in `length`-byte segments, in order, and answers the
  // last reply's upload answer.
  UploadAnswer uploadWhole(const Upload& up, uint64_t length = 8192) {
    UploadAnswer last;
    for (uint64_t at = 0; at < up.bytes.size() || at == 0; at += length) {
      const uint64_t n = std::min<uint64_t>(length, up.bytes.size() - at);
      const auto reply = send(up, segment(at, n));
      if (!reply) return {};
      last = uploadAnswer(*reply, up.command);
      if (up.bytes.empty()) break;
    }
    return last;
  }

  // The enciphered abstract of a reply, deciphered under the session key
  // and parsed.
  template <class Abstract>
  std::optional<Abstract> abstractOf(const UploadAnswer& a) {
    const auto plain = ssotest::unseal(a.cipheredAbstract, kSessionKey);
    Abstract abstract;
    if (!plain || !abstract.ParseFromString(*plain)) return std::nullopt;
    return abstract;
  }

  // A GET on a new connection to the HTTP listener.
  std::optional<HttpResponse> get(const std::string& target) {
    auto http = ssotest::Socket::connect(server_.httpPort());
    if (!http) return std::nullopt;
    return httpGet(*http, target);
  }

  int statusOf(const std::string& target) {
    const auto got = get(target);
    return got ? got->status : -1;
  }

  // The download form's address as the client builds it, on the server's
  // own HTTP port.
  std::string formTarget(const std::string& fileId, const std::string& key = kDownloadKeyHex) {
    return std::string(testnet::kBdhDownloadPath) + "?ver=7&openid=" + kTinyId +
           "&bid=10001&authkey=" + key + "&fileid=" + fileId + "&filetype=2107";
  }

  // The path and query of an address the server named.
  static std::string targetOf(const std::string& address) {
    const size_t scheme = address.find("://");
    const size_t slash = scheme == std::string::npos ? std::string::npos : address.find('/', scheme + 3);
    return slash == std::string::npos ? "" : address.substr(slash);
  }

  // The server's delays and idle time run on this clock.
  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scopedClock_{clock_};
  testnet::BdhServerOptions options_ = defaultOptions();
  testnet::BdhServer server_;
  std::unique_ptr<ssotest::Socket> socket_;
  uint32_t seq_ = 0;
};

}  // namespace bdhtest
