#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomStateHandler.h"

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRefAssign.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomInfo.h"

namespace {
constexpr const char* kRoomHandlerModule = "CmdCode";
constexpr const char* kRoomHandlerFunction = "Callback";
constexpr const char* kRequestHandlerSource = "platform_client/Mobile/AVGSDK/RoomLogic/RoomRequestHandler";
constexpr const char* kPBRequestHandlerSource = "platform_client/Mobile/AVGSDK/RoomLogic/RoomPBRequestHandler";
constexpr const char* kPBAcceptHandlerSource = "platform_client/Mobile/AVGSDK/RoomLogic/RoomPBAcceptHandler";
constexpr const char* kQuitHandlerSource = "platform_client/Mobile/AVGSDK/RoomLogic/RoomQuitHandler";
constexpr int kRoomHandlerLogLevel = 5;
}  // namespace

void AVGRoomLogRequestCallback(bool protobuf, int32_t result, int32_t retCode, uint32_t roomId, bool newRoom) {
  LogWriter::Print(LogWriter::Instance(), kRoomHandlerLogLevel, kRoomHandlerModule,
                   protobuf ? kPBRequestHandlerSource : kRequestHandlerSource, protobuf ? 177 : 172,
                   kRoomHandlerFunction, "Request Callback(eResult=%ld, nRetCode=%ld, dwRoomID=%lu, bNewRoom=%u)",
                   static_cast<long>(result), static_cast<long>(retCode), static_cast<unsigned long>(roomId),
                   newRoom ? 1u : 0u);
}

void AVGRoomLogAcceptCallback(int32_t result, int32_t retCode, uint32_t roomId) {
  LogWriter::Print(LogWriter::Instance(), kRoomHandlerLogLevel, kRoomHandlerModule, kPBAcceptHandlerSource, 173,
                   kRoomHandlerFunction, "Accept Callback(eResult=%ld, nRetCode=%ld, dwRoomID=%lu)",
                   static_cast<long>(result), static_cast<long>(retCode), static_cast<unsigned long>(roomId));
}

void AVGRoomLogQuitCallback(int32_t result, int32_t retCode, uint32_t roomId) {
  LogWriter::Print(LogWriter::Instance(), kRoomHandlerLogLevel, kRoomHandlerModule, kQuitHandlerSource, 120,
                   kRoomHandlerFunction, "Quit Callback(eResult=%ld, nRetCode=%ld, dwRoomID=%lu)",
                   static_cast<long>(result), static_cast<long>(retCode), static_cast<unsigned long>(roomId));
}

// --- CRoomStateHandler -------------------------------------------------------------

CRoomStateHandler::~CRoomStateHandler() {
  SetRoomInfo(nullptr);
  SetRoomLogicProxy(nullptr);
}

void CRoomStateHandler::SetRoomLogicProxy(RoomLogicProxy* proxy) { AVGRefAssign(m_pRoomLogicProxy, proxy); }

void CRoomStateHandler::SetRoomInfo(tagRoomInfo* info) { AVGRefAssign(m_pRoomInfo, info); }

ICoreRoomLogic* CRoomStateHandler::AcquireRoomLogic() {
  ICoreRoomLogic* roomLogic = nullptr;
  if (!m_pRoomLogicProxy || !m_pRoomLogicProxy->GetRefObject(&roomLogic)) return nullptr;
  return roomLogic;
}

bool CRoomStateHandler::FillFromRoomState(ICoreRoomLogic* roomLogic, tagAVGAbilityOption* option) {
  if (!roomLogic || !option) return false;
  tagAVGServerAddr server;
  if (!roomLogic->GetCurServer(&server)) return false;
  option->general.bTCP = server.cTcp;
  return true;
}

// --- CRoomQuitHandler --------------------------------------------------------------

CRoomQuitHandler::CRoomQuitHandler() {
  m_dwKind = kRoomHandlerQuit;
  m_pszLogTag = kRoomHandlerModule;
}

CRoomQuitHandler::~CRoomQuitHandler() {
  if (m_pSend) m_pSend->Release();
}

