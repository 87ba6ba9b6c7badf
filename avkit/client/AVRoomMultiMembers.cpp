// The room's members: endpoints, the member reports, the speaking list and
// the parking of members whose identifiers are not cached yet.
#include <algorithm>
#include <set>
#include <utility>

#include "avkit/XPlatform/xputil/bi_container.h"
#include "avkit/client/AVContextImpl.h"
#include "avkit/client/AVEndpointImpl.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/client/IMChannel/IMChannelCallbacks.h"
#include "avkit/client/OpenLogic/IdToIdJob.h"
#include "avkit/client/Config/AVMultiAppInfo.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGUserInfo.h"

namespace corvane::av {

namespace avmembers_detail {

constexpr const char* kSource = "client/av_room_multi_impl";
constexpr const char* kModule = "Client";
constexpr int kLogError = 2;
constexpr int kLogInfo = 4;
constexpr int32_t kScreenVideoSource = 2;

using Users = std::vector<CScopePtr<tagAVGUserInfo>>;
using EventLists = std::vector<std::pair<AVRoom::EndpointEventId, std::vector<std::string>>>;

// The member records of an array, held.
Users UsersOf(bi_array* array) {
  // Each record in the result has its own reference, so callers can change or drop the array while
  // they walk the list. A null array gives an empty list, and objects that are not user records
  // are passed over.
  Users users;
  if (!array) return users;
  const int32_t count = array->GetCount();
  // A negative count would become a huge size_t in the cast, so it is raised to 0 before
  // reserving.
  users.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int32_t i = 0; i < count; ++i) {
    bi_object* object = nullptr;
    if (!array->GetObject(i, &object) || !object) continue;
    // The list takes its reference before the one from GetObject is released on the next line; the
    // other order could free the record in between.
    if (auto* user = dynamic_cast<tagAVGUserInfo*>(object)) users.emplace_back(user);
    object->Release();
  }
  return users;
}

EndpointInfoInternal InfoOf(const tagAVGUserInfo& user, const std::string& identifier) {
  // Audio is not filled in here and keeps its default. Callers that need it set it afterwards, as
  // ReplayPending does for video state and speaking records.
  EndpointInfoInternal info;
  info.identifier = identifier;
  info.member_attribute = user.cClientType;
  info.has_camera_video = user.HasVideo();
  info.has_screen_video = user.HasScreenShare();
  info.tiny_id = user.u64Uin;
  return info;
}

// An empty result means the identifier is not known yet. Callers then either fetch it through
// TinyId2OpenId or pass the member over.
std::string IdentifierOf(uint64_t tiny_id) { return CAVIdentifierMap::GetInstance()->GetIdentifierByTinyId(tiny_id); }

// A fresh array holding `users`.
CScopePtr<bi_array> ArrayOf(const Users& users) {
  bi_array* array = nullptr;
  // A null result means the array could not be made. An empty list of users still gives a real,
  // empty array, which TinyId2OpenId relies on when it starts a new parking array.
  if (!bi_create_array(&array) || !array) return CScopePtr<bi_array>();
  for (const CScopePtr<tagAVGUserInfo>& user : users) array->InsertObject(-1, user.get());
  CScopePtr<bi_array> held(array);
  array->Release();
  return held;
}

}  // namespace avmembers_detail

namespace members = avmembers_detail;

#define AVMEMBERS_LOG(level, function, ...) \
  LogWriter::Print(LogWriter::Instance(), level, members::kModule, members::kSource, __LINE__, function, __VA_ARGS__)

// Must stand at the top of a method. Off the main thread it posts the same method with the same
// arguments and returns; on the main thread it falls through to the body. This keeps the endpoint
// and parking maps on one thread for these reports. The task holds the room by a bare pointer, so
// the room has to outlive it.
#define AVMEMBERS_HOP(method, ...)                                                                         \
  if (!HVXBase::IsMainThread()) {                                                                          \
    HVXBase::GetUILoopProxy()->PostTask(HVX_FROM_HERE(members::kSource),                                       \
                                        HVXBase::Bind(&AVRoomMultiImpl::method, HVXBase::Unretained(this), \
                                                      __VA_ARGS__));                                       \
    return;                                                                                                \
  }

// --- queries -----------------------------------------------------------------------

bool AVRoomMultiImpl::EnteredOrLog(const char* function) const {
  // The caller passes its own name, so the one shared error message still shows which call came
  // outside a room.
  if (IsEntered()) return true;
  AVMEMBERS_LOG(members::kLogError, function, "ERROR. AV_ERR_ROOM_NOT_EXIST.");
  return false;
}

int32_t AVRoomMultiImpl::GetEndpointCount() {
  if (!EnteredOrLog("GetEndpointCount")) return 0;
  const auto count = static_cast<int32_t>(endpoint_map_.size());
  AVMEMBERS_LOG(members::kLogInfo, "GetEndpointCount", "GetEndpointCount. count = %d.", static_cast<int>(count));
  return count;
}

