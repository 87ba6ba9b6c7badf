// Nalvo64_NalvyTranSdk: the login engine's transfer channel. It carries one
// request at a time for the login kit's facade (ticket exchange, open
// accounts, registration) to the login service inside "nalvo64.trans_emp",
// plain or under the key agreed with the service, and tells its delegate
// how the request ended. Owned by the facade, beside the sign-in engine.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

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
  // Result 16 with no message (a code other than 0 and 180, or a refused
  // request that carries a credential), 16 with "rsp pkg error" (a reply
  // that does not decipher or parse), 1 with no message (the link failed
  // twice), 18 (time-out).
  virtual void tranFailed_v2(Nalvo64_NalvyTranSdk* engine, int32_t result,
                             const std::optional<std::string>& msg) {
    (void)engine, (void)result, (void)msg;
  }
  // The service does not take key agreement for this request (result 180);
  // `data` is its reply body.
  virtual void tranFailed(int32_t result, const std::string& data) { (void)result, (void)data; }
};

class Nalvo64_NalvyTranSdk {
 public:
  static constexpr int32_t kResultOk = 0;
  static constexpr int32_t kResultNetwork = 1;
  static constexpr int32_t kResultInProcess = 6;
  static constexpr int32_t kResultPackError = 16;
  static constexpr int32_t kResultNoRequest = 17;
  static constexpr int32_t kResultTimeout = 18;
  static constexpr int32_t kReplyNoKeyAgreement = 180;

  static std::shared_ptr<Nalvo64_NalvyTranSdk> initWithNalvoSdk(
      std::shared_ptr<Nalvo64_NalvySdk> sdk,
      std::weak_ptr<Nalvo64_NalvyTranCallbackProtocol_v2> delegate);

  // 0 when sent (a delegate call follows), 6 while a transfer awaits its
  // reply, 1 or 18 for the link's refusals, 17 for other refusals or an
  // empty request.
  int32_t sendToNalvoTran(uint32_t appid, uint16_t role, const std::string& data);
  int32_t sendToNalvoTranECDH(uint32_t appid, uint16_t role, const std::string& data);

  bool isInTranProcess() const;

 private:
  Nalvo64_NalvyTranSdk() = default;

  std::shared_ptr<Nalvo64_NalvySdk> sdk_;
  std::weak_ptr<Nalvo64_NalvyTranCallbackProtocol_v2> delegate_;
};
