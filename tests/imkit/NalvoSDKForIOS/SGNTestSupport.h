// Shared pieces of the login kit's facade tests: a login service key pair
// made for the test and put into the server set's setting, the service's
// side of the key agreement, a capture of the kit's log lines, a listener
// that records every failure operation it hears, OIDB frames and the
// fixture of the tests against the loopback access point.
#pragma once

#include <mbedtls/bignum.h>
#include <mbedtls/ecdh.h>
#include <mbedtls/ecp.h>

#include <initializer_list>
#include <memory>
#include <chrono>
#include <mutex>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "imkit/NalvoSDKForIOS/Nalvo64_Functions.h"
#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/NalvoSDKForIOS/SGNListeners.h"
#include "imkit/NalvoSDKForIOS/SGNOidb.h"
#include "imkit/YORSDK/YorSDKProxy.h"
#include "platform/BuildSettings.h"
#include "platform/Crypto.h"
#include "tests/imkit/YORSDK/YorWireTestSupport.h"

namespace sgntest {

inline int Random(void*, unsigned char* out, size_t length) {
  return plat::Crypto::randomBytes(out, length) ? 0 : MBEDTLS_ERR_ECP_RANDOM_FAILED;
}

// A secp192k1 key pair of the login service, made for one test.
class ServiceKey {
 public:
  ServiceKey() {
    mbedtls_ecp_keypair_init(&pair_);
    mbedtls_ecp_gen_key(MBEDTLS_ECP_DP_SECP192K1, &pair_, Random, nullptr);
  }
  ~ServiceKey() { mbedtls_ecp_keypair_free(&pair_); }
  ServiceKey(const ServiceKey&) = delete;
  ServiceKey& operator=(const ServiceKey&) = delete;

  // The 49-byte uncompressed public point.
  std::string publicPoint() const {
    unsigned char out[65];
    size_t length = 0;
    mbedtls_ecp_point_write_binary(&pair_.grp, &pair_.Q, MBEDTLS_ECP_PF_UNCOMPRESSED, &length,
                                   out, sizeof out);
    return std::string(reinterpret_cast<char*>(out), length);
  }

  // What the service computes from a client's compressed point: MD5 of the
  // shared x. Empty when the point is not a compressed point of the curve.
  std::string shareKeyFor(const std::string& compressed) const {
    if (compressed.size() != 25 || (compressed[0] != 2 && compressed[0] != 3)) return "";
    const mbedtls_ecp_group& grp = pair_.grp;
    mbedtls_ecp_point q;
    mbedtls_ecp_point_init(&q);
    mbedtls_mpi rhs, exp, secret;
    mbedtls_mpi_init(&rhs);
    mbedtls_mpi_init(&exp);
    mbedtls_mpi_init(&secret);
    std::string key;
    // y = (x^3 + 3)^((p + 1) / 4) mod p, as p = 3 mod 4; the prefix gives
    // the parity of y.
    bool ok = mbedtls_mpi_read_binary(&q.X, reinterpret_cast<const unsigned char*>(&compressed[1]),
                                      24) == 0 &&
              mbedtls_mpi_mul_mpi(&rhs, &q.X, &q.X) == 0 &&
              mbedtls_mpi_mul_mpi(&rhs, &rhs, &q.X) == 0 &&
              mbedtls_mpi_add_mpi(&rhs, &rhs, &grp.B) == 0 &&
              mbedtls_mpi_mod_mpi(&rhs, &rhs, &grp.P) == 0 &&
              mbedtls_mpi_add_int(&exp, &grp.P, 1) == 0 && mbedtls_mpi_shift_r(&exp, 2) == 0 &&
              mbedtls_mpi_exp_mod(&q.Y, &rhs, &exp, &grp.P, nullptr) == 0;
    if (ok && mbedtls_mpi_get_bit(&q.Y, 0) != (compressed[0] & 1))
      ok = mbedtls_mpi_sub_mpi(&q.Y, &grp.P, &q.Y) == 0;
    ok = ok && mbedtls_mpi_lset(&q.Z, 1) == 0 && mbedtls_ecp_check_pubkey(&grp, &q) == 0 &&
         mbedtls_ecdh_compute_shared(const_cast<mbedtls_ecp_group*>(&grp), &secret, &q, &pair_.d,
                                     Random, nullptr) == 0;
    if (ok) {
      unsigned char x[24];
      mbedtls_mpi_write_binary(&secret, x, sizeof x);
      uint8_t digest[16];
      Nalvo64_MD5(digest, x, sizeof x);
      key.assign(reinterpret_cast<char*>(digest), sizeof digest);
    }
    mbedtls_mpi_free(&secret);
    mbedtls_mpi_free(&exp);
    mbedtls_mpi_free(&rhs);
    mbedtls_ecp_point_free(&q);
    return key;
  }

