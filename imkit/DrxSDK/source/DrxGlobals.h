// DrxGlobals: the process-wide references through which the transport
// framework's modules reach one another. The facade creates the framework
// instances once at start-up, in order, and records them here; they live
// for the process. Modules read the references on "drxthread" only (the
// data adapter and the event sink, recorded while that thread already runs,
// are atomic); a reference that is still null means that instance does not
// exist (yet), and its users behave as without it. Tests set the ones they
// need and clear them again (reset()).
#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <string>

class CServerListModule;
class CServerListInfo;
class CConnModeInfo;
class CConfigModule;
class DRXParamMgr;
class DRXNetworkEnv;
class DrxDataAdapter;
class DrxEventSink;
class DRXPacketModule;
class IDRXNetworkMgrInterface;
class AuthModule;
class DRXHttpSysEngine;

// Command names registered for one link type ("TCP" or "HTTP"); entries are
// never removed.
struct RegProxyCommands {
  std::set<std::string> tcp;
  std::set<std::string> http;
  bool IsTcp(const std::string& cmd) const { return tcp.count(cmd) > 0; }
  bool IsHttp(const std::string& cmd) const { return http.count(cmd) > 0; }
  bool IsAny(const std::string& cmd) const { return IsTcp(cmd) || IsHttp(cmd); }
};

// When the last frame went out and whether the system clock changed since:
// the connection manager reconnects a link that stayed idle too long.
struct DrxIdleMarker {
  uint32_t lastSendTime = 0;  // seconds since 1970, 0 = none
  uint32_t clockChanged = 0;  // 0 or 1
};

// The references other than the two below, which reset() puts back whole.
struct DrxGlobalsPlain {
  unsigned appId = 0;
  DRXPacketModule* packetModule = nullptr;
  IDRXNetworkMgrInterface* networkMgr = nullptr;
  CServerListModule* serverList = nullptr;
  CServerListInfo* serverListInfo = nullptr;
  CConnModeInfo* connModeInfo = nullptr;
  CConfigModule* configModule = nullptr;
  AuthModule* authModule = nullptr;
  DRXHttpSysEngine* httpSysEngine = nullptr;
  DRXParamMgr* paramMgr = nullptr;
  DRXNetworkEnv* netEnv = nullptr;
  RegProxyCommands regProxy;
  DrxIdleMarker idle;
  uint16_t languageId = 2052;
  uint32_t openAppId = 0;
};

struct DrxGlobals : DrxGlobalsPlain {
  static DrxGlobals& shared() {
    // Never destroyed: "drxthread" reads it until the process ends.
    static DrxGlobals* globals = new DrxGlobals();
    return *globals;
  }
  void reset() {
    static_cast<DrxGlobalsPlain&>(*this) = DrxGlobalsPlain();
    dataAdapter = nullptr;
    eventSink = nullptr;
  }

  // Read on "drxthread" also by the Wi-Fi sign-in detector, which runs
  // there from its creation on while the facade goes on recording the
  // references on the main thread.
  std::atomic<DrxDataAdapter*> dataAdapter{nullptr};
  std::atomic<DrxEventSink*> eventSink{nullptr};
};