int32_t AVRoomMultiImpl::GetEndpointList(AVEndpoint*** endpoints) {
  if (!endpoints) {
    AVMEMBERS_LOG(members::kLogError, "GetEndpointList", "ERROR. GetEndpointList failed. endpoints == NULL.");
    return 0;
  }
  *endpoints = nullptr;
  if (!EnteredOrLog("GetEndpointList")) return 0;
  const auto count = static_cast<int32_t>(endpoint_map_.size());
  // The array is made with new[] and becomes the caller's to delete[]. The endpoints in it stay
  // the room's and are deleted when the member exits. With no members the output stays null and
  // the count is 0.
  if (count > 0) {
    auto** list = new AVEndpoint*[endpoint_map_.size()];
    size_t i = 0;
    for (const auto& [tiny_id, endpoint] : endpoint_map_) list[i++] = endpoint;
    *endpoints = list;
  }
  AVMEMBERS_LOG(members::kLogInfo, "GetEndpointList", "GetEndpointList. count = %d.", static_cast<int>(count));
  return count;
}

AVEndpoint* AVRoomMultiImpl::GetEndpointById(const std::string& identifier) {
  if (!EnteredOrLog("GetEndpointById")) return nullptr;
  const uint64_t tiny_id = CAVIdentifierMap::GetInstance()->GetTinyIdByIdentifier(identifier);
  auto it = endpoint_map_.find(tiny_id);
  // A tiny id of 0 stands for an identifier the map does not know, so it is refused before the
  // search result counts.
  if (tiny_id == 0 || it == endpoint_map_.end()) {
    AVMEMBERS_LOG(members::kLogError, "GetEndpointById", "ERROR. GetEndpointById failed. identifier = %s.",
                  identifier.c_str());
    return nullptr;
  }
  return it->second;
}

AVEndpoint* AVRoomMultiImpl::GetEndpointByVideoSrcType(int32_t type) {
  if (!EnteredOrLog("GetEndpointByVideoSrcType")) return nullptr;
  // Only the screen source, 2, can be looked up this way, and any other type gives null. If
  // several members share a screen, the first in map order is returned.
  if (type != members::kScreenVideoSource) return nullptr;
  for (const auto& [tiny_id, endpoint] : endpoint_map_) {
    if (endpoint->HasScreenVideo()) return endpoint;
  }
  return nullptr;
}

AVEndpointImpl* AVRoomMultiImpl::FindEndpoint(uint64_t tiny_id) {
  if (!EnteredOrLog("FindEndpoint")) return nullptr;
  auto it = endpoint_map_.find(tiny_id);
  // A miss is not logged here, unlike in GetEndpointById: it gives null and leaves the meaning to
  // the caller.
  return it == endpoint_map_.end() ? nullptr : it->second;
}

std::vector<uint64_t> AVRoomMultiImpl::PendingTinyIds(int32_t tinyid_type) const {
  std::vector<uint64_t> ids;
  // Looked up with find, as operator[] would add an empty entry for the type and cannot be used in
  // a const method. An id parked twice under one type can appear twice in the result.
  auto it = pending_user_info_map_.find(tinyid_type);
  if (it == pending_user_info_map_.end()) return ids;
  for (const CScopePtr<tagAVGUserInfo>& user : members::UsersOf(it->second.get())) ids.push_back(user->u64Uin);
  return ids;
}

// --- list operations ---------------------------------------------------------------

void AVRoomMultiImpl::DeliverEvents(const members::EventLists& lists) {
  for (const auto& [event, identifiers] : lists) {
    // The lists go out in the order given, so the caller decides what the delegate hears first.
    // Empty lists make no call.
    if (identifiers.empty()) continue;
    // Read again for each list, because the delegate may be cleared from inside its own callback.
    // The remaining lists are then dropped.
    AVRoomMulti::Delegate* delegate = room_delegate_;
    if (!delegate) return;
    delegate->OnEndpointsUpdateInfo(event, identifiers);
  }
}

void AVRoomMultiImpl::EndpointsEnter(const std::list<EndpointInfoInternal>& infos) {
  if (!EnteredOrLog("EndpointsEnter")) return;
  std::vector<std::string> entered;
  std::vector<std::string> camera_on;
  std::vector<std::string> screen_on;
  for (const EndpointInfoInternal& info : infos) {
    // A member already in the map is passed over with no event, even if its video flags differ.
    // This also covers repeats within one list: for A, A, B the second A finds the first, and
    // entered holds A and B.
    if (endpoint_map_.count(info.tiny_id)) {
      AVMEMBERS_LOG(members::kLogInfo, "EndpointsEnter", "endpoint != NULL, identifier = %s, tiny id = %llu.",
                    info.identifier.c_str(), static_cast<unsigned long long>(info.tiny_id));
      continue;
    }
    auto* endpoint = new AVEndpointImpl(context_, info.tiny_id, info);
    endpoint_map_[info.tiny_id] = endpoint;
    entered.push_back(info.identifier);
    if (info.has_camera_video) camera_on.push_back(info.identifier);
    if (info.has_screen_video) screen_on.push_back(info.identifier);
  }
  // Sent after the whole map is filled, so a delegate that queries the room from the callback
  // finds all the new members. The enter event comes before the video events, which speak of
  // members the delegate should already know.
  DeliverEvents({{EVENT_ID_ENDPOINT_ENTER, entered},
                 {EVENT_ID_ENDPOINT_HAS_CAMERA_VIDEO, camera_on},
                 {EVENT_ID_ENDPOINT_HAS_SCREEN_VIDEO, screen_on}});
}

