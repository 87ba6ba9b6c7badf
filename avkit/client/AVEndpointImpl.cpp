/*
 * Completes a room member's identity from the identifier cache, then answers for its last audio
 * and video stamps by asking the current session's logic objects, keyed by the tiny id. The
 * session is fetched through the context on each call, so no logic object is held between calls.
 * Muting runs its checks in order and refuses on every path.
 */
#include "avkit/client/AVEndpointImpl.h"

#include "avkit/XPlatform/xputil/xpthread.h"
#include "avkit/client/AVContextImpl.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"

namespace corvane::av {

namespace avendpoint_detail {
constexpr const char* kSource = "client/av_endpoint_impl";
constexpr const char* kModule = "Client";
constexpr int kLogError = 2;
constexpr int kLogInfo = 4;
}  // namespace avendpoint_detail

// A macro, so that __LINE__ is the line of the logging call; inside a function it would be the
// same for every message.
#define AVENDPOINT_LOG(level, function, ...)                                                                  \
  LogWriter::Print(LogWriter::Instance(), level, avendpoint_detail::kModule, avendpoint_detail::kSource, \
                   __LINE__, function, __VA_ARGS__)

AVEndpointImpl::AVEndpointImpl(AVContext* context, uint64_t tiny_id, const AVEndpoint::Info& info)
    : context_(context), tiny_id_(tiny_id) {
  // Only the record's own fields are copied. An EndpointInfoInternal passed here does not have its
  // tiny_id read; that value counts only through the tiny_id argument.
  info_.identifier = info.identifier;
  info_.reserved_word = info.reserved_word;
  info_.member_attribute = info.member_attribute;
  info_.has_audio = info.has_audio;
  info_.reserved_flag = info.reserved_flag;
  info_.has_camera_video = info.has_camera_video;
  info_.has_screen_video = info.has_screen_video;
  CAVIdentifierMap* cache = CAVIdentifierMap::GetInstance();
  if (!info_.identifier.empty()) {
    // The identifier wins: a tiny id of 42 passed along with an identifier is replaced by the
    // cache's answer, even when that answer is 0.
    tiny_id_ = cache->GetTinyIdByIdentifier(info_.identifier);
  } else if (tiny_id_ != 0) {
    info_.identifier = cache->GetIdentifierByTinyId(tiny_id_);
  }
  AVENDPOINT_LOG(avendpoint_detail::kLogInfo, "AVEndpointImpl", "AVEndpointImpl::AVEndpointImpl. this = %p",
                 static_cast<void*>(this));
  AVENDPOINT_LOG(avendpoint_detail::kLogInfo, "AVEndpointImpl", "identifier = %s, tiny id = %llu.",
                 info_.identifier.c_str(), static_cast<unsigned long long>(tiny_id_));
  if (info_.identifier.empty() || tiny_id_ == 0)
    AVENDPOINT_LOG(avendpoint_detail::kLogError, "AVEndpointImpl", "ERROR. AV_ERR_ENDPOINT_IDENTIFER_IS_NULL.");
}

AVEndpointImpl::~AVEndpointImpl() {
  AVENDPOINT_LOG(avendpoint_detail::kLogInfo, "~AVEndpointImpl", "AVEndpointImpl::~AVEndpointImpl. this = %p",
                 static_cast<void*>(this));
}

// The context must really be an AVContextImpl, since the cast is unchecked. A null context, no
// session or no audio logic all give 0.
uint64_t AVEndpointImpl::GetLastAudioStamp(bool is_recv) {
  auto* context = static_cast<AVContextImpl*>(context_);
  CAVGSession* session = context ? context->GetSession() : nullptr;
  CAVGAudioLogic* audio = nullptr;
  if (!session || !session->QueryCoreAudioLogic(&audio) || !audio) return 0;
  uint64_t stamp = 0;
  if (!audio->GetUserValue(tiny_id_, &stamp, is_recv)) stamp = 0;
  // A successful query is paired with one Release, so an early return added above this line must
  // release too.
  audio->Release();
  return stamp;
}

uint64_t AVEndpointImpl::GetLastVideoStamp(bool is_recv) {
  auto* context = static_cast<AVContextImpl*>(context_);
  CAVGSession* session = context ? context->GetSession() : nullptr;
  CAVGVideoLogic* video = nullptr;
  if (!session || !session->QueryCoreVideoLogic(&video) || !video) return 0;
  // The video logic's flag has the opposite sense to is_recv, hence the negation; the audio logic
  // takes is_recv unchanged.
  const uint64_t stamp = video->GetUserTime(tiny_id_, !is_recv);
  video->Release();
  return stamp;
}

bool AVEndpointImpl::MuteAudio(bool is_mute) {
  AVENDPOINT_LOG(avendpoint_detail::kLogInfo, "MuteAudio", "MuteAudio. is_mute = %d", is_mute ? 1 : 0);
  auto* context = static_cast<AVContextImpl*>(context_);
  // Tested before any context or room state is read. A null context is reported with the same
  // message as a wrong thread.
  if (!context || !HVXBase::IsMainThread()) {
    AVENDPOINT_LOG(avendpoint_detail::kLogError, "MuteAudio",
                   "ERROR. AV_ERR_NOT_IN_MAIN_THREAD. Current Thread Id = %llu, Main Thread Id = %llu.",
                   static_cast<unsigned long long>(xpthread_selfid()),
                   static_cast<unsigned long long>(HVXBase::GetUILoopProxy()->MainThreadId()));
    return false;
  }
  if (context->GetContextState() != CONTEXT_STATE_STARTED || context->GetRoomState() != ROOM_STATE_ENTERED) {
    AVENDPOINT_LOG(avendpoint_detail::kLogError, "MuteAudio", "ERROR. AV_ERR_ROOM_NOT_EXIST.");
    return false;
  }
  if (!context->GetSession()) {
    AVENDPOINT_LOG(avendpoint_detail::kLogError, "MuteAudio", "ERROR. AV_ERR_ROOM_NOT_EXIST. session == NULL.");
    return false;
  }
  AVENDPOINT_LOG(avendpoint_detail::kLogError, "MuteAudio", "ERROR. AV_ERR_NOT_IMPLEMENTED.");
  return false;
}

}  // namespace corvane::av
