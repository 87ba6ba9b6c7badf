// Loopback servers of the web view's tests that answer what no HTTP
// server of the test network would: fixed bytes for every connection (a
// head that ends early, an answer that is not HTTP, a header line past
// any bound), and a TLS server whose certificate nobody trusts (made for
// the test, self-signed). Each serves on its own thread until it goes.
#pragma once

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/ecp.h>
#include <mbedtls/entropy.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/platform/net/NetTestSupport.h"

namespace webtest {

// Accepts connections until it goes; `serve` answers each (its socket,
// closed after). The listener is polled with a bound, so that the thread
// ends soon after the server is asked to.
class LoopbackServer {
 public:
  LoopbackServer() = default;
  virtual ~LoopbackServer() { stop(); }
  std::string url(const std::string& path) const { return listener_.url(path); }
  std::string secureUrl(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(listener_.port()) + path;
  }

 protected:
  void begin() {
    thread_ = std::thread([this] {
      while (!stopping_.load()) {
        pollfd waiting{listener_.fd(), POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0) continue;
        const int connection = ::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        serve(connection);
        ::close(connection);
      }
    });
  }
  void stop() {
    stopping_.store(true);
    if (thread_.joinable()) thread_.join();
  }
  virtual void serve(int connection) = 0;

 private:
  nettest::LoopbackPort listener_{true};
  std::thread thread_;
  std::atomic<bool> stopping_{false};
};

// Reads a request's head (up to its blank line), then sends `answer`.
class FixedAnswerServer final : public LoopbackServer {
 public:
  explicit FixedAnswerServer(std::string answer) : answer_(std::move(answer)) { begin(); }
  ~FixedAnswerServer() override { stop(); }

 private:
  void serve(int connection) override {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      head.append(buffer, static_cast<size_t>(n));
    }
    size_t sent = 0;
    while (sent < answer_.size()) {
      const ssize_t n = ::send(connection, answer_.data() + sent, answer_.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }
  std::string answer_;
};

// A TLS server with a certificate made for it now, signed by itself: a
// client that checks certificates ends the handshake.
class UntrustedTlsServer final : public LoopbackServer {
 public:
  UntrustedTlsServer() {
    mbedtls_entropy_init(&entropy_);
    mbedtls_ctr_drbg_init(&random_);
    mbedtls_pk_init(&key_);
    mbedtls_x509_crt_init(&certificate_);
    mbedtls_ssl_config_init(&config_);
    ready_ = make();
    begin();
  }
  ~UntrustedTlsServer() override {
    stop();
    mbedtls_ssl_config_free(&config_);
    mbedtls_x509_crt_free(&certificate_);
    mbedtls_pk_free(&key_);
    mbedtls_ctr_drbg_free(&random_);
    mbedtls_entropy_free(&entropy_);
  }
  bool ready() const { return ready_; }
  // Handshakes begun.
  int handshakes() const { return handshakes_.load(); }

 private:
  bool make() {
    if (mbedtls_ctr_drbg_seed(&random_, mbedtls_entropy_func, &entropy_, nullptr, 0) != 0) return false;
    if (mbedtls_pk_setup(&key_, mbedtls_pk_info_from_type(MBEDTLS_PK_ECKEY)) != 0 ||
        mbedtls_ecp_gen_key(MBEDTLS_ECP_DP_SECP256R1, mbedtls_pk_ec(key_), mbedtls_ctr_drbg_random, &random_) != 0) {
      return false;
    }
    mbedtls_x509write_cert writer;
    mbedtls_x509write_crt_init(&writer);
    mbedtls_mpi serial;
    mbedtls_mpi_init(&serial);
    mbedtls_mpi_lset(&serial, 1);
    mbedtls_x509write_crt_set_version(&writer, MBEDTLS_X509_CRT_VERSION_3);
    mbedtls_x509write_crt_set_md_alg(&writer, MBEDTLS_MD_SHA256);
    mbedtls_x509write_crt_set_subject_key(&writer, &key_);
    mbedtls_x509write_crt_set_issuer_key(&writer, &key_);
    bool ok = mbedtls_x509write_crt_set_subject_name(&writer, "CN=127.0.0.1") == 0 &&
              mbedtls_x509write_crt_set_issuer_name(&writer, "CN=127.0.0.1") == 0 &&
              mbedtls_x509write_crt_set_serial(&writer, &serial) == 0 &&
              // Valid on any date a test runs at: only its signer is unknown.
              mbedtls_x509write_crt_set_validity(&writer, "20000101000000", "20991231235959") == 0;
    unsigned char der[4096];
    const int length = ok ? mbedtls_x509write_crt_der(&writer, der, sizeof der, mbedtls_ctr_drbg_random, &random_) : -1;
    mbedtls_mpi_free(&serial);
    mbedtls_x509write_crt_free(&writer);
    if (length <= 0) return false;
    if (mbedtls_x509_crt_parse_der(&certificate_, der + sizeof der - length, static_cast<size_t>(length)) != 0) {
      return false;
    }
    if (mbedtls_ssl_config_defaults(&config_, MBEDTLS_SSL_IS_SERVER, MBEDTLS_SSL_TRANSPORT_STREAM,
                                    MBEDTLS_SSL_PRESET_DEFAULT) != 0) {
      return false;
    }
    mbedtls_ssl_conf_rng(&config_, mbedtls_ctr_drbg_random, &random_);
    return mbedtls_ssl_conf_own_cert(&config_, &certificate_, &key_) == 0;
  }

  void serve(int connection) override {
    handshakes_.fetch_add(1);
    mbedtls_ssl_context ssl;
    mbedtls_ssl_init(&ssl);
    mbedtls_net_context net;
    net.fd = connection;
    if (mbedtls_ssl_setup(&ssl, &config_) == 0) {
      mbedtls_ssl_set_bio(&ssl, &net, mbedtls_net_send, mbedtls_net_recv, nullptr);
      // The client refuses the certificate: the handshake fails there.
      int rc = 0;
      while ((rc = mbedtls_ssl_handshake(&ssl)) == MBEDTLS_ERR_SSL_WANT_READ || rc == MBEDTLS_ERR_SSL_WANT_WRITE) {
      }
    }
    mbedtls_ssl_free(&ssl);
  }

  mbedtls_entropy_context entropy_;
  mbedtls_ctr_drbg_context random_;
  mbedtls_pk_context key_;
  mbedtls_x509_crt certificate_;
  mbedtls_ssl_config config_;
  bool ready_ = false;
  std::atomic<int> handshakes_{0};
};

}  // namespace webtest