void AVRoomMultiImpl::EndpointsExit(const std::list<EndpointInfoInternal>& infos) {
  if (!EnteredOrLog("EndpointsExit")) return;
  std::vector<std::string> exited;
  std::vector<std::string> camera_off;
  std::vector<std::string> screen_off;
  std::vector<std::string> audio_off;
  for (const EndpointInfoInternal& info : infos) {
    auto it = endpoint_map_.find(info.tiny_id);
    if (it == endpoint_map_.end()) continue;
    AVEndpointImpl* endpoint = it->second;
    exited.push_back(info.identifier);
    // The streams are read from the endpoint and not from info, so an off event goes out just for
    // a stream the room had as on. This has to happen before the endpoint is deleted below.
    if (endpoint->HasCameraVideo()) camera_off.push_back(info.identifier);
    if (endpoint->HasScreenVideo()) screen_off.push_back(info.identifier);
    if (endpoint->HasAudio()) audio_off.push_back(info.identifier);
    endpoint_map_.erase(it);
    // Pointers to this endpoint given out earlier by the query methods are dead from here on.
    delete endpoint;
  }
  // The reverse of entering: the streams are reported off first and the exit comes last, while the
  // events themselves go out when the members have already left the map.
  DeliverEvents({{EVENT_ID_ENDPOINT_NO_CAMERA_VIDEO, camera_off},
                 {EVENT_ID_ENDPOINT_NO_SCREEN_VIDEO, screen_off},
                 {EVENT_ID_ENDPOINT_NO_AUDIO, audio_off},
                 {EVENT_ID_ENDPOINT_EXIT, exited}});
}

void AVRoomMultiImpl::EndpointsUpdate(const std::list<EndpointInfoInternal>& infos) {
  if (!EnteredOrLog("EndpointsUpdate")) return;
  // Index 0 is camera, 1 is screen and 2 is audio, in these lists and in the two arrays in the
  // loop.
  std::vector<std::string> on[3];
  std::vector<std::string> off[3];
  for (const EndpointInfoInternal& info : infos) {
    auto it = endpoint_map_.find(info.tiny_id);
    if (it == endpoint_map_.end()) {
      // A member not in the map is added with the state in info and is reported through its media
      // events alone.
      auto* endpoint = new AVEndpointImpl(context_, info.tiny_id, info);
      endpoint_map_[info.tiny_id] = endpoint;
      if (info.has_camera_video) on[0].push_back(info.identifier);
      if (info.has_screen_video) on[1].push_back(info.identifier);
      if (info.has_audio) on[2].push_back(info.identifier);
      continue;
    }
    AVEndpointImpl* endpoint = it->second;
    const bool now[3] = {endpoint->HasCameraVideo(), endpoint->HasScreenVideo(), endpoint->HasAudio()};
    const bool wanted[3] = {info.has_camera_video, info.has_screen_video, info.has_audio};
    for (int k = 0; k < 3; ++k) {
      // Only differences are applied and reported. If the camera was on and audio off, and info
      // says camera off and audio on, the member lands in off[0] and on[2], and the screen is left
      // as it was.
      if (now[k] == wanted[k]) continue;
      if (k == 0) endpoint->SetCameraVideo(wanted[k]);
      if (k == 1) endpoint->SetScreenVideo(wanted[k]);
      if (k == 2) endpoint->SetAudio(wanted[k]);
      (wanted[k] ? on[k] : off[k]).push_back(info.identifier);
    }
  }
  // Streams that stopped are reported before streams that started.
  DeliverEvents({{EVENT_ID_ENDPOINT_NO_CAMERA_VIDEO, off[0]},
                 {EVENT_ID_ENDPOINT_NO_SCREEN_VIDEO, off[1]},
                 {EVENT_ID_ENDPOINT_NO_AUDIO, off[2]},
                 {EVENT_ID_ENDPOINT_HAS_CAMERA_VIDEO, on[0]},
                 {EVENT_ID_ENDPOINT_HAS_SCREEN_VIDEO, on[1]},
                 {EVENT_ID_ENDPOINT_HAS_AUDIO, on[2]}});
}

void AVRoomMultiImpl::OnSemiAutoRecvCameraVideo(const std::list<EndpointInfoInternal>& infos) {
  if (!EnteredOrLog("OnSemiAutoRecvCameraVideo")) return;
  std::vector<std::string> identifiers;
  for (const EndpointInfoInternal& info : infos) {
    if (endpoint_map_.count(info.tiny_id)) {
      AVMEMBERS_LOG(members::kLogInfo, "OnSemiAutoRecvCameraVideo", "endpoint != NULL, identifier = %s, tiny id = %llu.",
                    info.identifier.c_str(), static_cast<unsigned long long>(info.tiny_id));
    } else {
      endpoint_map_[info.tiny_id] = new AVEndpointImpl(context_, info.tiny_id, info);
    }
    // Members already in the map are named too, so the delegate gets the full list of those whose
    // camera video is received. Missing ones were just added without an enter event, so a caller
    // that wants that event runs EndpointsEnter first.
    identifiers.push_back(info.identifier);
  }
  if (!identifiers.empty() && room_delegate_) room_delegate_->OnSemiAutoRecvCameraVideo(identifiers);
}

