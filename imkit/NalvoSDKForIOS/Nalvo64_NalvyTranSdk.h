// Nalvo64_NalvyTranSdk: the login engine's transfer channel. It carries one
// request at a time for the login kit's facade (ticket exchange, open
// accounts, registration) to the login service inside "nalvo64.trans_emp",
// plain or under the key agreed with the service, and tells its delegate
// how the request ended. Owned by the facade, beside the sign-in engine.
//
// Its transport is its own socket adapter (client version 8001, public
// number 0, client type 1); a request whose link fails is written once
// more before the failure is reported. Replies are read on the thread that
// delivers them, and the delegate is called there, after the transfer has
// ended, so that it may start the next one at once.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "imkit/NalvoSDKForIOS/Nalvo64_SocketNetworkAdapter.h"

class Nalvo64_NalvySdk;
class Nalvo64_NalvyTranSdk;

// The transfer engine's delegate. Each call comes once per accepted send,
// after the engine has left its transfer, on the thread that delivered the
// reply.
class Nalvo64_NalvyTranCallbackProtocol_v2 {
 public:
  virtual ~Nalvo64_NalvyTranCallbackProtocol_v2() = default;
  // The service answered code 0; `data` is its reply body.
  virtual void tranSuccess_v2(Nalvo64_NalvyTranSdk* engine, const std::string& data) {
    (void)engine, (void)data;
  }
  // Result 16 with no message (a code other than 0 and 180, or 180 for a
  // request that carries a credential or was sent in plain form), 16 with "rsp pkg error" (a reply
  // that does not decipher or parse), 1 with no message (the link failed
  // again after the one resend), 18 with no message (the time-out ran out).
  virtual void tranFailed_v2(Nalvo64_NalvyTranSdk* engine, int32_t result,
                             const std::optional<std::string>& msg) {
    (void)engine, (void)result, (void)msg;
  }
  // The service does not take key agreement for this request (result 180,
  // to a key-agreement send); `data` is its reply body.
  virtual void tranFailed(int32_t result, const std::string& data) { (void)result, (void)data; }
};

class Nalvo64_NalvyTranSdk : public Nalvo64_SocketNetworkDelegate,
                             public std::enable_shared_from_this<Nalvo64_NalvyTranSdk> {
 public:
  static constexpr int32_t kResultOk = 0;
  static constexpr int32_t kResultNetwork = 1;
  static constexpr int32_t kResultInProcess = 6;
  static constexpr int32_t kResultPackError = 16;
  static constexpr int32_t kResultNoRequest = 17;
  static constexpr int32_t kResultTimeout = 18;
  static constexpr int32_t kReplyNoKeyAgreement = 180;
  static constexpr const char* kInTranProcess = "Has in Tran Process, return error";
  static constexpr const char* kRspPkgError = "rsp pkg error";

  static std::shared_ptr<Nalvo64_NalvyTranSdk> initWithNalvoSdk(
      std::shared_ptr<Nalvo64_NalvySdk> sdk,
      std::weak_ptr<Nalvo64_NalvyTranCallbackProtocol_v2> delegate);

  // 0 when sent (a delegate call follows), 6 while a transfer awaits its
  // reply, 1 or 18 when the link refused the write for a failed connection
  // or a time-out, 17 for other refusals, an empty request, or (key
  // agreement) no agreed key in the platform record.
  int32_t sendToNalvoTran(uint32_t appid, uint16_t role, const std::string& data);
  int32_t sendToNalvoTranECDH(uint32_t appid, uint16_t role, const std::string& data);

  bool isInTranProcess() const;
  // The 0x172 signature record that later requests carry, once the service
  // gave one.
  std::optional<std::string> sigRecord() const;

  // Whether a request carries a credential (user signature, password key or
  // SMS code): an OIDB frame of command 0xa0b or 0x601, or a registration
  // frame of command 0x26, 0x36, 0x43, 0x66 or 0x76. Such a request never
  // goes out again in plain form, so a 180 for it fails the transfer.
  static bool carriesCredential(const std::string& data);

  void onSocketData(int64_t tag, const std::string& data) override;
  void onSocketFail(int64_t tag, int32_t code) override;

 private:
  Nalvo64_NalvyTranSdk() = default;
  int32_t send(uint32_t appid, uint16_t role, const std::string& data, bool keyAgreement);
  // Writes the held packet under a new tag; 0, or the refusal's result.
  int32_t write();
  void endTransfer();

  std::shared_ptr<Nalvo64_NalvySdk> sdk_;
  std::weak_ptr<Nalvo64_NalvyTranCallbackProtocol_v2> delegate_;
  Nalvo64_SocketNetworkAdapter adapter_;

  // Recursive: the proxy reports a refused write inside writeData, on the
  // writing thread.
  mutable std::recursive_mutex mutex_;
  bool inTran_ = false;
  bool writing_ = false;
  std::optional<int32_t> writeFailure_;
  int64_t tag_ = 0;
  std::string packet_;  // the envelope, for the resend
  std::string key_;     // the body key, for the reply
  bool credential_ = false;
  bool keyAgreement_ = false;
  bool resent_ = false;
  std::optional<std::string> sig0x172_;
};
