// The public room: HVXRoom (room id and type), the multi-user room object
// HVXMultiRoomimpl that an accepted enterRoom makes, and the delegates of
// its two changes. The room object keeps no room state: every call goes to
// the native room the context's native context has now (none: the getters
// answer none or 0, the changes 1201). Main thread only; the changes'
// completions arrive there.
//
// A change keeps the room object and its delegate alive until its
// completion has run; otherwise the delegates are not held (weak).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXMultiParam.h"

namespace corvane::av {
class AVRoomMulti;
}
class HVXContextImpl;

class HVXChangeDelegate {
 public:
  virtual ~HVXChangeDelegate() = default;
  virtual void OnChangeAuthority(int /*result*/) {}
};

class HVXChangeRoleDelegate {
 public:
  virtual ~HVXChangeRoleDelegate() = default;
  virtual void OnChangeRoleDelegate(int /*result*/) {}
};

class HVXRoom {
 public:
  virtual ~HVXRoom() = default;
  uint64_t roomId() const { return roomId_; }
  int64_t roomType() const { return roomType_; }

 protected:
  uint64_t roomId_ = 0;
  int64_t roomType_ = 0;
};

class HVXMultiRoomimpl : public HVXRoom, public std::enable_shared_from_this<HVXMultiRoomimpl> {
 public:
  explicit HVXMultiRoomimpl(const std::shared_ptr<HVXContextImpl>& context);
  ~HVXMultiRoomimpl() override;

  std::shared_ptr<HVXContextImpl> context() const { return context_.lock(); }
  void setContext(const std::shared_ptr<HVXContextImpl>& context) { context_ = context; }
  // The native room of the context's native context; null without either.
  corvane::av::AVRoomMulti* getNativeObj() const;
  corvane::av::AVRoomMulti* nativeRoom() const { return getNativeObj(); }
  void setNativeRoom(corvane::av::AVRoomMulti* room) { nativeRoom_ = room; }

  int64_t roomtype() const { return 2; }
  // The native room's (0 without one).
  uint64_t roomId() const;
  int getEndpointCount() const;
  // None without a native room; else the endpoints in the native order.
  std::optional<std::vector<std::shared_ptr<HVXEndpointImpl>>> GetEndpointList() const;
  std::shared_ptr<HVXEndpointImpl> GetEndpointByIndex(int index) const;
  std::shared_ptr<HVXEndpointImpl> GetEndpointById(const std::string& identifier) const;
  // The native quality text with the Wi-Fi name appended (none without a
  // native room).
  std::optional<std::string> getQualityTips() const;
  // Decimal texts by key; none without a native room.
  std::optional<std::map<std::string, std::string>> GetQualityParam() const;
  // The sixteen words as decimal texts; none without a native room or
  // when the native room refuses.
  std::optional<std::vector<std::string>> getStatisticsParam() const;

  int ChangeAuthoritybyBit(uint64_t bits, const std::optional<std::string>& buffer,
                           const std::shared_ptr<HVXChangeDelegate>& delegate);
  int ChangeAVControlRole(const std::optional<std::string>& role,
                          const std::shared_ptr<HVXChangeRoleDelegate>& delegate);
  // The completions: 0 after telling the stored delegate, 1 without one.
  int ChangeAuthoritycallback(int code);
  int ChangeRolecallback(int code);

  // The SSID of the current Wi-Fi network, none when not known.
  static std::optional<std::string> getWifiName();

 private:
  static void AuthorityDone(int32_t code, void* user_data);
  static void RoleDone(int32_t code, void* user_data);

  std::weak_ptr<HVXChangeDelegate> avChangeDelegate_;
  std::weak_ptr<HVXChangeRoleDelegate> avChangeRoleDelegate_;
  std::weak_ptr<HVXContextImpl> context_;
  corvane::av::AVRoomMulti* nativeRoom_ = nullptr;
  // Held while a change is pending.
  std::shared_ptr<HVXMultiRoomimpl> authorityKeepAlive_;
  std::shared_ptr<HVXChangeDelegate> authorityDelegateHeld_;
  std::shared_ptr<HVXMultiRoomimpl> roleKeepAlive_;
  std::shared_ptr<HVXChangeRoleDelegate> roleDelegateHeld_;
};
