// corvane::av::AVRoomMultiImpl: the context's one room object. The context
// makes it for each entry once the enter-room command has brought the key
// and the room servers; the room adopts the context's room session
// (Init), asks it to request the room (EnterRoom), turns the request and
// quit answers into its delegate's OnEnterRoomComplete / OnExitRoomComplete
// and leaves again (ExitRoom). Main thread only; no locks.
//
// The adapters the session holds (request and quit callbacks, session
// sink) are counted and outlive the room: the destructor clears their
// hooks first, so a late answer does nothing.
//
// "Initialised" means the room holds a session; "entered" that the session
// yields its room, audio and video logic and the room logic is in state 3.
//
// The member, server and redirect events of the session sink are kept in
// the order heard (RoomEvents) until the room's member list and event
// handling take them over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "avkit/client/AVRoomMulti.h"

class CAVGSession;
class CAVMultiAppInfo;
class bi_array;
class tag_bi_buf;
struct tagCsCmdDataReply;
template <class THost>
class CAVGRoomRequestCallback;
template <class THost>
class CAVGRoomQuitCallback;
template <class THost>
class CAVGSessionSink;
namespace Cs0x109_0x10A {
struct tagUserEntry;
}
namespace Sc0x4F_0x50 {
struct tagDataRecv;
}

namespace corvane::av {

class AVContextImpl;

class AVRoomMultiImpl : public AVRoomMulti {
 public:
  AVRoomMultiImpl(CAVMultiAppInfo* app_info, AVContextImpl* context);
  ~AVRoomMultiImpl() override;
  AVRoomMultiImpl(const AVRoomMultiImpl&) = delete;
  AVRoomMultiImpl& operator=(const AVRoomMultiImpl&) = delete;

  const Info& GetRoomInfo() override;
  uint64_t GetRoomId() override;
  int32_t GetRoomType() override;

  // Adopts `session` (reference added), registers the room's sink with the
  // context's sink manager, gives the session the audio category and
  // starts its media engine. True when already initialised (nothing
  // changes), false without a session.
  bool Init(const InfoForEnterRoom& info, CAVGSession* session);
  void Uninit();
  // 1 before Init or when the session refuses, 1004 without a delegate,
  // 1001 / 1003 / 1002 while the room logic requests / is in the room /
  // quits; 0: the outcome comes as the delegate's OnEnterRoomComplete.
  int32_t EnterRoom(AVRoomMulti::Delegate* delegate, const RoomInfoInternal* info);
  // 1201 unless entered; 0: the outcome comes as OnExitRoomComplete (the
  // reason, when it is not 0, else the quit's code). Reasons 1005 and
  // 10003 close at once (mode 2).
  int32_t ExitRoom(int32_t reason);

  bool IsInited() const { return inited_; }
  bool IsEntered() const;
  AVRoomMulti::Delegate* GetDelegate() const { return room_delegate_; }
  const InfoForEnterRoom& GetInfoForEnterRoom() const { return info_for_enter_room_; }
  CAVGSession* GetSession() const { return session_; }

  // The room's network type (a public one), kept until the room's quality
  // part takes it.
  void SetNetType(int32_t net_type) { room_events_.push_back("SetNetType(" + std::to_string(net_type) + ")"); }

  // The network class of a room-layer network type (0 to 13; others 0).
  static uint32_t PeerClassOf(int32_t net_type);

  // The session events the room hears, by name, in the order heard.
  const std::vector<std::string>& RoomEvents() const { return room_events_; }

 private:
  void OnRoomRequestCallbackInternal(int32_t result, tagCsCmdDataReply* reply, uint32_t room_id, bool new_room,
                                     uint32_t extra, const std::vector<Cs0x109_0x10A::tagUserEntry>& entries);
  void OnEnterFailedQuitCallback(int32_t result, tagCsCmdDataReply* reply, uint32_t room_id);
  void OnRoomQuitCallbackInternal(int32_t result, tagCsCmdDataReply* reply, uint32_t room_id);
  // Maps a reply's server code; logs it with `what`.
  int32_t MappedReplyCode(const char* function, const char* what, int32_t result, tagCsCmdDataReply* reply);

  // The session sink's hooks.
  void OnStateChanged(uint32_t old_state, uint32_t new_state);
  void OnUserDelete(bi_array* users);
  void OnUserInfoUpdate(bi_array* users);
  void OnUserJoin(bi_array* users);
  void OnUserVideoStateChanged(Sc0x4F_0x50::tagDataRecv* states);
  void OnHelloBegin(uint32_t* clock, uint16_t* process_cpu, uint16_t* total_cpu);
  void OnServerRefused(uint16_t sub_cmd, int32_t code);
  void OnConnectBreakup();
  void OnServerKickOut(uint8_t client_type);
  void OnSelfAudioBeSelected(bool selected);
  void OnIpRedirect(const tag_bi_buf* addresses, uint32_t value, uint32_t reserved);
  void OnIpRedirectStatus(uint32_t error, uint32_t status);
  void OnUserSwitch(const std::vector<uint64_t>& started, const std::vector<uint64_t>& stopped,
                    const std::vector<uint64_t>& blacklisted, const std::vector<uint64_t>& unblacklisted);

  CAVMultiAppInfo* app_info_;
  AVContextImpl* context_;
  AVRoomMulti::Delegate* room_delegate_ = nullptr;
  AVRoom::Delegate* room_delegate_base_ = nullptr;
  int32_t exit_reason_ = 0;
  CAVGRoomRequestCallback<AVRoomMultiImpl>* request_callback_;
  CAVGRoomQuitCallback<AVRoomMultiImpl>* enter_failed_quit_callback_;
  CAVGRoomQuitCallback<AVRoomMultiImpl>* quit_callback_;
  RoomInfoInternal room_info_;
  CAVGSession* session_ = nullptr;
  CAVGSessionSink<AVRoomMultiImpl>* session_sink_;
  bool inited_ = false;
  InfoForEnterRoom info_for_enter_room_;
  std::vector<std::string> room_events_;
};

}  // namespace corvane::av