void AVRoomMultiImpl::DeleteAllEndpoints() {
  // The map holds owning bare pointers, so each endpoint is deleted before the entries are
  // cleared. The delegate is told nothing.
  for (auto& [tiny_id, endpoint] : endpoint_map_) delete endpoint;
  endpoint_map_.clear();
}

// --- member reports ----------------------------------------------------------------

void AVRoomMultiImpl::RoomLogic_OnUserJoinInternal(CScopePtr<bi_array> users) {
  AVMEMBERS_HOP(RoomLogic_OnUserJoinInternal, users)
  if (!EnteredOrLog("RoomLogic_OnUserJoinInternal")) return;
  if (!users || users->GetCount() < 1) return;
  std::list<EndpointInfoInternal> entering;
  std::list<uint64_t> unresolved;
  for (const CScopePtr<tagAVGUserInfo>& user : members::UsersOf(users.get())) {
    const std::string identifier = members::IdentifierOf(user->u64Uin);
    AVMEMBERS_LOG(members::kLogInfo, "RoomLogic_OnUserJoinInternal",
                  "OnUserJoin. identifier = %s, tiny id = %llu, cFlag = 0x%x, HasCameraVideo = %d, "
                  "HasScreenVideo = %d.",
                  identifier.c_str(), static_cast<unsigned long long>(user->u64Uin), static_cast<unsigned>(user->cFlag),
                  user->HasVideo() ? 1 : 0, user->HasScreenShare() ? 1 : 0);
    if (identifier.empty()) {
      unresolved.push_back(user->u64Uin);
    } else {
      entering.push_back(members::InfoOf(*user, identifier));
    }
  }
  // The whole report is handed over for parking, including members who already have an identifier.
  // When they are replayed, EndpointsEnter passes over those who are in the map by then.
  if (!unresolved.empty()) TinyId2OpenId(unresolved, users.get(), TINYID_TYPE_JOIN);
  if (!entering.empty()) EndpointsEnter(entering);
}

void AVRoomMultiImpl::RoomLogic_OnUserDeleteInternal(CScopePtr<bi_array> users) {
  AVMEMBERS_HOP(RoomLogic_OnUserDeleteInternal, users)
  if (!EnteredOrLog("RoomLogic_OnUserDeleteInternal")) return;
  if (!users || users->GetCount() < 1) return;
  std::list<EndpointInfoInternal> leaving;
  tagAVGRoomEntryFields& stats = AVGQualityStatistics::GetInstance()->EntryFields();
  for (const CScopePtr<tagAVGUserInfo>& user : members::UsersOf(users.get())) {
    // A member who leaves while its identifier is fetched is not entered
    // by the answer.
    UnparkMember(user->u64Uin);
    const std::string identifier = members::IdentifierOf(user->u64Uin);
    // The member was taken out of the parking arrays before this test, so one whose identifier is
    // still unknown is forgotten as well and does not come back when the answer arrives.
    if (identifier.empty()) {
      AVMEMBERS_LOG(members::kLogError, "RoomLogic_OnUserDeleteInternal", "ERROR. AV_ERR_ENDPOINT_IDENTIFER_IS_NULL.");
      continue;
    }
    AVMEMBERS_LOG(members::kLogInfo, "RoomLogic_OnUserDeleteInternal",
                  "OnRoomUserDelete identifier = %s, tiny id = %llu, HasCameraVideo = %d, HasScreenVideo = %d.",
                  identifier.c_str(), static_cast<unsigned long long>(user->u64Uin), user->HasVideo() ? 1 : 0,
                  user->HasScreenShare() ? 1 : 0);
    // The video flags are left out on purpose of use: EndpointsExit takes the stream state from
    // the stored endpoint.
    EndpointInfoInternal info;
    info.identifier = identifier;
    info.tiny_id = user->u64Uin;
    info.member_attribute = user->cClientType;
    leaving.push_back(info);
    const size_t at = stats.strMembers.find(identifier);
    if (at != std::string::npos) {
      stats.strMembers.erase(at, identifier.size() + 1);
      if (stats.dwMemberCount > 0) --stats.dwMemberCount;
    }
  }
  // An empty list is fine here, as it yields no events.
  EndpointsExit(leaving);
}

