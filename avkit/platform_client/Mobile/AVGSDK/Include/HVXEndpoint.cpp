/*
 * Requests and cancels members' video views and answers questions about a single member. The class
 * methods keep the caller's block in a slot shared by the whole process, while a handle keeps its
 * own block and travels through the kit's custom data. A handle holds just a weak context and an
 * identifier and looks the native endpoint up again for each call, so it may outlive the room. In
 * both forms a block is taken out of its place before it is called, and a refusal by the kit
 * reaches it later through the main loop.
 */
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXEndpoint.h"

#include <utility>

#include "avkit/client/AVContextIOS.h"
#include "avkit/client/AVEndpoint.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVRoomMulti.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXContext.h"
#include "platform/ConsoleLog.h"
#include "platform/MainLoop.h"

namespace {

using corvane::av::AVEndpoint;

// The class methods' blocks: the latest one given, until it is called.
HVXEndpoint::CompleteBlock& HvxEndpointRequestSlot() {
  // One slot serves all contexts, as the class methods give the kit no custom data that could tell
  // calls apart.
  static HVXEndpoint::CompleteBlock slot;
  return slot;
}
// Separate from the request slot, so a cancel made while a view request is pending does not
// replace that request's block.
HVXEndpoint::CompleteBlock& HvxEndpointCancelSlot() {
  static HVXEndpoint::CompleteBlock slot;
  return slot;
}

// Calls the slot's block once with `result` and empties the slot.
void HvxEndpointFireSlot(HVXEndpoint::CompleteBlock& slot, int result) {
  // Taken out before the call, so a block that makes a new request from inside does not have its
  // new entry wiped. A second firing finds the slot empty and does nothing.
  HVXEndpoint::CompleteBlock block = std::move(slot);
  slot = nullptr;
  if (block) block(result);
}

void HvxEndpointClassRequestDone(const std::vector<std::string>&, const std::vector<AVEndpoint::View>&,
                                 int32_t result, void*) {
  HvxEndpointFireSlot(HvxEndpointRequestSlot(), result);
}

void HvxEndpointClassCancelDone(int32_t result, void*) { HvxEndpointFireSlot(HvxEndpointCancelSlot(), result); }

// What a handle's pending call hands the kit as its custom data: the
// handle, kept alive until the completion has been delivered.
struct HvxEndpointPending {
  std::shared_ptr<HVXEndpointImpl> keep;
};

void HvxEndpointRequestDone(const std::vector<std::string>& identifiers, const std::vector<AVEndpoint::View>&,
                            int32_t result, void* custom_data) {
  if (!custom_data) return;
  // The unique_ptr frees the record on each way out. The handle it keeps may be released with it,
  // so that happens only after the callback has returned.
  std::unique_ptr<HvxEndpointPending> pending(static_cast<HvxEndpointPending*>(custom_data));
  if (identifiers.empty() || !pending->keep) return;
  pending->keep->OnRequestCallback(identifiers.front(), result);
}

void HvxEndpointCancelDone(int32_t result, void* custom_data) {
  if (!custom_data) return;
  std::unique_ptr<HvxEndpointPending> pending(static_cast<HvxEndpointPending*>(custom_data));
  if (pending->keep) pending->keep->OnCancelViewCallback("", result);
}

}  // namespace

// --- the class methods -----------------------------------------------------------