bool CRoomQuitHandler::Quit(tagRoomInfo* info, uint32_t quitFlag, IAVGRoomQuitCallback* callback) {
  ICoreRoomLogic* roomLogic = AcquireRoomLogic();
  if (!roomLogic) return false;
  const uint32_t state = roomLogic->GetRoomState();
  bool sent = false;
  if (state == kRoomStateAccepting || state == kRoomStateInRoom) {
    SetRoomInfo(info);
    Cs0x11_0x12::tagDataSend* send = Cs0x11_0x12::NewDataSend(quitFlag);
    AVGRefAssign(m_pSend, send);
    send->Release();
    SetCallback(callback);
    IAVGCsProcessor* processor = nullptr;
    CRefObjectProxy<IAVGCsProcessor>* proxy = GetProcessorProxy();
    if (proxy && proxy->GetRefObject(&processor) && processor) {
      ICoreCsProcessor* core = dynamic_cast<ICoreCsProcessor*>(processor);
      if (core && core->GetCsState() > kCsStateConnecting && SendCmdData(m_pSend, 1)) {
        roomLogic->SetRoomState(kRoomStateQuitting);
        sent = true;
      }
      processor->Release();
    }
  }
  roomLogic->Release();
  return sent;
}

void CRoomQuitHandler::EndUnsent() {
  tagRoomInfo* info = GetRoomInfo();
  const uint32_t roomId = info ? info->dwRoomID.load() : 0;
  ICoreRoomLogic* roomLogic = AcquireRoomLogic();
  if (!roomLogic) return;
  roomLogic->SetStateHandler(nullptr);
  roomLogic->SetRoomState(kRoomStateIdle);
  if (IAVGRoomQuitCallback* callback = GetCallback()) {
    callback->AddRef();
    SetCallback(nullptr);
    roomLogic->Quit_AsynCallback(callback, kCsCmdResultTimeout, nullptr, roomId);
    callback->Release();
  }
  roomLogic->Release();
}

void CRoomQuitHandler::OnCsStateChanged(uint32_t, uint32_t newState) {
  if (newState == kCsStateConnecting) return;
  AddRef();
  // A quit sent again goes without the safe flag: its outcome arrives on
  // the processor's thread.
  if (newState == kCsStateIdle || !SendCmdData(m_pSend, 0)) EndUnsent();
  Release();
}

void CRoomQuitHandler::HandleReplyData(int32_t& result, Cs0x11_0x12::tagDataSend*, Cs0x11_0x12::tagDataReply* reply) {
  result = (reply && reply->nResult == 0) ? kCsCmdResultOk : kCsCmdResultFail;
}

void CRoomQuitHandler::Callback(int32_t result, Cs0x11_0x12::tagDataSend*, Cs0x11_0x12::tagDataReply* reply) {
  const int32_t retCode = reply ? static_cast<int32_t>(reply->nResult) : 1;
  tagRoomInfo* info = GetRoomInfo();
  const uint32_t roomId = info ? info->dwRoomID.load() : 0;
  ICoreRoomLogic* roomLogic = AcquireRoomLogic();
  if (!roomLogic) return;
  if (roomLogic->GetRoomState() == kRoomStateQuitting) {
    roomLogic->SetStateHandler(nullptr);
    roomLogic->SetRoomState(kRoomStateIdle);
  }
  if (IAVGRoomQuitCallback* callback = GetCallback()) {
    callback->AddRef();
    SetCallback(nullptr);
    AVGRoomLogQuitCallback(result, retCode, roomId);
    roomLogic->Quit_AsynCallback(callback, result, reply, roomId);
    callback->Release();
  }
  roomLogic->Release();
}

template class CRoomRequestHandlerT<Cs0x09_0x0A::CCmdCodec>;
template class CRoomPBRequestHandlerT<Cs0x109_0x10A::CCmdCodec>;
template class CRoomPBAcceptHandlerT<Cs0x10D_0x10E::CCmdCodec>;
