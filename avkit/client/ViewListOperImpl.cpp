/*
 * Switches the remote camera and screen views delivered by the room logic, one operation at a
 * time. A request is split into camera entries and one screen slot in the requesting_ members and
 * sent; its reply is handled on the main thread, where success copies these members to the shown
 * ones and updates the render devices before the callback runs. Cancelling empties both sets and
 * then asks the room logic for no views. state_ is 0 when idle, 1 during a request and 2 during a
 * cancel, and must be 0 for either to start.
 */
#include "avkit/client/ViewListOperImpl.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>

#include "avkit/XPlatform/xputil/xpthread.h"
#include "avkit/client/AVContextImpl.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVRemoteVideoDeviceImpl.h"
#include "avkit/client/AVResultConverter.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/AVVideoDeviceMgrImpl.h"
#include "avkit/client/HVXBind.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/client/time_comsuming_statistics/AVTimeConsumingStatistics.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicProxySinks.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/ICoreRoomLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"

namespace corvane::av {

namespace viewlist_detail {
constexpr const char* kSource = "client/view_list_oper_impl";
constexpr const char* kModule = "Client";
constexpr int kLogTrace = 1;
constexpr int kLogError = 2;
constexpr int kLogInfo = 4;
constexpr size_t kLineSize = 1024;

ViewListOperImpl* g_instance = nullptr;

// The long log lines, assembled on the main thread; appending stops once
// the buffer is full.
char g_line[kLineSize];

// Appends one formatted piece to g_line at *used, which the caller starts at 0. vsnprintf returns
// the length the whole piece would have had, so the sum is clamped to 1023, the last index, which
// holds the terminator. With *used = 1000 and a piece of 60 characters, 23 are written, *used
// becomes 1023 and later calls return at once.
void LineAppend(size_t* used, const char* format, ...) {
  if (*used + 1 >= kLineSize) return;
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(g_line + *used, kLineSize - *used, format, args);
  va_end(args);
  if (n < 0) return;
  *used = std::min(kLineSize - 1, *used + static_cast<size_t>(n));
}

// Milliseconds since the epoch of the system clock, cut to 32 bits, so the value wraps after about
// 49.7 days and suits differences rather than dates. For 1700000000123456 microseconds the sum is
// 1700000000123, and 3487918203 is returned.
uint32_t WallClockMs() {
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  const uint64_t seconds = static_cast<uint64_t>(us / 1000000);
  const uint64_t micros = static_cast<uint64_t>(us % 1000000);
  return static_cast<uint32_t>(seconds * 1000 + micros / 1000);
}

bool Contains(const std::vector<uint64_t>& list, uint64_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The room logic (a reference for the caller) or null.
CScopePtr<ICoreRoomLogic> RoomLogicOf(AVContextImpl* context) {
  CScopePtr<ICoreRoomLogic> held;
  CAVGSession* session = context ? context->GetSession() : nullptr;
  ICoreRoomLogic* logic = nullptr;
  if (session && session->GetRoomLogic(&logic) && logic) {
    // The assignment takes a reference for the holder, and the Release gives back the one
    // GetRoomLogic handed out. The caller ends up with a single reference that goes with the
    // CScopePtr.
    held = logic;
    logic->Release();
  }
  return held;
}

// Tests for presence: the reference that comes with the query is given back before returning, so
// no pointer is kept.
bool HasVideoLogic(AVContextImpl* context) {
  CAVGSession* session = context ? context->GetSession() : nullptr;
  CAVGVideoLogic* video = nullptr;
  if (!session || !session->QueryCoreVideoLogic(&video) || !video) return false;
  video->Release();
  return true;
}
}  // namespace viewlist_detail

// A macro, not a function, so that __LINE__ gives the line of the log call itself.
#define VIEWLIST_LOG(level, function, ...)                                                              \
  LogWriter::Print(LogWriter::Instance(), level, viewlist_detail::kModule, viewlist_detail::kSource, \
                   __LINE__, function, __VA_ARGS__)

using viewlist_detail::kLogError;
using viewlist_detail::kLogInfo;
using viewlist_detail::kLogTrace;

// --- the static entry points ---------------------------------------------------

int32_t AVEndpoint::RequestViewList(const std::vector<std::string>& identifiers, const std::vector<View>& views,
                                    RequestViewListCompleteCallback callback, void* custom_data) {
  // The instance does the remaining checks, including the one for the main thread. A nonzero
  // return means that the callback will not be told about this call.
  ViewListOperImpl* object = ViewListOperImpl::GetInstance();
  if (!object) return AV_ERR_ROOM_NOT_EXIST;
  return object->RequestViewList(identifiers, views, callback, custom_data);
}

int32_t AVEndpoint::CancelAllView(CancelAllViewCompleteCallback callback, void* custom_data) {
  ViewListOperImpl* object = ViewListOperImpl::GetInstance();
  if (!object) return AV_ERR_ROOM_NOT_EXIST;
  return object->CancelAllView(callback, custom_data);
}

void ViewListOperImpl::CreateInstance(AVContext* context) {
  VIEWLIST_LOG(kLogInfo, "CreateInstance", "ViewListOperImpl::CreateInstance.");
  // A second call keeps the existing object together with the context it was made for; a new
  // context takes effect after DestroyInstance.
  if (!viewlist_detail::g_instance) viewlist_detail::g_instance = new ViewListOperImpl(context);
}

ViewListOperImpl* ViewListOperImpl::GetInstance() {
  if (!viewlist_detail::g_instance) VIEWLIST_LOG(kLogError, "GetInstance", "ViewListOperImpl::s_instance == NULL.");
  return viewlist_detail::g_instance;
}

void ViewListOperImpl::DestroyInstance() {
  // Reads the pointer directly, because GetInstance would log an error for the ordinary case of
  // nothing to destroy.
  if (!viewlist_detail::g_instance) return;
  delete viewlist_detail::g_instance;
  viewlist_detail::g_instance = nullptr;
  VIEWLIST_LOG(kLogInfo, "DestroyInstance", "ViewListOperImpl::DestroyInstance()");
}

// Lets a context that goes away take down its own object, while one bound to another context
// stays.
void ViewListOperImpl::DestroyInstanceFor(AVContext* context) {
  if (viewlist_detail::g_instance && viewlist_detail::g_instance->context_ == context) DestroyInstance();
}

ViewListOperImpl::ViewListOperImpl(AVContext* context)
    : context_(context),
      request_sink_(new CAVGRequestViewCallback<ViewListOperImpl>(this)),
      cancel_sink_(new CAVGRequestViewCallback<ViewListOperImpl>(this)) {
  // Both sinks are hooked up here and reused for each operation, so a reply finds its handler by
  // the sink it arrives on and not by a request number.
  request_sink_->Hook_OnCallback(&ViewListOperImpl::OnRequestViewListCallback);
  cancel_sink_->Hook_OnCallback(&ViewListOperImpl::OnCancelAllViewCallback);
  VIEWLIST_LOG(kLogInfo, "ViewListOperImpl", "ViewListOperImpl::ViewListOperImpl. this = %p",
               static_cast<void*>(this));
}

ViewListOperImpl::~ViewListOperImpl() {
  // A reply that arrives from now on is dropped.
  request_sink_->ClearHost();
  cancel_sink_->ClearHost();
  request_sink_->Release();
  cancel_sink_->Release();
  VIEWLIST_LOG(kLogInfo, "~ViewListOperImpl", "ViewListOperImpl::~ViewListOperImpl. this = %p",
               static_cast<void*>(this));
}

// The gate for both operations and for both reply handlers. The dynamic_cast also covers a null
// context or one of another type, which gives the same code as a wrong thread. Callers may use
// static_cast on context_ afterwards because this check has passed. The context and room states
// are read after the thread test.
int32_t ViewListOperImpl::CheckCommon(const char* function) const {
  auto* context = dynamic_cast<AVContextImpl*>(context_);
  if (!context || !HVXBase::IsMainThread()) {
    VIEWLIST_LOG(kLogError, function,
                 "ERROR. AV_ERR_NOT_IN_MAIN_THREAD. Current Thread Id = %llu, Main Thread Id = %llu.",
                 static_cast<unsigned long long>(xpthread_selfid()),
                 static_cast<unsigned long long>(HVXBase::GetUILoopProxy()->MainThreadId()));
    return AV_ERR_NOT_IN_MAIN_THREAD;
  }
  if (context->GetContextState() != CONTEXT_STATE_STARTED || context->GetRoomState() != ROOM_STATE_ENTERED) {
    VIEWLIST_LOG(kLogError, function, "ERROR. AV_ERR_ROOM_NOT_EXIST.");
    return AV_ERR_ROOM_NOT_EXIST;
  }
  return AV_OK;
}

// Ends a request and makes the object idle. The shown lists stay as they are, so a failed request
// leaves the earlier views recorded. requesting_screen_view_ is not cleared: it has meaning only
// while requesting_screen_tiny_id_ is nonzero.
void ViewListOperImpl::Reset() {
  state_ = 0;
  request_callback_ = nullptr;
  request_custom_data_ = nullptr;
  requesting_camera_identifier_list_.clear();
  requesting_camera_tiny_id_list_.clear();
  requesting_camera_view_list_.clear();
  requesting_screen_identifier_.clear();
  requesting_screen_tiny_id_ = 0;
}

// --- requesting ----------------------------------------------------------------

int32_t ViewListOperImpl::RequestViewList(const std::vector<std::string>& identifiers,
                                          const std::vector<View>& views,
                                          AVEndpoint::RequestViewListCompleteCallback callback, void* custom_data) {
  const char* fn = "RequestViewList";
  VIEWLIST_LOG(kLogTrace, fn, "******RequestViewList. count = %d, complete_callback = %p. ",
               static_cast<int>(identifiers.size()), reinterpret_cast<void*>(callback));
  if (const int32_t code = CheckCommon(fn)) return code;
  // The two lists are read by the same index below, so they must have equal length.
  if (identifiers.empty() || !callback || identifiers.size() != views.size()) {
    VIEWLIST_LOG(kLogError, fn, "ERROR. AV_ERR_INVALID_ARGUMENT.");
    return AV_ERR_INVALID_ARGUMENT;
  }
  // A running cancel excludes a request, while a second request counts as repeated. CancelAllView
  // uses the same two codes with the states swapped.
  if (state_ == 2) {
    VIEWLIST_LOG(kLogError, fn, "ERROR. AV_ERR_EXCLUSIVE_OPERATION.");
    return AV_ERR_EXCLUSIVE_OPERATION;
  }
  if (state_ == 1) {
    VIEWLIST_LOG(kLogError, fn, "ERROR. AV_ERR_REPEATED_OPERATION.");
    return AV_ERR_REPEATED_OPERATION;
  }
  size_t used = 0;
  viewlist_detail::LineAppend(&used, "******RequestViewList. count = %d", static_cast<int>(identifiers.size()));
  for (size_t j = 0; j < identifiers.size(); ++j) {
    viewlist_detail::LineAppend(&used, ", id = %s, size_type = %d, video_src_type = %d", identifiers[j].c_str(),
                                static_cast<int>(views[j].size_type), static_cast<int>(views[j].video_src_type));
  }
  viewlist_detail::LineAppend(&used, ", complete_callback = %p, custom_data = %p", reinterpret_cast<void*>(callback),
                              custom_data);
  VIEWLIST_LOG(kLogTrace, fn, "%s.", viewlist_detail::g_line);

  auto* context = static_cast<AVContextImpl*>(context_);
  // Fetched before any member changes, so a missing room logic leaves the object idle with nothing
  // to undo.
  CScopePtr<ICoreRoomLogic> logic = viewlist_detail::RoomLogicOf(context);
  if (!logic) {
    VIEWLIST_LOG(kLogError, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST. logic == NULL.");
    return AV_ERR_ROOM_NOT_EXIST;
  }
  requesting_camera_identifier_list_.clear();
  requesting_camera_tiny_id_list_.clear();
  requesting_camera_view_list_.clear();
  requesting_screen_identifier_.clear();
  requesting_screen_tiny_id_ = 0;
  // Set before RequestView is called: a reply delivered on the main thread is handled directly,
  // and HandleRequestReply ignores it unless state_ is 1.
  state_ = 1;
  request_callback_ = callback;
  request_custom_data_ = custom_data;

  AVRoomMultiImpl* room = context->GetRoomMulti();
  CAVIdentifierMap* cache = CAVIdentifierMap::GetInstance();
  for (size_t j = 0; j < identifiers.size(); ++j) {
    const std::string& id = identifiers[j];
    const View& view = views[j];
    const uint64_t tiny_id = cache->GetTinyIdByIdentifier(id);
    AVEndpoint* endpoint = room ? room->GetEndpointById(id) : nullptr;
    // An identifier without an endpoint, or without the kind of video asked for, is skipped and
    // the others go on. With no room, each one is skipped and the request ends as an invalid
    // argument below.
    if (!endpoint || (view.video_src_type == 1 && !endpoint->HasCameraVideo()) ||
        (view.video_src_type == 2 && !endpoint->HasScreenVideo())) {
      VIEWLIST_LOG(kLogError, fn,
                   "ERROR. endpoint == NULL || !(endpoint->HasCameraVideo() || endpoint->HasScreenVideo()). "
                   "identifier = %s.",
                   id.c_str());
      continue;
    }
    if (view.video_src_type == 2) {
      // There is one screen slot, so a later screen entry replaces an earlier one.
      requesting_screen_identifier_ = id;
      requesting_screen_tiny_id_ = tiny_id;
      requesting_screen_view_ = view;
      VIEWLIST_LOG(kLogInfo, fn, "screen_identifier = %s, screen_tiny_id = %llu.", id.c_str(),
                   static_cast<unsigned long long>(tiny_id));
      continue;
    }
    // For a repeated camera identifier the first entry wins. Asking for camera a small, camera a
    // large, screen b and screen c leaves camera a small and screen c. The three camera lists grow
    // together and stay aligned by index.
    if (std::find(requesting_camera_identifier_list_.begin(), requesting_camera_identifier_list_.end(), id) !=
        requesting_camera_identifier_list_.end())
      continue;
    requesting_camera_identifier_list_.push_back(id);
    requesting_camera_tiny_id_list_.push_back(tiny_id);
    requesting_camera_view_list_.push_back(view);
    VIEWLIST_LOG(kLogInfo, fn, "camera_identifier = %s, camera_tiny_id = %llu.", id.c_str(),
                 static_cast<unsigned long long>(tiny_id));
  }
  // A screen tiny id of 0 stands for no screen. Once this test has passed, a request without a
  // screen has at least one camera entry, which the front() call below depends on.
  if (requesting_camera_tiny_id_list_.empty() && requesting_screen_tiny_id_ == 0) {
    VIEWLIST_LOG(kLogError, fn,
                 "******ERROR. RequestViewList failed. requesting_camera_tiny_id_list_.size() == 0 && "
                 "requesting_screen_tiny_id_ == 0.");
    Reset();
    return AV_ERR_INVALID_ARGUMENT;
  }
  // The screen travels in the flags alone and gets no record: 7 when this request wants one, 3
  // when it does not but one is still recorded as shown, 1 when neither holds. Shown screen 5 and
  // a request for cameras alone therefore give 3.
  const uint32_t flags = requesting_screen_tiny_id_ != 0 ? 7u : (screen_tiny_id_ != 0 ? 3u : 1u);
  std::vector<Cs0x13_0x14::tagViewEntry> records;
  if (!requesting_camera_tiny_id_list_.empty()) {
    records.reserve(requesting_camera_tiny_id_list_.size());
    for (size_t i = 0; i < requesting_camera_tiny_id_list_.size(); ++i) {
      Cs0x13_0x14::tagViewEntry entry;
      entry.u64TinyID = requesting_camera_tiny_id_list_[i];
      // Size type 1 asks for 320 x 240, another value for 192 x 144; both have the ratio 4:3.
      const bool large = requesting_camera_view_list_[i].size_type == 1;
      entry.dwWidth = large ? 320 : 192;
      entry.dwHeight = large ? 240 : 144;
      records.push_back(entry);
    }
    // The two timings start only when camera views are asked for; a request for the screen alone
    // leaves them untouched.
    AVTimePathStart(kAVTimePathRecvFirstCameraVideoPkg);
    AVTimePathStart(kAVTimePathRecvFirstCameraVideoFrame);
  }
  // Noted once per object: the first request to come this far records what the user is waiting for
  // and since when. A screen takes precedence over cameras, and among cameras the first accepted
  // one is named. The flag is cleared even if sending fails below.
  if (first_request_pending_) {
    tagAVGRoomEntryFields& entry = AVGQualityStatistics::GetInstance()->EntryFields();
    if (requesting_screen_tiny_id_ != 0) {
      entry.strAwaitedViewId = requesting_screen_identifier_;
      entry.dwAwaitedViewKind = 3;
    } else {
      entry.strAwaitedViewId = requesting_camera_identifier_list_.front();
      entry.dwAwaitedViewKind = 1;
    }
    entry.dwAwaitedViewStartMs = viewlist_detail::WallClockMs();
    first_request_pending_ = false;
  }
  // An empty record list goes as a null pointer with count 0, which is the form for a screen-only
  // request. On success the requesting_ members must stay untouched until the reply, since
  // HandleRequestReply reads them.
  if (logic->RequestView(records.empty() ? nullptr : records.data(), static_cast<uint32_t>(records.size()), flags,
                         request_sink_)) {
    VIEWLIST_LOG(kLogTrace, fn, "******RequestViewListing...");
    return AV_OK;
  }
  VIEWLIST_LOG(kLogTrace, fn, "******ERROR. RequestViewList failed.");
  Reset();
  return AV_ERR_FAILED;
}

// Folds the callback result and the room's own return code into one error code. Result 0 gives
// AV_OK unless a reply carries a nonzero code, which is converted. Result -1 is a failure: (-1,
// reply, 5) converts 5, while (-1, reply, 0) and a missing reply give AV_ERR_FAILED. Any other
// result is a time-out, and ret_code is then ignored.
int32_t ViewListOperImpl::ReplyCode(int32_t result, bool has_reply, int32_t ret_code) {
  const char* fn = "ReplyCode";
  CAVResultConverter* converter = CAVResultConverter::GetInstance();
  if (result == 0) {
    if (!has_reply) {
      VIEWLIST_LOG(kLogError, fn, "ERROR. result = %d, pDataReply == NULL.", static_cast<int>(result));
      return AV_OK;
    }
    if (ret_code != 0) {
      VIEWLIST_LOG(kLogError, fn, "ERROR. result = %d, retCode = %d.", static_cast<int>(result),
                   static_cast<int>(ret_code));
      return converter->ConvertRoomCommandResult(ret_code);
    }
    VIEWLIST_LOG(kLogInfo, fn, "OK. result = %d, retCode = %d.", static_cast<int>(result), static_cast<int>(ret_code));
    return AV_OK;
  }
  if (result == -1) {
    VIEWLIST_LOG(kLogError, fn, "ERROR. EAVGCALLBACK_FAIL.");
    if (!has_reply) {
      VIEWLIST_LOG(kLogError, fn, "ERROR. result = %d, pDataReply == NULL.", static_cast<int>(result));
      return AV_ERR_FAILED;
    }
    VIEWLIST_LOG(kLogError, fn, "ERROR. result = %d, retCode = %d.", static_cast<int>(result),
                 static_cast<int>(ret_code));
    return ret_code != 0 ? converter->ConvertRoomCommandResult(ret_code) : AV_ERR_FAILED;
  }
  VIEWLIST_LOG(kLogError, fn, "ERROR. AV_ERR_TIMEOUT.");
  return AV_ERR_TIMEOUT;
}

void ViewListOperImpl::OnRequestViewListCallback(int32_t result, tagCsCmdDataReply* reply) {
  // The reply is read here: only its return code travels to the main thread.
  const bool has_reply = reply != nullptr;
  // A missing reply yields 0 as well, so has_reply travels along to tell it from a real return
  // code of 0.
  const int32_t ret_code = reply ? static_cast<int32_t>(reply->nResult) : 0;
  if (!HVXBase::IsMainThread()) {
    HVXBase::GetUILoopProxy()->PostTask(
        HVX_FROM_HERE(viewlist_detail::kSource),
        HVXBase::Bind(&ViewListOperImpl::HandleRequestReply, HVXBase::Unretained(this), result, has_reply, ret_code));
    return;
  }
  HandleRequestReply(result, has_reply, ret_code);
}

// Takes the same route as the request reply: the code is read on the calling thread and
// HandleCancelReply runs on the main thread, directly if this is it.
void ViewListOperImpl::OnCancelAllViewCallback(int32_t result, tagCsCmdDataReply* reply) {
  const bool has_reply = reply != nullptr;
  const int32_t ret_code = reply ? static_cast<int32_t>(reply->nResult) : 0;
  if (!HVXBase::IsMainThread()) {
    HVXBase::GetUILoopProxy()->PostTask(
        HVX_FROM_HERE(viewlist_detail::kSource),
        HVXBase::Bind(&ViewListOperImpl::HandleCancelReply, HVXBase::Unretained(this), result, has_reply, ret_code));
    return;
  }
  HandleCancelReply(result, has_reply, ret_code);
}

// Finishes a request on the main thread. The requested lists become the shown ones only if both
// the reply and the render devices are in order; with an error code the callback still gets the
// requested lists.
void ViewListOperImpl::HandleRequestReply(int32_t result, bool has_reply, int32_t ret_code) {
  const char* fn = "OnRequestViewListCallback";
  VIEWLIST_LOG(kLogError, fn, "result = %d, has_reply = %d.", static_cast<int>(result), has_reply ? 1 : 0);
  if (CheckCommon(fn) != AV_OK) return;
  // A reply with no request in flight (one that ended already) changes nothing.
  if (state_ != 1) {
    VIEWLIST_LOG(kLogError, fn, "ERROR. no request in flight.");
    return;
  }
  // Goes by the transport result alone, before the return code is looked at, so a reply that
  // carries a room error is stamped too.
  if (result == 0) {
    AVTimePathStamp(kAVTimePathRecvFirstCameraVideoPkg, 801);
    AVTimePathStamp(kAVTimePathRecvFirstCameraVideoFrame, 901);
  }
  int32_t code = ReplyCode(result, has_reply, ret_code);
  VIEWLIST_LOG(kLogInfo, fn, "ret_code = %d.", static_cast<int>(code));
  auto* context = static_cast<AVContextImpl*>(context_);
  if (!viewlist_detail::HasVideoLogic(context)) {
    VIEWLIST_LOG(kLogError, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST. logic == NULL.");
    Reset();
    return;
  }
  if (code == AV_OK) {
    AVVideoDeviceMgrImpl* mgr = context->ExistingVideoDeviceMgr();
    AVRemoteVideoDeviceImpl* remote = mgr ? mgr->GetRemoteVideo() : nullptr;
    AVRemoteScreenVideoDeviceImpl* screen = mgr ? mgr->GetRemoteScreenVideo() : nullptr;
    // A missing screen device matters only if a screen was asked for. The SetRenderTinyId call
    // below relies on this test for a non-null device.
    if (!remote || (requesting_screen_tiny_id_ != 0 && !screen)) {
      // Without the device nothing can be shown: the request ends with the
      // device error instead of staying in flight.
      VIEWLIST_LOG(kLogError, fn, "ERROR. AV_ERR_DEVICE_NOT_EXIST. device == NULL.");
      code = AV_ERR_DEVICE_NOT_EXIST;
    } else {
      // The new ids are added before the old ones are removed. With 1 and 2 shown and 2 and 3
      // requested, 2 and 3 are added, then 1 is dropped; 2 is never taken away in between.
      for (uint64_t tiny_id : requesting_camera_tiny_id_list_) remote->AddRenderTinyId(tiny_id);
      std::vector<uint64_t> dropped;
      // Must run before camera_tiny_id_list_ is overwritten below, since the difference between
      // the old and new lists can no longer be found afterwards.
      for (uint64_t tiny_id : camera_tiny_id_list_) {
        if (!viewlist_detail::Contains(requesting_camera_tiny_id_list_, tiny_id)) dropped.push_back(tiny_id);
      }
      for (uint64_t tiny_id : dropped) remote->RemoveRenderTinyId(tiny_id);
      CScopePtr<ICoreRoomLogic> logic = viewlist_detail::RoomLogicOf(context);
      if (logic) {
        // The receive channel of a dropped camera is cleared after its render id is gone. Without
        // a room logic this step is left out and the new lists are still taken over.
        for (uint64_t tiny_id : dropped) logic->ClearRecvChn(tiny_id, false);
      }
      camera_identifier_list_ = requesting_camera_identifier_list_;
      camera_tiny_id_list_ = requesting_camera_tiny_id_list_;
      camera_view_list_ = requesting_camera_view_list_;
      screen_identifier_ = requesting_screen_identifier_;
      screen_tiny_id_ = requesting_screen_tiny_id_;
      screen_view_ = requesting_screen_view_;
      if (screen_tiny_id_ != 0) screen->SetRenderTinyId(screen_tiny_id_);
    }
  }
  AVEndpoint::RequestViewListCompleteCallback callback = request_callback_;
  void* custom_data = request_custom_data_;
  request_callback_ = nullptr;
  request_custom_data_ = nullptr;
  if (callback) {
    // Copies, because Reset clears the members before the callback runs. The lists hold the
    // accepted entries with the cameras first and the screen last, so a request for screen s and
    // camera a is answered as a, s. Skipped and repeated identifiers are missing, and callers
    // should match by identifier, not by position.
    std::vector<std::string> identifiers = requesting_camera_identifier_list_;
    std::vector<View> views = requesting_camera_view_list_;
    if (requesting_screen_tiny_id_ != 0) {
      identifiers.push_back(requesting_screen_identifier_);
      views.push_back(requesting_screen_view_);
    }
    if (code != AV_OK) {
      VIEWLIST_LOG(kLogTrace, fn, "******ERROR. RequestViewList failed. ret_code = %d.", static_cast<int>(code));
    } else {
      size_t used = 0;
      viewlist_detail::LineAppend(&used, "******RequestViewList OK. identifier count = %d",
                                  static_cast<int>(identifiers.size()));
      for (size_t i = 0; i < identifiers.size(); ++i) {
        viewlist_detail::LineAppend(&used, ", id = %s, size_type = %d, video_src_type = %d", identifiers[i].c_str(),
                                    static_cast<int>(views[i].size_type), static_cast<int>(views[i].video_src_type));
      }
      VIEWLIST_LOG(kLogTrace, fn, "%s.", viewlist_detail::g_line);
    }
    // The object is idle before the callback is called, so the callback may start the next request
    // or a cancel. No member is touched after it returns.
    Reset();
    callback(identifiers, views, code, custom_data);
    return;
  }
  Reset();
}

// --- cancelling ----------------------------------------------------------------

int32_t ViewListOperImpl::CancelAllView(AVEndpoint::CancelAllViewCompleteCallback callback, void* custom_data) {
  const char* fn = "CancelAllView";
  VIEWLIST_LOG(kLogTrace, fn, "******CancelAllView. complete_callback = %p, custom_data = %p.",
               reinterpret_cast<void*>(callback), custom_data);
  // These checks come before any change, so a refused cancel leaves the views and a running
  // request as they were.
  if (const int32_t code = CheckCommon(fn)) return code;
  if (!callback) {
    VIEWLIST_LOG(kLogError, fn, "ERROR. AV_ERR_INVALID_ARGUMENT.");
    return AV_ERR_INVALID_ARGUMENT;
  }
  if (state_ == 1) {
    VIEWLIST_LOG(kLogError, fn, "ERROR. AV_ERR_EXCLUSIVE_OPERATION.");
    return AV_ERR_EXCLUSIVE_OPERATION;
  }
  if (state_ == 2) {
    VIEWLIST_LOG(kLogError, fn, "ERROR. AV_ERR_REPEATED_OPERATION.");
    return AV_ERR_REPEATED_OPERATION;
  }
  auto* context = static_cast<AVContextImpl*>(context_);
  CScopePtr<ICoreRoomLogic> logic = viewlist_detail::RoomLogicOf(context);
  if (!logic) {
    VIEWLIST_LOG(kLogError, fn, "ERROR. AV_ERR_ROOM_NOT_EXIST. logic == NULL.");
    return AV_ERR_ROOM_NOT_EXIST;
  }
  state_ = 2;
  // Read before screen_tiny_id_ is zeroed below; the flags of the cancel request depend on it.
  const bool had_screen = screen_tiny_id_ != 0;
  requesting_camera_identifier_list_.clear();
  requesting_camera_tiny_id_list_.clear();
  requesting_camera_view_list_.clear();
  // The shown lists are emptied right away and not when the reply comes. The error returns below
  // do not restore them.
  camera_identifier_list_.clear();
  camera_tiny_id_list_.clear();
  camera_view_list_.clear();
  requesting_screen_identifier_.clear();
  screen_identifier_.clear();
  requesting_screen_tiny_id_ = 0;
  screen_tiny_id_ = 0;
  cancel_callback_ = callback;
  cancel_custom_data_ = custom_data;
  AVVideoDeviceMgrImpl* mgr = context->ExistingVideoDeviceMgr();
  AVRemoteVideoDeviceImpl* remote = mgr ? mgr->GetRemoteVideo() : nullptr;
  AVRemoteScreenVideoDeviceImpl* screen = mgr ? mgr->GetRemoteScreenVideo() : nullptr;
  // Both devices are needed here, unlike in a request, where the screen device counts only if a
  // screen is asked for. If just the screen device is missing, the camera renders are still
  // cleared.
  if (!remote || !screen) {
    VIEWLIST_LOG(kLogError, fn, !remote ? "ERROR. AV_ERR_DEVICE_NOT_EXIST. remote_video_device == NULL."
                                        : "ERROR. AV_ERR_DEVICE_NOT_EXIST. remote_screen_video_device == NULL.");
    if (remote) remote->ClearRenderTinyId();
    // The cancel ends here, so that the object does not stay busy.
    state_ = 0;
    cancel_callback_ = nullptr;
    cancel_custom_data_ = nullptr;
    return AV_ERR_DEVICE_NOT_EXIST;
  }
  remote->ClearRenderTinyId();
  screen->ClearRenderTinyId();
  // No records at all means no camera views. The flags are 3 if a screen was shown and 1 if not,
  // the same values a request without a screen uses.
  if (logic->RequestView(nullptr, 0, had_screen ? 3u : 1u, cancel_sink_)) {
    VIEWLIST_LOG(kLogTrace, fn, "******CancellAllViewing...");
    return AV_OK;
  }
  VIEWLIST_LOG(kLogTrace, fn, "******ERROR. CancellAllView failed.");
  // The callback is forgotten because the return value already reports the failure; the object is
  // free for the next call.
  state_ = 0;
  cancel_callback_ = nullptr;
  cancel_custom_data_ = nullptr;
  return AV_ERR_FAILED;
}

// Finishes a cancel on the main thread. The code from ReplyCode is only reported: the render ids
// and receive channels are cleared for a failure or time-out just as for success.
void ViewListOperImpl::HandleCancelReply(int32_t result, bool has_reply, int32_t ret_code) {
  const char* fn = "OnCancelAllViewCallback";
  VIEWLIST_LOG(kLogError, fn, "result = %d, has_reply = %d.", static_cast<int>(result), has_reply ? 1 : 0);
  if (CheckCommon(fn) != AV_OK) return;
  if (state_ != 2) {
    VIEWLIST_LOG(kLogError, fn, "ERROR. no cancel in flight.");
    return;
  }
  const int32_t code = ReplyCode(result, has_reply, ret_code);
  auto* context = static_cast<AVContextImpl*>(context_);
  AVVideoDeviceMgrImpl* mgr = context->ExistingVideoDeviceMgr();
  if (AVRemoteVideoDeviceImpl* remote = mgr ? mgr->GetRemoteVideo() : nullptr) remote->ClearRenderTinyId();
  if (AVRemoteScreenVideoDeviceImpl* screen = mgr ? mgr->GetRemoteScreenVideo() : nullptr) screen->ClearRenderTinyId();
  // Id 0 with true is the form for cancelling everything; a request that drops single cameras
  // passes their ids with false.
  if (CScopePtr<ICoreRoomLogic> logic = viewlist_detail::RoomLogicOf(context)) logic->ClearRecvChn(0, true);
  // The callback is taken out and state_ set to 0 before the call, so that it can start a new
  // request at once.
  AVEndpoint::CancelAllViewCompleteCallback callback = cancel_callback_;
  void* custom_data = cancel_custom_data_;
  cancel_callback_ = nullptr;
  cancel_custom_data_ = nullptr;
  state_ = 0;
  if (callback) {
    if (code == AV_OK) {
      VIEWLIST_LOG(kLogTrace, fn, "******CancelAllView OK.");
    } else {
      VIEWLIST_LOG(kLogTrace, fn, "******ERROR. CancelAllView failed. ret_code = %d.", static_cast<int>(code));
    }
    callback(code, custom_data);
  }
}

// Records cameras as shown without sending a request or looking at state_. Each identifier gets
// one View{1, 1}, so the two lists keep equal length: three identifiers give three views, and an
// empty list empties both.
void ViewListOperImpl::SetAutoReceivedCameraMembers(const std::vector<std::string>& identifiers) {
  camera_identifier_list_ = identifiers;
  camera_view_list_.assign(identifiers.size(), View{1, 1});
}

}  // namespace corvane::av
