// DrxGlobals: the process-wide references through which the transport
// framework's modules reach one another. The facade creates the framework
// instances once at start-up, in order, and records them here; they live
// for the process. Modules read the references on "drxthread" only; a
// reference that is still null means that instance does not exist (yet),
// and its users behave as without it. Tests set the ones they need and
// clear them again (reset()).
#pragma once

class CServerListModule;
class CServerListInfo;
class CConnModeInfo;
class CConfigModule;
class DRXParamMgr;
class DRXNetworkEnv;

struct DrxGlobals {
  static DrxGlobals& shared() {
    static DrxGlobals globals;
    return globals;
  }
  void reset() { *this = DrxGlobals(); }

  unsigned appId = 0;
  CServerListModule* serverList = nullptr;
  CServerListInfo* serverListInfo = nullptr;
  CConnModeInfo* connModeInfo = nullptr;
  CConfigModule* configModule = nullptr;
  DRXParamMgr* paramMgr = nullptr;
  DRXNetworkEnv* netEnv = nullptr;
};