void AVRoomMultiImpl::RoomLogic_OnUserInfoUpdateInternal(CScopePtr<bi_array> users) {
  AVMEMBERS_HOP(RoomLogic_OnUserInfoUpdateInternal, users)
  const char* fn = "RoomLogic_OnUserInfoUpdateInternal";
  if (!EnteredOrLog(fn)) return;
  if (!users || users->GetCount() < 1) return;
  std::list<EndpointInfoInternal> entering;
  std::list<EndpointInfoInternal> leaving;
  std::list<uint64_t> unresolved;
  for (const CScopePtr<tagAVGUserInfo>& user : members::UsersOf(users.get())) {
    const std::string identifier = members::IdentifierOf(user->u64Uin);
    const auto tiny = static_cast<unsigned long long>(user->u64Uin);
    const auto flag = static_cast<unsigned>(user->cFlag);
    // Tested before the map lookup below, since a member who has quit is usually still in the map
    // and would otherwise be passed over as already present.
    if (user->HasQuited()) {
      if (identifier.empty()) {
        AVMEMBERS_LOG(members::kLogError, fn, "ERROR. AV_ERR_ENDPOINT_IDENTIFER_IS_NULL.");
        continue;
      }
      AVMEMBERS_LOG(members::kLogInfo, fn,
                    "OnUserInfoUpdate. user leave. identifier = %s, tiny id = %llu, cFlag = 0x%x, hasCameraVideo = "
                    "%d, hasScreenVideo = %d.",
                    identifier.c_str(), tiny, flag, user->HasVideo() ? 1 : 0, user->HasScreenShare() ? 1 : 0);
      leaving.push_back(members::InfoOf(*user, identifier));
      continue;
    }
    // Present members are left alone, so this report does not change their video state. That is
    // the work of RoomLogic_OnUserVideoStateChangedInternal.
    if (endpoint_map_.count(user->u64Uin)) continue;
    AVMEMBERS_LOG(members::kLogInfo, fn,
                  "OnUserInfoUpdate. user enter. identifier = %s, tiny id = %llu, cFlag = 0x%x, hasCameraVideo = %d, "
                  "hasScreenVideo = %d.",
                  identifier.c_str(), tiny, flag, user->HasVideo() ? 1 : 0, user->HasScreenShare() ? 1 : 0);
    if (identifier.empty()) {
      unresolved.push_back(user->u64Uin);
    } else {
      entering.push_back(members::InfoOf(*user, identifier));
    }
  }
  if (!unresolved.empty()) TinyId2OpenId(unresolved, users.get(), TINYID_TYPE_JOIN);
  // Entering goes before leaving, so a member that one report lists both as present and as quit
  // ends up out of the room.
  if (!entering.empty()) EndpointsEnter(entering);
  if (!leaving.empty()) EndpointsExit(leaving);
}

void AVRoomMultiImpl::RoomLogic_OnUserVideoStateChangedInternal(CScopePtr<bi_array> users) {
  AVMEMBERS_HOP(RoomLogic_OnUserVideoStateChangedInternal, users)
  const char* fn = "RoomLogic_OnUserVideoStateChangedInternal";
  if (!EnteredOrLog(fn)) return;
  // Only a null array is refused. An empty one goes on, unlike in the other reports, because it
  // means that nobody has video and the sweep below must turn the streams off.
  if (!users) return;
  std::list<uint64_t> unresolved;
  // The ids with a known identifier that this report mentions; the sweep over the map leaves them
  // alone.
  std::set<uint64_t> reported;
  std::vector<std::string> camera_on;
  std::vector<std::string> screen_on;
  std::vector<std::string> camera_off;
  std::vector<std::string> screen_off;
  for (const CScopePtr<tagAVGUserInfo>& user : members::UsersOf(users.get())) {
    const std::string identifier = members::IdentifierOf(user->u64Uin);
    if (identifier.empty()) {
      unresolved.push_back(user->u64Uin);
      continue;
    }
    const EndpointInfoInternal info = members::InfoOf(*user, identifier);
    reported.insert(info.tiny_id);
    auto it = endpoint_map_.find(info.tiny_id);
    if (it == endpoint_map_.end()) {
      endpoint_map_[info.tiny_id] = new AVEndpointImpl(context_, info.tiny_id, info);
      if (info.has_camera_video) camera_on.push_back(identifier);
      if (info.has_screen_video) screen_on.push_back(identifier);
      continue;
    }
    AVEndpointImpl* endpoint = it->second;
    // Compared before it is set, so a repeated report with the same state causes no event.
    if (endpoint->HasCameraVideo() != info.has_camera_video) {
      endpoint->SetCameraVideo(info.has_camera_video);
      (info.has_camera_video ? camera_on : camera_off).push_back(identifier);
    }
    if (endpoint->HasScreenVideo() != info.has_screen_video) {
      endpoint->SetScreenVideo(info.has_screen_video);
      (info.has_screen_video ? screen_on : screen_off).push_back(identifier);
    }
  }
  // The report is taken as the full list of members with video, so whoever it leaves out has none.
  // If 5, 6 and 7 have cameras on and the report names just 5 with its camera on, 6 and 7 are
  // switched off and land in camera_off.
  for (auto& [tiny_id, endpoint] : endpoint_map_) {
    if (reported.count(tiny_id)) continue;
    if (endpoint->HasCameraVideo()) {
      endpoint->SetCameraVideo(false);
      camera_off.push_back(endpoint->GetId());
    }
    if (endpoint->HasScreenVideo()) {
      endpoint->SetScreenVideo(false);
      screen_off.push_back(endpoint->GetId());
    }
  }
  // Here the started streams go out before the stopped ones, the opposite of EndpointsUpdate.
  const std::pair<EndpointEventId, const std::vector<std::string>*> lists[] = {
      {EVENT_ID_ENDPOINT_HAS_CAMERA_VIDEO, &camera_on},
      {EVENT_ID_ENDPOINT_HAS_SCREEN_VIDEO, &screen_on},
      {EVENT_ID_ENDPOINT_NO_CAMERA_VIDEO, &camera_off},
      {EVENT_ID_ENDPOINT_NO_SCREEN_VIDEO, &screen_off}};
  const char* const names[] = {"EVENT_ID_ENDPOINT_HAS_CAMERA_VIDEO", "EVENT_ID_ENDPOINT_HAS_SCREEN_VIDEO",
                               "EVENT_ID_ENDPOINT_NO_CAMERA_VIDEO", "EVENT_ID_ENDPOINT_NO_SCREEN_VIDEO"};
  for (size_t i = 0; i < std::size(lists); ++i) {
    const std::vector<std::string>& identifiers = *lists[i].second;
    if (identifiers.empty()) continue;
    // Fetched anew on each turn, as in DeliverEvents, since a callback may clear it. The loop is
    // left but the fetch of unknown identifiers below still runs.
    AVRoomMulti::Delegate* delegate = room_delegate_;
    if (!delegate) break;
    delegate->OnEndpointsUpdateInfo(lists[i].first, identifiers);
    AVMEMBERS_LOG(members::kLogInfo, fn, "%s", names[i]);
    for (const std::string& identifier : identifiers) AVMEMBERS_LOG(members::kLogInfo, fn, "%s", identifier.c_str());
  }
  // These records come back through ReplayPending, which passes them to EndpointsUpdate.
  if (!unresolved.empty()) TinyId2OpenId(unresolved, users.get(), TINYID_TYPE_VIDEO_STATE);
}