int HVXEndpoint::requestViewList(const std::shared_ptr<HVXContext>& context,
                                 const std::optional<std::vector<std::string>>& identifierList,
                                 const std::optional<std::vector<int>>& srcTypeList, CompleteBlock block) {
  // The loop below reads srcTypeList at each identifier's position, so 3 identifiers with 2 types
  // are refused, while surplus types are ignored. A missing list is refused, but an empty one is
  // passed on to the kit.
  if (!context || !identifierList || !srcTypeList || srcTypeList->size() < identifierList->size())
    return AV_ERR_INVALID_ARGUMENT;
  if (block) HvxEndpointRequestSlot() = std::move(block);
  std::shared_ptr<HVXMultiRoomimpl> room = context->room();
  if (!room) return AV_ERR_ROOM_NOT_EXIST;
  std::vector<std::string> identifiers;
  std::vector<AVEndpoint::View> views;
  for (size_t i = 0; i < identifierList->size(); ++i) {
    const std::string& id = (*identifierList)[i];
    // A member not in the room is skipped together with its type, which keeps both lists aligned:
    // a, b, c with types 1, 2, 1 and b absent give a, c with 1, 1.
    if (!room->GetEndpointById(id)) continue;
    identifiers.push_back(id);
    views.push_back(AVEndpoint::View{(*srcTypeList)[i], 1});
  }
  const int32_t result = AVEndpoint::RequestViewList(identifiers, views, &HvxEndpointClassRequestDone, nullptr);
  // The kit is taken to make no callback after a refusal, so the slot is fired from here, posted
  // so that the caller has the return value first.
  if (result != AV_OK) {
    plat::MainLoop::main().post([result] { HvxEndpointFireSlot(HvxEndpointRequestSlot(), result); });
  }
  return result;
}

int HVXEndpoint::cancelAllview(const std::shared_ptr<HVXContext>& context, CompleteBlock block) {
  if (!context) return AV_ERR_INVALID_ARGUMENT;
  if (block) HvxEndpointCancelSlot() = std::move(block);
  if (!context->room()) return AV_ERR_ROOM_NOT_EXIST;
  const int32_t result = AVEndpoint::CancelAllView(&HvxEndpointClassCancelDone, nullptr);
  if (result != AV_OK) {
    plat::MainLoop::main().post([result] { HvxEndpointFireSlot(HvxEndpointCancelSlot(), result); });
  }
  return result;
}

// --- the handle ----------------------------------------------------------------

HVXEndpointImpl::HVXEndpointImpl(HVXContext* context) {
  // weak_from_this() does not throw when no shared_ptr owns the context, unlike
  // shared_from_this(). The reference then stays empty, as it does for a null context or one of
  // another class, and each lookup finds nothing.
  if (auto* impl = dynamic_cast<HVXContextImpl*>(context)) context_ = impl->weak_from_this();
}

HVXEndpointImpl::~HVXEndpointImpl() = default;

// Walks from context to native context to room to endpoint and answers null at the first missing
// link. The result is borrowed, so callers fetch it again for each call instead of storing it.
corvane::av::AVEndpoint* HVXEndpointImpl::getNativeEndpoint() const {
  std::shared_ptr<HVXContextImpl> context = context_.lock();
  corvane::av::AVContextIOS* native = context ? context->nativeContext() : nullptr;
  if (!native) return nullptr;
  auto* room = dynamic_cast<corvane::av::AVRoomMulti*>(native->GetRoom());
  return room ? room->GetEndpointById(identifier_) : nullptr;
}

bool HVXEndpointImpl::isAudio() const {
  AVEndpoint* endpoint = getNativeEndpoint();
  return endpoint && endpoint->HasAudio();
}
bool HVXEndpointImpl::isCameraVideo() const {
  AVEndpoint* endpoint = getNativeEndpoint();
  return endpoint && endpoint->HasCameraVideo();
}
bool HVXEndpointImpl::isScreenVideo() const {
  AVEndpoint* endpoint = getNativeEndpoint();
  return endpoint && endpoint->HasScreenVideo();
}
// In the four stamp getters the flag picks the direction, true for received and false for sent; 0
// is the answer when the endpoint is not found.
uint64_t HVXEndpointImpl::lastAudioStampRecv() const {
  AVEndpoint* endpoint = getNativeEndpoint();
  return endpoint ? endpoint->GetLastAudioStamp(true) : 0;
}
uint64_t HVXEndpointImpl::lastAudioStampSend() const {
  AVEndpoint* endpoint = getNativeEndpoint();
  return endpoint ? endpoint->GetLastAudioStamp(false) : 0;
}
uint64_t HVXEndpointImpl::lastVideoStampRecv() const {
  AVEndpoint* endpoint = getNativeEndpoint();
  return endpoint ? endpoint->GetLastVideoStamp(true) : 0;
}
uint64_t HVXEndpointImpl::lastVideoStampSend() const {
  AVEndpoint* endpoint = getNativeEndpoint();
  return endpoint ? endpoint->GetLastVideoStamp(false) : 0;
}

