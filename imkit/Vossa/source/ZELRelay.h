// ZELRelay: passes the application's opaque bytes to the service's
// pass-through command and hands the answer back unchanged. With encryption
// it goes under the signed-in account's key and needs a signed-in account;
// without, it is one of the transport's zero-key commands. Main thread;
// answers arrive on the main thread. One process-wide instance.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zel {
inline constexpr const char* kCmdPassthrough = "imopen_passthrough.callback";
inline constexpr const char* kTextNilData = "nil data";
inline constexpr const char* kTextInvalidTimeout = "invalid timeout";
inline constexpr const char* kTextUserNeedLogin = "user need login";
inline constexpr const char* kTextParseReply = "parse response package fail";
}  // namespace zel

class ZELRelay {
 public:
  using Succ = std::function<void(const std::string& data)>;
  using Fail = std::function<void(int32_t code, const std::string& err)>;

  static ZELRelay& sharedInstance();

  // 1 when refused (the failure block has run before the call returns), 0
  // when handed to the transport. No data is none; the time-out goes to
  // the transport unchanged.
  int32_t SendDataWithEncryption(const std::optional<std::string>& data, Succ succ, Fail fail);
  int32_t SendDataWithEncryption(const std::optional<std::string>& data, int32_t timeout,
                                 Succ succ, Fail fail);
  int32_t SendDataWithoutEncryption(const std::optional<std::string>& data, Succ succ, Fail fail);
  int32_t SendDataWithoutEncryption(const std::optional<std::string>& data, int32_t timeout,
                                    Succ succ, Fail fail);

 private:
  ZELRelay() = default;
  static int32_t send(const char* cmd, bool needsLogin, const std::optional<std::string>& data,
                      int32_t timeout, Succ succ, Fail fail);
};