 private:
  mbedtls_ecp_keypair pair_;
};

inline void SetHexSetting(const std::string& name, const std::string& bytes) {
  plat::BuildSettings::shared().overrideForTesting(
      SGNHelper::settingPath(name), Nalvo64_BytesToHex(bytes.data(), bytes.size()));
}

// The "SGN" lines of the access layer's log while it lives.
class LogCapture : public YorLogListenerProtocol {
 public:
  void log(int32_t, const std::string& tag, const std::string& msg) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (tag == "SGN") lines_.push_back(msg);
  }
  bool has(const std::string& text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& line : lines_)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  // Whether the line comes within five seconds of real time: the helper
  // writes some lines on its own thread after it has posted the listener's
  // call, which the test may have heard already.
  bool appears(const std::string& text) const {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!has(text)) {
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Records "<operation> <code> <text>" for every operation it hears.
class Recorder : public SGNExchangeTicketListener,
                 public SGNOpenLoginListener,
                 public SGNOpenQueryListener,
                 public SGNOpenAccessTokenListener,
                 public SGNOpenBindListener,
                 public SGNPwdRegListener,
                 public SGNPwdResetListener,
                 public SGNSmsRegListener,
                 public SGNStrAccountRegListener,
                 public SGNGuestRegListener {
 public:
  std::vector<std::string> calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
#define SGNTEST_RECORD(op) \
  void op(const SGNErrInfo& e) override { add(#op, e); }
  // A failure without a record is heard as "<operation> none".
#define SGNTEST_RECORD_OPTIONAL(op)                         \
  void op(const std::optional<SGNErrInfo>& e) override {  \
    if (e) {                                               \
      add(#op, *e);                                        \
    } else {                                               \
      addText(std::string(#op) + " none");                 \
    }                                                      \
  }
#define SGNTEST_RECORD_TIMES(op)                                       \
  void op(int32_t next, int32_t total) override {                       \
    addText(std::string(#op) + " " + std::to_string(next) + " " + std::to_string(total)); \
  }
#define SGNTEST_RECORD_USER(op) \
  void op(const SGNUserInfo& u) override { addText(std::string(#op) + " " + u.identifier); }
#define SGNTEST_RECORD_PLAIN(op) \
  void op() override { addText(#op); }
  SGNTEST_RECORD_TIMES(OnPwdRegAskCodeSuccess)
  SGNTEST_RECORD_TIMES(OnPwdRegReaskCodeSuccess)
  SGNTEST_RECORD_PLAIN(OnPwdRegVerifyCodeSuccess)
  SGNTEST_RECORD_USER(OnPwdRegCommitSuccess)
  SGNTEST_RECORD_TIMES(OnPwdResetAskCodeSuccess)
  SGNTEST_RECORD_TIMES(OnPwdResetReaskCodeSuccess)
  SGNTEST_RECORD_PLAIN(OnPwdResetVerifyCodeSuccess)
  SGNTEST_RECORD_USER(OnPwdResetCommitSuccess)
  SGNTEST_RECORD_TIMES(OnSmsRegAskCodeSuccess)
  SGNTEST_RECORD_TIMES(OnSmsRegReaskCodeSuccess)
  SGNTEST_RECORD_PLAIN(OnSmsRegVerifyCodeSuccess)
  SGNTEST_RECORD_USER(OnSmsRegCommitSuccess)
  SGNTEST_RECORD_PLAIN(OnStrAccountRegSuccess)
  SGNTEST_RECORD_USER(OnGuestRegSuccess)
  SGNTEST_RECORD_USER(OnOpenLoginSuccess)
  SGNTEST_RECORD_PLAIN(OnOpenBindSuccess)
  void OnOpenQuerySuccess(uint32_t result) override {
    addText("OnOpenQuerySuccess " + std::to_string(result));
  }
  void OnOpenAccessTokenSuccess(const SGNTokenInfo& token) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      lastToken = token;
    }
    addText("OnOpenAccessTokenSuccess " + token.openid + " " + token.accessToken);
  }
  SGNTokenInfo token() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastToken;
  }
  SGNTEST_RECORD(OnExchangeTicketFail)
  SGNTEST_RECORD(OnExchangeTicketTimeout)
  SGNTEST_RECORD(OnOpenLoginFail)
  SGNTEST_RECORD(OnOpenLoginTimeout)
  SGNTEST_RECORD(OnOpenQueryFail)
  SGNTEST_RECORD(OnOpenQueryTimeout)
  SGNTEST_RECORD(OnOpenAccessTokenFail)
  SGNTEST_RECORD(OnOpenAccessTokenTimeout)
  SGNTEST_RECORD(OnOpenBindFail)
  SGNTEST_RECORD(OnOpenBindTimeout)
  SGNTEST_RECORD_OPTIONAL(OnPwdRegFail)
  SGNTEST_RECORD(OnPwdRegTimeout)
  SGNTEST_RECORD_OPTIONAL(OnPwdResetFail)
  SGNTEST_RECORD(OnPwdResetTimeout)
  SGNTEST_RECORD_OPTIONAL(OnSmsRegFail)
  SGNTEST_RECORD(OnSmsRegTimeout)
  SGNTEST_RECORD_OPTIONAL(OnStrAccountRegFail)
  SGNTEST_RECORD(OnStrAccountRegTimeout)
  SGNTEST_RECORD_OPTIONAL(OnGuestRegFail)
  SGNTEST_RECORD(OnGuestRegTimeout)
#undef SGNTEST_RECORD
#undef SGNTEST_RECORD_OPTIONAL
#undef SGNTEST_RECORD_TIMES
#undef SGNTEST_RECORD_USER
#undef SGNTEST_RECORD_PLAIN
  void OnExchangeTicketSuccess() override { add("OnExchangeTicketSuccess", SGNErrInfo()); }

 private:
  void add(const char* op, const SGNErrInfo& e) {
    addText(std::string(op) + " " + std::to_string(e.dwErrorCode) + " " + e.sErrorMsg);
  }
  void addText(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(text);
  }
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  SGNTokenInfo lastToken;
};

inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(char(b));
  return out;
}

// An OIDB frame of the command and service type; the result only when
// not 0.
inline std::string OidbFrame(uint32_t command, uint32_t serviceType, uint32_t result,
                             const google::protobuf::MessageLite& body) {
  corvane::im::oidb::OIDBHead head;
  head.set_uint32_command(command);
  head.set_uint32_service_type(serviceType);
  if (result) head.set_uint32_result(result);
  return SGNPackOidb(head, body).value_or("");
}

// The kit against the loopback IM access point, in English, with its log
// lines captured; the platform record starts and ends empty.
class KitWireTest : public yortest::WireTest {
 protected:
  void SetUp() override {
    Nalvo64_NalvoPlatformInfo::shared().nalvoPlatformDataInit();
    Nalvo64_NalvoPlatformInfo::shared().setLang(1033);
    yortest::WireTest::SetUp();  // sets the login kit up
    proxy().setLogListener(logs_);
  }
  void TearDown() override {
    yortest::WireTest::TearDown();
    Nalvo64_NalvoPlatformInfo::shared().nalvoPlatformDataInit();
  }
  static SGNHelper& helper() { return SGNHelper::getInstance(); }
  // The access point leaves the next `times` sign-in requests (0: all)
  // unanswered, and the kit waits 3 s for an answer.
  void DropSignInReplies(int times) {
    testnet::Fault silent;
    silent.kind = testnet::FaultKind::DropReply;
    silent.command = "nalvo64.login";
    silent.times = times;
    server.addFault(silent);
    helper().setTimeOut(3000);
  }

  std::shared_ptr<LogCapture> logs_ = std::make_shared<LogCapture>();
};

}  // namespace sgntest