void AVRoomMultiImpl::AudioLogic_OnUserSwitchInternal(std::vector<uint64_t> started, std::vector<uint64_t> stopped,
                                                      std::vector<uint64_t> third, std::vector<uint64_t> fourth) {
  AVMEMBERS_HOP(AudioLogic_OnUserSwitchInternal, started, stopped, third, fourth)
  UpdateSpeakingEndpointList(std::list<uint64_t>(started.begin(), started.end()),
                             std::list<uint64_t>(stopped.begin(), stopped.end()));
}

void AVRoomMultiImpl::UpdateSpeakingEndpointList(const std::list<uint64_t>& started,
                                                 const std::list<uint64_t>& stopped) {
  const char* fn = "UpdateSpeakingEndpointList";
  if (!EnteredOrLog(fn)) return;
  // Without app info the own id is 0, so no real member is taken for the local user.
  const uint64_t own = app_info_ ? app_info_->GetTinyId() : 0;
  std::vector<std::string> audio_on;
  std::vector<std::string> audio_off;
  std::list<uint64_t> unresolved;
  for (uint64_t tiny_id : started) {
    // The local user's own voice is counted just when it has been selected. The loop over stopped
    // has no such test, so audio that was already on can still be switched off.
    if (tiny_id == own && !self_audio_selected_) continue;
    const std::string identifier = members::IdentifierOf(tiny_id);
    if (identifier.empty()) {
      unresolved.push_back(tiny_id);
      continue;
    }
    auto it = endpoint_map_.find(tiny_id);
    if (it == endpoint_map_.end()) {
      // A speaker can be heard before being reported as a member. The endpoint then starts with
      // audio as its only stream.
      EndpointInfoInternal info;
      info.identifier = identifier;
      info.tiny_id = tiny_id;
      auto* endpoint = new AVEndpointImpl(context_, tiny_id, info);
      endpoint->SetAudio(true);
      endpoint_map_[tiny_id] = endpoint;
      audio_on.push_back(identifier);
    } else if (!it->second->HasAudio()) {
      it->second->SetAudio(true);
      audio_on.push_back(identifier);
    }
  }
  // Speaking reports carry bare ids, while parking needs user records. Records with nothing but
  // the id are made here, and ReplayPending later fills the other fields from the stored endpoint.
  if (!unresolved.empty()) {
    members::Users records;
    for (uint64_t tiny_id : unresolved) {
      auto* user = new tagAVGUserInfo();
      user->u64Uin = tiny_id;
      records.emplace_back(user);
      // The list holds its own reference by now, so the one from new is let go.
      user->Release();
    }
    CScopePtr<bi_array> array = members::ArrayOf(records);
    TinyId2OpenId(unresolved, array.get(), TINYID_TYPE_SPEAKING);
  }
  for (uint64_t tiny_id : stopped) {
    const std::string identifier = members::IdentifierOf(tiny_id);
    if (identifier.empty()) {
      AVMEMBERS_LOG(members::kLogError, fn, "identifier == NULL, tiny id = %llu.", static_cast<unsigned long long>(tiny_id));
      continue;
    }
    auto it = endpoint_map_.find(tiny_id);
    if (it == endpoint_map_.end()) {
      AVMEMBERS_LOG(members::kLogInfo, fn, "endpoint == NULL, tiny id = %llu.", static_cast<unsigned long long>(tiny_id));
      continue;
    }
    if (it->second->HasAudio()) {
      it->second->SetAudio(false);
      audio_off.push_back(identifier);
    }
  }
  // Both loops have run by now, so a silent member found in both lists is switched on and then
  // off: it ends without audio and is named in both events.
  DeliverEvents({{EVENT_ID_ENDPOINT_HAS_AUDIO, audio_on}, {EVENT_ID_ENDPOINT_NO_AUDIO, audio_off}});
}

