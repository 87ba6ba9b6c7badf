// The app info record of an AV context: the facts about the application
// and the signed-in user that the lower layers put into their packets. The
// context owns one CAVMultiAppInfo for its life and fills it (SDK app id,
// version and the user's identifier at construction, the tiny id when the
// IM channel is ready, service type, command value and relation id when a
// room is entered); the application commands and the room keep counted
// references and read it. Main thread; not locked.
//
// CAVAppInfo holds the account part, CAVMultiAppInfo adds the room part and
// forwards the account part to its inner CAVAppInfo.
#pragma once

#include <cstdint>
#include <string>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/xprefcount.h"

// The service type the context gives the app info when a room is entered,
// and the command value (the relation type of an entered room).
inline constexpr uint32_t kAVMultiServiceType = 7;
inline constexpr uint32_t kAVMultiCommandValue = 6;
// The terminal (SDK environment) type of this client.
inline constexpr uint32_t kAVAppTerminalType = 2;

// The application's extra facts about the user: its identifier.
class IAVAppCustomInfo : public CRefCountSafe {};

namespace OpenApp {

class ICustomInfo : public IAVAppCustomInfo {
 public:
  virtual std::string GetIdentifier() const = 0;
  virtual void SetIdentifier(const std::string& identifier) = 0;
};

class CCustomInfo : public ICustomInfo {
 public:
  std::string GetIdentifier() const override { return m_identifier; }
  void SetIdentifier(const std::string& identifier) override { m_identifier = identifier; }

 private:
  std::string m_identifier;
};

// A new custom info (count 1, empty identifier); false for a null out.
bool CreateCustomInfo(ICustomInfo** out);

}  // namespace OpenApp

class IAVAppInfo : public CRefCountSafe {
 public:
  virtual uint32_t GetSdkAppId() const = 0;
  virtual void SetSdkAppId(uint32_t sdkAppId) = 0;
  virtual uint32_t GetSdkVersion() const = 0;
  virtual void SetSdkVersion(uint32_t version) = 0;
  virtual uint64_t GetTinyId() const = 0;
  virtual void SetTinyId(uint64_t tinyId) = 0;
  // Always kAVAppTerminalType.
  virtual uint32_t GetTerminalType() const = 0;
  virtual std::string GetDataDir() const = 0;
  virtual void SetDataDir(const std::string& dataDir) = 0;
  // Keeps one reference to `info` (the previous one is released; null
  // clears it).
  virtual void SetCustomInfo(IAVAppCustomInfo* info) = 0;
  // The custom info with a new reference for the caller; false (and null)
  // when there is none or `out` is null.
  virtual bool GetCustomInfo(IAVAppCustomInfo** out) const = 0;
};

class CAVAppInfo : public IAVAppInfo {
 public:
  CAVAppInfo() = default;
  ~CAVAppInfo() override;

  uint32_t GetSdkAppId() const override { return m_sdkAppId; }
  void SetSdkAppId(uint32_t sdkAppId) override { m_sdkAppId = sdkAppId; }
  uint32_t GetSdkVersion() const override { return m_sdkVersion; }
  void SetSdkVersion(uint32_t version) override { m_sdkVersion = version; }
  uint64_t GetTinyId() const override { return m_tinyId; }
  void SetTinyId(uint64_t tinyId) override { m_tinyId = tinyId; }
  uint32_t GetTerminalType() const override { return kAVAppTerminalType; }
  std::string GetDataDir() const override { return m_dataDir; }
  void SetDataDir(const std::string& dataDir) override { m_dataDir = dataDir; }
  void SetCustomInfo(IAVAppCustomInfo* info) override;
  bool GetCustomInfo(IAVAppCustomInfo** out) const override;

 private:
  uint32_t m_sdkAppId = 0;
  uint32_t m_sdkVersion = 0;
  uint64_t m_tinyId = 0;
  std::string m_dataDir;
  IAVAppCustomInfo* m_pCustomInfo = nullptr;
};

class AVMultiAppInfo : public IAVAppInfo {
 public:
  virtual uint32_t GetRoomId() const = 0;
  virtual void SetRoomId(uint32_t roomId) = 0;
  virtual const CBIBuffer& GetKey() const = 0;
  // Copies the bytes; 0 bytes make the key empty.
  virtual void SetKey(const void* bytes, uint32_t length) = 0;
  virtual uint32_t GetServiceType() const = 0;
  virtual void SetServiceType(uint32_t serviceType) = 0;
  virtual uint32_t GetCommandValue() const = 0;
  virtual void SetCommandValue(uint32_t value) = 0;
  virtual uint32_t GetRelationId() const = 0;
  virtual void SetRelationId(uint32_t relationId) = 0;
};

class CAVMultiAppInfo : public AVMultiAppInfo {
 public:
  // Prefer CreateAVMultiAppInfo, which reports whether the inner record
  // was made.
  CAVMultiAppInfo();
  ~CAVMultiAppInfo() override;

  uint32_t GetSdkAppId() const override { return m_pAppInfo->GetSdkAppId(); }
  void SetSdkAppId(uint32_t sdkAppId) override { m_pAppInfo->SetSdkAppId(sdkAppId); }
  uint32_t GetSdkVersion() const override { return m_pAppInfo->GetSdkVersion(); }
  void SetSdkVersion(uint32_t version) override { m_pAppInfo->SetSdkVersion(version); }
  uint64_t GetTinyId() const override { return m_pAppInfo->GetTinyId(); }
  void SetTinyId(uint64_t tinyId) override { m_pAppInfo->SetTinyId(tinyId); }
  uint32_t GetTerminalType() const override { return m_pAppInfo->GetTerminalType(); }
  std::string GetDataDir() const override { return m_pAppInfo->GetDataDir(); }
  void SetDataDir(const std::string& dataDir) override { m_pAppInfo->SetDataDir(dataDir); }
  void SetCustomInfo(IAVAppCustomInfo* info) override { m_pAppInfo->SetCustomInfo(info); }
  bool GetCustomInfo(IAVAppCustomInfo** out) const override { return m_pAppInfo->GetCustomInfo(out); }

  uint32_t GetRoomId() const override { return m_roomId; }
  void SetRoomId(uint32_t roomId) override { m_roomId = roomId; }
  const CBIBuffer& GetKey() const override { return m_key; }
  void SetKey(const void* bytes, uint32_t length) override;
  uint32_t GetServiceType() const override { return m_serviceType; }
  void SetServiceType(uint32_t serviceType) override { m_serviceType = serviceType; }
  uint32_t GetCommandValue() const override { return m_commandValue; }
  void SetCommandValue(uint32_t value) override { m_commandValue = value; }
  uint32_t GetRelationId() const override { return m_relationId; }
  void SetRelationId(uint32_t relationId) override { m_relationId = relationId; }

 private:
  CAVAppInfo* m_pAppInfo;
  uint32_t m_roomId = 0;
  CBIBuffer m_key;
  uint32_t m_serviceType = 0;
  uint32_t m_commandValue = 0;
  uint32_t m_relationId = 0;
};

// A new app info (count 1, everything 0 or empty) in `out`; false when
// `out` is null.
bool CreateAVMultiAppInfo(CAVMultiAppInfo** out);