int HVXEndpointImpl::requestView(CompleteBlock block) {
  // A set block marks a request as pending, so a handle has one at a time. cancelBlock_ is
  // separate, which lets a cancel go out while a request is pending.
  if (requestBlock_) {
    plat::ConsoleLog::log("requestView HVX_ERR_REPEATED_OPERATION");
    return AV_ERR_REPEATED_OPERATION;
  }
  AVEndpoint* endpoint = getNativeEndpoint();
  // The refusals below let the block go, so that the handle stays usable.
  if (!endpoint) return AV_ERR_ENDPOINT_NOT_EXIST;
  AVEndpoint::View view;
  // Camera comes before screen: a member with both is requested as {1, 1}, one with the screen
  // alone as {2, 1}.
  if (endpoint->HasCameraVideo()) {
    view = AVEndpoint::View{1, 1};
  } else if (endpoint->HasScreenVideo()) {
    view = AVEndpoint::View{2, 1};
  } else {
    return AV_ERR_ENDPOINT_HAS_NO_VIDEO;
  }
  // Without a block the pending call is kept all the same (an empty one).
  requestBlock_ = block ? std::move(block) : CompleteBlock([](int) {});
  auto* pending = new HvxEndpointPending{weak_from_this().lock()};
  const int32_t result =
      AVEndpoint::RequestViewList({endpoint->GetId()}, {view}, &HvxEndpointRequestDone, pending);
  if (result != AV_OK) {
    // The kit keeps no completion after a refusal.
    std::shared_ptr<HVXEndpointImpl> keep = std::move(pending->keep);
    delete pending;
    // The captured reference keeps the handle alive until its block has run, even if the
    // application has let it go by then.
    plat::MainLoop::main().post([keep, result] {
      if (keep) keep->OnRequestCallback("", result);
    });
  }
  // A refusal by the kit does not show in this value: the block alone hears of it. cancelView, by
  // contrast, returns the kit's code as well.
  return AV_OK;
}

int HVXEndpointImpl::cancelView(CompleteBlock block) {
  if (cancelBlock_) {
    plat::ConsoleLog::log("cancelView HVX_ERR_REPEATED_OPERATION");
    return AV_ERR_REPEATED_OPERATION;
  }
  // Checked before the block is stored, so a refusal here leaves the handle free to cancel again
  // later.
  if (!getNativeEndpoint()) return AV_ERR_ENDPOINT_NOT_EXIST;
  cancelBlock_ = block ? std::move(block) : CompleteBlock([](int) {});
  auto* pending = new HvxEndpointPending{weak_from_this().lock()};
  const int32_t result = AVEndpoint::CancelAllView(&HvxEndpointCancelDone, pending);
  if (result != AV_OK) {
    std::shared_ptr<HVXEndpointImpl> keep = std::move(pending->keep);
    delete pending;
    plat::MainLoop::main().post([keep, result] {
      if (keep) keep->OnCancelViewCallback("", result);
    });
  }
  return result;
}

int HVXEndpointImpl::muteAudio(bool isMute) {
  AVEndpoint* endpoint = getNativeEndpoint();
  if (!endpoint) return AV_ERR_ENDPOINT_NOT_EXIST;
  // The native call answers just yes or no; a no is reported under this one code.
  return endpoint->MuteAudio(isMute) ? AV_OK : AV_ERR_EXCLUSIVE_OPERATION;
}

void HVXEndpointImpl::OnRequestCallback(const std::string&, int result) {
  // Emptied before the block runs, so the block may call requestView again without being refused
  // as repeated.
  CompleteBlock block = std::move(requestBlock_);
  requestBlock_ = nullptr;
  if (block) block(result);
}

void HVXEndpointImpl::OnCancelViewCallback(const std::string&, int result) {
  // Same order as for requests: cancelBlock_ is clear by the time the block runs, so it may cancel
  // again.
  CompleteBlock block = std::move(cancelBlock_);
  cancelBlock_ = nullptr;
  if (block) block(result);
}