// --- parking and replay ------------------------------------------------------------

void AVRoomMultiImpl::TinyId2OpenId(const std::list<uint64_t>& tiny_ids, bi_array* users, int32_t tinyid_type) {
  const char* fn = "TinyId2OpenId";
  if (!EnteredOrLog(fn)) return;
  if (!users) {
    AVMEMBERS_LOG(members::kLogError, fn, "ERROR. userInfo == NULL.");
    return;
  }
  AVMEMBERS_LOG(members::kLogInfo, fn, "tinyIdList.size = %d, tinyid_type = %d", static_cast<int>(tiny_ids.size()),
                static_cast<int>(tinyid_type));
  for (uint64_t tiny_id : tiny_ids)
    AVMEMBERS_LOG(members::kLogInfo, fn, "tinyIdList. tinyid = %llu.", static_cast<unsigned long long>(tiny_id));
  // The room parks its own array: the report's array stays the sender's.
  CScopePtr<bi_array>& pending = pending_user_info_map_[tinyid_type];
  // One array per type is made on first use and then shared by later requests, so records from
  // several reports can wait in it together.
  if (!pending) pending = members::ArrayOf({});
  if (!pending) return;
  // Every record in users is parked, not just those whose ids are in tiny_ids. Parking comes
  // before the request, so the records are in place when the answer is handled.
  for (const CScopePtr<tagAVGUserInfo>& user : members::UsersOf(users)) pending->InsertObject(-1, user.get());

  CScopePtr<CTinyIdToIdentifierJob> job(new CTinyIdToIdentifierJob());
  // The scope pointer already holds the job, so the reference from new is dropped.
  job->Release();
  uint32_t key = 0;
  // The map keeps the job alive until its answer or error erases the key. If the request fails,
  // the job goes away with this scope while its records stay parked, to be tried again when
  // another job succeeds.
  if (job->Request(tiny_ids, id_callback_, &key)) id_job_map_[key] = job;
}

void AVRoomMultiImpl::UnparkMember(uint64_t tiny_id) {
  // One member may be parked under several types, so all arrays are searched and the search does
  // not stop at a match.
  for (auto& [type, pending] : pending_user_info_map_) {
    if (!pending) continue;
    // Walks from the end because removing an entry moves the later ones down. Going forward with
    // matches at 1 and 2, removing 1 would move the second match to 1 and the next step to 2 would
    // miss it.
    for (int32_t i = pending->GetCount() - 1; i >= 0; --i) {
      bi_object* object = nullptr;
      if (!pending->GetObject(i, &object) || !object) continue;
      auto* user = dynamic_cast<tagAVGUserInfo*>(object);
      // Worked out before the release, since user points at the same object and may not be read
      // after it.
      const bool match = user && user->u64Uin == tiny_id;
      object->Release();
      if (match) pending->RemoveObject(i);
    }
  }
}

void AVRoomMultiImpl::ToIdentifierSuccess(uint32_t key, const AVIdPairList& pairs) {
  const char* fn = "ToIdentifierSuccess";
  AVMEMBERS_LOG(members::kLogInfo, fn, "id_list.size = %d.", static_cast<int>(pairs.size()));
  if (!EnteredOrLog(fn)) return;
  // Has to come before the replay, which looks each identifier up in this map.
  CAVIdentifierMap::GetInstance()->Add(pairs);
  // The job calls back from inside itself: it holds itself meanwhile.
  id_job_map_.erase(key);
  // Every type is replayed after any answer, because an id fetched for one type may also be parked
  // under another. Joins go first, so the later types find endpoints that were entered with an
  // enter event.
  for (int32_t type : {TINYID_TYPE_JOIN, TINYID_TYPE_VIDEO_STATE, TINYID_TYPE_SEMI_AUTO, TINYID_TYPE_SPEAKING})
    ReplayPending(type);
}

void AVRoomMultiImpl::ReplayPending(int32_t tinyid_type) {
  const char* fn = "ToIdentifierSuccess";
  auto found = pending_user_info_map_.find(tinyid_type);
  if (found == pending_user_info_map_.end() || !found->second) return;
  bi_array* pending = found->second.get();
  std::list<EndpointInfoInternal> replay;
  tagAVGRoomEntryFields& stats = AVGQualityStatistics::GetInstance()->EntryFields();
  int32_t i = 0;
  // The index moves on just when a record stays; after a removal the next record slides into the
  // same place. With A, B, C and B unknown, A is removed at 0, B stays and moves the index to 1, C
  // is removed at 1, and B is left for a later answer.
  while (i < pending->GetCount()) {
    bi_object* object = nullptr;
    if (!pending->GetObject(i, &object) || !object) {
      ++i;
      continue;
    }
    // Takes its own reference, which keeps the record usable after it is removed from the array
    // below. If the object is of another type this is null, the identifier stays empty and the
    // object stays parked.
    CScopePtr<tagAVGUserInfo> user(dynamic_cast<tagAVGUserInfo*>(object));
    object->Release();
    const std::string identifier = user ? members::IdentifierOf(user->u64Uin) : std::string();
    if (identifier.empty()) {
      AVMEMBERS_LOG(members::kLogError, fn, "ERROR. AV_ERR_ENDPOINT_IDENTIFER_IS_NULL.");
      ++i;
      continue;
    }
    pending->RemoveObject(i);
    EndpointInfoInternal info = members::InfoOf(*user, identifier);
    const auto tiny = static_cast<unsigned long long>(info.tiny_id);
    const auto flag = static_cast<unsigned>(user->cFlag);
    const int camera = info.has_camera_video ? 1 : 0;
    const int screen = info.has_screen_video ? 1 : 0;
    switch (tinyid_type) {
      case TINYID_TYPE_JOIN:
        AVMEMBERS_LOG(members::kLogInfo, fn,
                      "OnRoomUserJoin identifier = %s, tiny id = %llu, cFlag = 0x%x, hasCameraVideo = %d, "
                      "hasScreenVideo = %d.",
                      identifier.c_str(), tiny, flag, camera, screen);
        // Each name is followed by a bar, so ann and bob give "ann|bob|" with a count of 2. The
        // removal on leaving takes one character more than the name for this reason.
        stats.strMembers += identifier + "|";
        ++stats.dwMemberCount;
        break;
      case TINYID_TYPE_VIDEO_STATE: {
        AVMEMBERS_LOG(members::kLogInfo, fn,
                      "OnRoomUserUpdate identifier = %s, tiny id = %llu, cFlag = 0x%x, hasCameraVideo = %d, "
                      "hasScreenVideo = %d.",
                      identifier.c_str(), tiny, flag, camera, screen);
        // The report says nothing of audio: the endpoint keeps its own.
        auto it = endpoint_map_.find(info.tiny_id);
        // Without this, EndpointsUpdate would read the missing audio flag as a change and switch
        // the member's audio off.
        info.has_audio = it != endpoint_map_.end() && it->second->HasAudio();
        break;
      }
      case TINYID_TYPE_SEMI_AUTO:
        AVMEMBERS_LOG(members::kLogInfo, fn,
                      "OnSemiAutoRecvVideo identifier = %s, tiny id = %llu, cFlag = 0x%x, hasCameraVideo = %d, "
                      "hasScreenVideo = %d.",
                      identifier.c_str(), tiny, flag, camera, screen);
        break;
      default: {
        auto it = endpoint_map_.find(info.tiny_id);
        // Speaking records know only the id, so everything but audio is copied from the stored
        // endpoint. EndpointsUpdate then sees no difference in camera or screen and reports audio
        // alone. With no endpoint yet, the other fields are zero or false.
        const AVEndpoint::Info* existing = it != endpoint_map_.end() ? &it->second->GetInfo() : nullptr;
        info.reserved_word = existing ? existing->reserved_word : 0;
        info.member_attribute = existing ? existing->member_attribute : 0;
        info.has_camera_video = existing && existing->has_camera_video;
        info.has_screen_video = existing && existing->has_screen_video;
        info.reserved_flag = existing && existing->reserved_flag;
        info.has_audio = true;
        AVMEMBERS_LOG(members::kLogInfo, fn, "OnRoomUserSpeaking identifier = %s, tiny id = %llu.", identifier.c_str(),
                      tiny);
        break;
      }
    }
    // Only collected here. The delegate is called after the walk, so a callback that changes the
    // parking arrays cannot disturb the index.
    replay.push_back(info);
  }
  switch (tinyid_type) {
    case TINYID_TYPE_JOIN:
      EndpointsEnter(replay);
      break;
    case TINYID_TYPE_SEMI_AUTO:
      // Members are entered first so that they get their enter event. The other way round,
      // OnSemiAutoRecvCameraVideo would add them quietly and EndpointsEnter would pass them over.
      EndpointsEnter(replay);
      OnSemiAutoRecvCameraVideo(replay);
      break;
    default:
      // Video state and speaking records both end here, as they change the streams of members and
      // do not announce an arrival.
      EndpointsUpdate(replay);
      break;
  }
}

void AVRoomMultiImpl::ToIdentifierError(uint32_t key, int32_t code, const std::string& description) {
  AVMEMBERS_LOG(members::kLogError, "ToIdentifierError", "ToIdentifierError:code=%ld, desc=%s", static_cast<long>(code),
                description.c_str());
  // Only the job is dropped. Its records stay parked, and the next successful answer replays those
  // whose identifiers are known by then.
  id_job_map_.erase(key);
}

#undef AVMEMBERS_HOP
#undef AVMEMBERS_LOG

}  // namespace corvane::av
