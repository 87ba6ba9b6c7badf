/*
 * Each public request wraps the caller's callback in a shared reply adapter and posts a record to
 * the main thread. There its AsynStart half checks the state and, when ready, calls the bridge
 * with lambdas that own the adapter. The adapter then hands the first outcome to the caller. Init
 * has to bring the state to ready before the other requests get past that check. IMChannelHelp
 * counts the live handles under one lock, making the shared channel for the first and dropping it
 * after the last.
 */
#include "avkit/client/IMChannel/IMChannel.h"

#include <any>
#include <cstdlib>
#include <mutex>

#include "avkit/client/Config/AVSDKVersion.h"
#include "avkit/client/IMChannel/IMChannelReplies.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "imkit/Vossa/source/VossaInt.h"

namespace imchannel_detail {

constexpr const char* kLogModule = "Client";
constexpr const char* kLogSource = "client/IMChannel/IMChannel";
constexpr int kLogDetail = 4;

// The posted halves: one record per method, each holding the channel.
struct tag_ac_base_CIMChannel : tag_ac_base {};
struct tag_ac_CIMChannelInitAsynStart
    : xp_call_record<tag_ac_base_CIMChannel, &CIMChannel::InitAsynStart> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CIMChannelIdentifierToTinyIdAsynStart
    : xp_call_record<tag_ac_base_CIMChannel, &CIMChannel::IdentifierToTinyIdAsynStart> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CIMChannelTinyIdToIdentifierAsynStart
    : xp_call_record<tag_ac_base_CIMChannel, &CIMChannel::TinyIdToIdentifierAsynStart> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CIMChannelMultiVideoAppRequestAsynStart
    : xp_call_record<tag_ac_base_CIMChannel, &CIMChannel::MultiVideoAppRequestAsynStart> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CIMChannelMultiVideoInfoRequestAsynStart
    : xp_call_record<tag_ac_base_CIMChannel, &CIMChannel::MultiVideoInfoRequestAsynStart> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CIMChannelMultiVideoConfigRequestAsynStart
    : xp_call_record<tag_ac_base_CIMChannel, &CIMChannel::MultiVideoConfigRequestAsynStart> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CIMChannelQualityReportRequestAsynStart
    : xp_call_record<tag_ac_base_CIMChannel, &CIMChannel::QualityReportRequestAsynStart> {
  using xp_call_record::xp_call_record;
};

// Queues the record for the main thread, also when called there: the
// channel's work always runs on a later turn. Refused (and freed unrun)
// while the main-thread bridge is not initialised.
template <class TRecord, class... A>
void PostToMain(CIMChannel* channel, const char* name, A&&... args) {
  // The record calls through the plain channel pointer; the Self that callers pass among the
  // arguments is the counted reference that keeps the channel alive while the record waits. A new
  // caller has to pass one too.
  auto* record = new TRecord(name, channel, std::forward<A>(args)...);
  CAsynCallProxy* proxy = channel->GetAsynCallProxy();
  auto* arg = new CAsynCallArg(record);
  bool posted;
  {
    tagXPTaskCall call(proxy, proxy, &CAsynCallProxy::Trampoline, arg);
    posted = GetMainThreadHelp()->PostTask(&call) != 0;
  }
  // Gives up this function's own reference. Once the task is posted the main thread may run it at
  // any moment, so neither arg nor record may be touched from here on.
  arg->Release();
  if (!posted) {
    LogWriter::Print(LogWriter::Instance(), 2, kLogModule, kLogSource, __LINE__, name,
                     "ERROR. %s not posted: no main thread.", name);
  }
}

// Built from pointer and length, so zero bytes inside a binary body do not cut it short.
std::string BytesOf(const CBIBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.GetNativeBuf()), buffer.GetSize());
}

// The process-wide channel and the number of its current users.
struct ChannelHolder {
  // Guards the user count and the holder's pointer as one unit; both IMChannelHelp's constructor
  // and its destructor change them under it.
  std::mutex lock;
  std::atomic<int32_t> users{0};
  CRefPtrHolder<CScopePtr<IMChannel>, IMChannel*>* holder =
      new CRefPtrHolder<CScopePtr<IMChannel>, IMChannel*>();
};

ChannelHolder& SharedHolder() {
  // Never destroyed: handles may still go while the process exits.
  static ChannelHolder* const holder = new ChannelHolder();
  return *holder;
}

// Owns one reference to the installed channel while it is not null; SetInstanceForTesting takes
// and drops it.
std::atomic<CIMChannel*> g_testChannel{nullptr};

// The kit's version without its build number ("1.8.1").
std::string VersionForBridge() {
  std::string version = corvane::av::GetSDKVersionString();
  const size_t last = version.rfind('.');
  if (last != std::string::npos) version.resize(last);
  return version;
}

}  // namespace imchannel_detail

namespace icd = imchannel_detail;

// --- CIMChannel ------------------------------------------------------------

CIMChannel::CIMChannel() : m_pInitSink(new InitCallbackImpl<CIMChannel>(this, &CIMChannel::OnInitComplete)) {}

CIMChannel::~CIMChannel() {
  // Adapters that took the sink in Init may outlive the channel. With the host cleared, a late
  // answer does nothing instead of calling into a destroyed object.
  m_pInitSink->ClearHost();
  m_pInitSink->Release();
}

void CIMChannel::SetInstanceForTesting(CIMChannel* channel) {
  // The new reference is taken before the old one is dropped, so installing the same channel again
  // cannot free it: its count goes up by one and then back down.
  if (channel) channel->AddRef();
  CIMChannel* old = icd::g_testChannel.exchange(channel);
  if (old) old->Release();
}

// Lock-free, because requests may come from several threads at once; all numbered requests draw
// from this one counter.
int32_t CIMChannel::NextRequestId() {
  int32_t current = m_requestCounter.load();
  for (;;) {
    // Counted unsigned so that the wrap is well defined: 2147483647 is followed by -2147483648,
    // and -1 would give 0, which becomes 1. Numbers can therefore be negative, but not 0, which
    // the configuration request uses.
    uint32_t next = static_cast<uint32_t>(current) + 1u;
    if (next == 0) next = 1;
    // On failure compare_exchange_weak reloads current with the value another thread stored, so
    // the next pass computes a fresh number and no two callers get the same one from one step.
    if (m_requestCounter.compare_exchange_weak(current, static_cast<int32_t>(next)))
      return static_cast<int32_t>(next);
  }
}

// Reached through m_pInitSink when the Init adapter delivers. A failure goes back to idle rather
// than staying at initialising, so that a later Init can start over.
void CIMChannel::OnInitComplete(int32_t code, const std::string&) {
  m_state = code == 0 ? kIMChannelStateReady : kIMChannelStateIdle;
}

void CIMChannel::Init(InitCallback* callback) {
  auto reply = std::make_shared<CInitCallback>();
  reply->AddSink(m_pInitSink);
  // AddSink ignores null, so Init without a callback still changes the state through the channel's
  // own sink.
  reply->AddSink(callback);
  icd::PostToMain<icd::tag_ac_CIMChannelInitAsynStart>(this, "InitAsynStart", Self(this),
                                                       std::move(reply));
}

// Takes effect before work that is still queued: a request posted earlier whose main-thread half
// has not run yet will find the idle state and be answered as not initialised. Requests already
// handed to the bridge keep their adapters and can still be answered.
void CIMChannel::Uninit() {
  if (m_state != kIMChannelStateIdle) m_state = kIMChannelStateIdle;
}

// Does not look at m_state, so it can be asked before Init.
uint64_t CIMChannel::GetTinyId() { return VossaInt::sharedInstance().getTinyId(); }

void CIMChannel::IdentifierToTinyId(const std::string& uidType, const std::string& appId,
                                    const std::vector<std::string>& identifiers,
                                    IdToIdCallback* callback, int32_t* requestId) {
  const int32_t id = NextRequestId();
  // Written before the record is posted, so the caller knows the number before any answer can
  // arrive.
  if (requestId) *requestId = id;
  // This callback type takes its number unsigned. A counter value of -2147483648 is reported there
  // as 2147483648, so compare the two after a cast.
  auto reply = std::make_shared<CIdToIdCallback>(callback, static_cast<uint32_t>(id));
  icd::PostToMain<icd::tag_ac_CIMChannelIdentifierToTinyIdAsynStart>(
      this, "IdentifierToTinyIdAsynStart", Self(this), uidType, appId, identifiers, std::move(reply));
}

void CIMChannel::TinyIdToIdentifier(const std::vector<uint64_t>& tinyIds, IdToIdCallback* callback,
                                    int32_t* requestId) {
  const int32_t id = NextRequestId();
  if (requestId) *requestId = id;
  auto reply = std::make_shared<CIdToIdCallback>(callback, static_cast<uint32_t>(id));
  icd::PostToMain<icd::tag_ac_CIMChannelTinyIdToIdentifierAsynStart>(
      this, "TinyIdToIdentifierAsynStart", Self(this), tinyIds, std::move(reply));
}

void CIMChannel::MultiVideoAppRequest(const CBIBuffer& body, MultiVideoCsCmdCallback* callback,
                                      int32_t* requestId) {
  const int32_t id = NextRequestId();
  if (requestId) *requestId = id;
  auto reply = std::make_shared<CMultiVideoCsCmdCallback>(callback, id);
  icd::PostToMain<icd::tag_ac_CIMChannelMultiVideoAppRequestAsynStart>(
      this, "MultiVideoAppRequestAsynStart", Self(this), body, std::move(reply));
}

void CIMChannel::MultiVideoInfoRequest(const CBIBuffer& body, MultiVideoCsCmdCallback* callback,
                                       int32_t* requestId) {
  const int32_t id = NextRequestId();
  if (requestId) *requestId = id;
  auto reply = std::make_shared<CMultiVideoCsCmdCallback>(callback, id);
  icd::PostToMain<icd::tag_ac_CIMChannelMultiVideoInfoRequestAsynStart>(
      this, "MultiVideoInfoRequestAsynStart", Self(this), body, std::move(reply));
}

void CIMChannel::MultiVideoConfigRequest(const CBIBuffer& body, MultiVideoCsCmdCallback* callback) {
  // Takes no number from the counter. Several of these requests in flight are all answered with
  // the same number, so only the callback object tells them apart.
  auto reply = std::make_shared<CMultiVideoCsCmdCallback>(callback, kIMChannelConfigRequestId);
  icd::PostToMain<icd::tag_ac_CIMChannelMultiVideoConfigRequestAsynStart>(
      this, "MultiVideoConfigRequestAsynStart", Self(this), body, std::move(reply));
}

void CIMChannel::QualityReportRequest(const CBIBuffer& body, InitCallback* callback) {
  // Reuses the initialisation adapter because the outcome is likewise just a code and a text. The
  // channel's own sink is left out, so a failed report cannot change the state.
  auto reply = std::make_shared<CInitCallback>();
  reply->AddSink(callback);
  icd::PostToMain<icd::tag_ac_CIMChannelQualityReportRequestAsynStart>(
      this, "QualityReportRequestAsynStart", Self(this), body, std::move(reply));
}

// Makes no bridge call. On the main thread the adapter delivers inside Callback, so the state
// passes through 0, 1 and 2 before this method returns. A repeated Init on a ready channel is
// simply answered with 0.
void CIMChannel::InitAsynStart(Self, std::shared_ptr<CInitCallback> reply) {
  if (m_state == kIMChannelStateReady) {
    reply->Callback(0, "");
  } else if (m_state == kIMChannelStateIdle) {
    m_state = kIMChannelStateIniting;
    // The channel's own sink comes first in the list: the state is 2
    // before the caller hears of it.
    reply->Callback(0, "");
  }
}

void CIMChannel::IdentifierToTinyIdAsynStart(Self, std::string uidType, std::string appId,
                                             std::vector<std::string> identifiers,
                                             std::shared_ptr<CIdToIdCallback> reply) {
  // Checked here and not in the public method, so what counts is the state when the posted work
  // runs. If the main thread runs its tasks in posting order, a request sent right after Init is
  // served without waiting for Init's callback.
  if (m_state != kIMChannelStateReady) {
    reply->OnError(kIMChannelNotInitCode, kIMChannelNotInitText);
    return;
  }
  // Parsing stops at the first character that does not fit: "12ab" gives 12, "0x10" gives 16 and
  // "010" gives 8.
  const uint32_t userAppId = static_cast<uint32_t>(std::strtoul(appId.c_str(), nullptr, 0));
  OMAnyList users;
  for (const std::string& identifier : identifiers) {
    IMUserId user;
    user.uidtype = uidType;
    user.userappid = userAppId;
    user.userid = identifier;
    users.emplace_back(user);
  }
  // The lambdas hold the adapter but not the channel, so an answer still reaches the caller after
  // the channel has gone. OnResponse copies what it needs while the response is still valid.
  VossaInt::sharedInstance().userIdToTinyId(
      users, [reply](const OMUserIdResp& response) { reply->OnResponse(&response); },
      [reply](const OMErrResp& error) { reply->OnError(error.errCode, error.errTips); });
}

void CIMChannel::TinyIdToIdentifierAsynStart(Self, std::vector<uint64_t> tinyIds,
                                             std::shared_ptr<CIdToIdCallback> reply) {
  if (m_state != kIMChannelStateReady) {
    reply->OnError(kIMChannelNotInitCode, kIMChannelNotInitText);
    return;
  }
  OMAnyList ids;
  for (uint64_t tinyId : tinyIds) ids.emplace_back(tinyId);
  VossaInt::sharedInstance().tinyIdToUserId(
      ids, [reply](const OMUserIdResp& response) { reply->OnResponse(&response); },
      [reply](const OMErrResp& error) { reply->OnError(error.errCode, error.errTips); });
}

// The common half of the application and info requests, which differ only in the relay name they
// pass.
void CIMChannel::RelayAsynStart(const char* relay, const CBIBuffer& body,
                                const std::shared_ptr<CMultiVideoCsCmdCallback>& reply) {
  if (m_state != kIMChannelStateReady) {
    reply->OnError(kIMChannelNotInitCode, kIMChannelNotInitText);
    return;
  }
  VossaInt::sharedInstance().requestOpenImRelay(
      relay, icd::BytesOf(body),
      [reply](const OMCommandResp& response) {
        // The pointer is good only during this call; OnSuccess takes the bytes into the adapter
        // before it posts anything.
        reply->OnSuccess(response.rspbody.data(), static_cast<uint32_t>(response.rspbody.size()));
      },
      [reply](const OMErrResp& error) { reply->OnError(error.errCode, error.errTips); });
}

void CIMChannel::MultiVideoAppRequestAsynStart(Self, CBIBuffer body,
                                               std::shared_ptr<CMultiVideoCsCmdCallback> reply) {
  RelayAsynStart(kIMChannelRelayApp, body, reply);
}

void CIMChannel::MultiVideoInfoRequestAsynStart(Self, CBIBuffer body,
                                                std::shared_ptr<CMultiVideoCsCmdCallback> reply) {
  RelayAsynStart(kIMChannelRelayInfo, body, reply);
}

void CIMChannel::MultiVideoConfigRequestAsynStart(Self, CBIBuffer body,
                                                  std::shared_ptr<CMultiVideoCsCmdCallback> reply) {
  // Repeats the check of RelayAsynStart because this request goes to the bridge's command call,
  // whose callbacks have other signatures.
  if (m_state != kIMChannelStateReady) {
    reply->OnError(kIMChannelNotInitCode, kIMChannelNotInitText);
    return;
  }
  VossaInt::sharedInstance().request(
      kIMChannelConfigCommand, icd::BytesOf(body),
      [reply](const std::string& data) {
        reply->OnSuccess(data.data(), static_cast<uint32_t>(data.size()));
      },
      [reply](int32_t code, const std::string& text) { reply->OnError(code, text); });
}

void CIMChannel::QualityReportRequestAsynStart(Self, CBIBuffer body,
                                               std::shared_ptr<CInitCallback> reply) {
  if (m_state != kIMChannelStateReady) {
    reply->Callback(kIMChannelNotInitCode, kIMChannelNotInitText);
    return;
  }
  VossaInt::sharedInstance().requestQualityReport(
      icd::BytesOf(body), kIMChannelQualityReportType,
      [reply] {
        LogWriter::Print(LogWriter::Instance(), icd::kLogDetail, icd::kLogModule, icd::kLogSource,
                         __LINE__, "QualityReportRequestAsynStart", "QualityReportRequest Succ");
        // A report has no reply body, so success is passed on as code 0 with an empty text.
        reply->Callback(0, "");
      },
      [reply](int32_t code, const std::string& text) { reply->Callback(code, text); });
}

// --- IMChannelHelp -----------------------------------------------------------

IMChannelHelp::IMChannelHelp() {
  if (CIMChannel* test = icd::g_testChannel.load()) {
    // Remembered per handle, because the test channel may be replaced before this handle goes. The
    // destructor must then leave the shared count alone, as this constructor never raised it.
    m_bTestChannel = true;
    CScopePtr<IMChannel>::operator=(test);
    return;
  }
  icd::ChannelHolder& shared = icd::SharedHolder();
  // Held from the count to the pointer. Otherwise a second user could see the count at 2 while the
  // holder is still empty, or arrive while the last user is clearing it.
  std::lock_guard<std::mutex> guard(shared.lock);
  // fetch_add returns the old value, so 0 + 1 == 1 picks out the first user, including the first
  // after all earlier ones have gone.
  if (shared.users.fetch_add(1) + 1 == 1) {
    // Told to the bridge before the channel exists, and so before any request can go through it.
    VossaInt::sharedInstance().setAvSDKVersion(icd::VersionForBridge());
    CIMChannel* channel = new CIMChannel();
    shared.holder->SetPtr(channel);
    // Drops the reference from creation; the holder's own reference now keeps the channel.
    channel->Release();
  }
  IMChannel* channel = nullptr;
  if (shared.holder->GetPtr(channel)) {
    CScopePtr<IMChannel>::operator=(channel);
    // GetPtr handed out a counted reference, and the handle has taken its own by now, so this one
    // is given back.
    channel->Release();
  }
}

IMChannelHelp::~IMChannelHelp() {
  if (m_bTestChannel) return;
  icd::ChannelHolder& shared = icd::SharedHolder();
  std::lock_guard<std::mutex> guard(shared.lock);
  IMChannel* channel = nullptr;
  // Fetched before the holder is cleared, since Uninit below still needs the pointer.
  shared.holder->GetPtr(channel);
  if (shared.users.fetch_sub(1) - 1 == 0) {
    // Posted records may keep the channel alive beyond its last handle. Going idle first makes
    // them answer as not initialised instead of calling the bridge.
    if (channel) channel->Uninit();
    shared.holder->SetPtr(nullptr);
  }
  // Returns only the reference from GetPtr. The handle's own one is dropped by the base class
  // destructor, which runs after this body and so after the lock has been released.
  if (channel) channel->Release();
}

// --- reply adapters ----------------------------------------------------------

namespace imchannel_detail {

struct tag_ac_base_CInitCallback : tag_ac_base {};
struct tag_ac_CInitCallbackCallbackSafe
    : xp_call_record<tag_ac_base_CInitCallback, &CInitCallback::CallbackSafe> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_base_CMultiVideoCsCmdCallback : tag_ac_base {};
struct tag_ac_CMultiVideoCsCmdCallbackOnSuccessSafe
    : xp_call_record<tag_ac_base_CMultiVideoCsCmdCallback, &CMultiVideoCsCmdCallback::OnSuccessSafe> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CMultiVideoCsCmdCallbackOnErrorSafe
    : xp_call_record<tag_ac_base_CMultiVideoCsCmdCallback, &CMultiVideoCsCmdCallback::OnErrorSafe> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_base_CIdToIdCallback : tag_ac_base {};
struct tag_ac_CIdToIdCallbackOnSuccessSafe
    : xp_call_record<tag_ac_base_CIdToIdCallback, &CIdToIdCallback::OnSuccessSafe> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_CIdToIdCallbackOnErrorSafe
    : xp_call_record<tag_ac_base_CIdToIdCallback, &CIdToIdCallback::OnErrorSafe> {
  using xp_call_record::xp_call_record;
};

}  // namespace imchannel_detail

// The sinks are released with the adapter, not at delivery, so they live as long as a record, a
// bridge lambda or a posted delivery still shares it.
CInitCallback::~CInitCallback() {
  for (InitCallback* sink : m_sinks) sink->Release();
}

// There is no check for duplicates: a sink added twice is called twice and released twice.
void CInitCallback::AddSink(InitCallback* sink) {
  if (!sink) return;
  sink->AddRef();
  m_sinks.push_back(sink);
}

void CInitCallback::Callback(int32_t code, const std::string& text) {
  // Only a shortcut that leaves the stored text alone once it has been delivered. The binding
  // decision is the exchange in Deliver.
  if (m_delivered) return;
  m_errorText = text;
  // At once on the main thread, otherwise posted there.
  xp_asyn_call<icd::tag_ac_CInitCallbackCallbackSafe>(nullptr, this, "CallbackSafe", shared_from_this(),
                                                      code);
}

// The unused pointer matters: it keeps the adapter alive while the posted record waits.
void CInitCallback::CallbackSafe(std::shared_ptr<CInitCallback>, int32_t code) { Deliver(code); }

void CInitCallback::Deliver(int32_t code) {
  // exchange returns the previous value, so the first delivery sees false and goes on, while a
  // later one sees true and stops.
  if (m_delivered.exchange(true)) return;
  for (InitCallback* sink : m_sinks) sink->Callback(code, m_errorText);
}

CMultiVideoCsCmdCallback::CMultiVideoCsCmdCallback(MultiVideoCsCmdCallback* sink, int32_t requestId)
    : m_pSink(sink), m_requestId(requestId) {
  if (m_pSink) m_pSink->AddRef();
}

CMultiVideoCsCmdCallback::~CMultiVideoCsCmdCallback() {
  if (m_pSink) m_pSink->Release();
}

void CMultiVideoCsCmdCallback::OnSuccess(const void* bytes, uint32_t length) {
  if (m_delivered) return;
  // An empty reply is still a success; the caller then gets an empty buffer.
  if (bytes && length > 0) m_body.Append(bytes, length);
  // shared_from_this needs an existing shared_ptr owner, so adapters must be created with
  // make_shared, never on the stack.
  xp_asyn_call<icd::tag_ac_CMultiVideoCsCmdCallbackOnSuccessSafe>(nullptr, this, "OnSuccessSafe",
                                                                  shared_from_this());
}

void CMultiVideoCsCmdCallback::OnError(int32_t code, const std::string& text) {
  if (m_delivered) return;
  m_errorText = text;
  // The code travels in the record, while the text waits in m_errorText until DeliverError reads
  // it.
  xp_asyn_call<icd::tag_ac_CMultiVideoCsCmdCallbackOnErrorSafe>(nullptr, this, "OnErrorSafe",
                                                                shared_from_this(), code);
}

void CMultiVideoCsCmdCallback::OnSuccessSafe(std::shared_ptr<CMultiVideoCsCmdCallback>) {
  DeliverSuccess();
}

void CMultiVideoCsCmdCallback::OnErrorSafe(std::shared_ptr<CMultiVideoCsCmdCallback>, int32_t code) {
  DeliverError(code);
}

void CMultiVideoCsCmdCallback::DeliverSuccess() {
  if (m_delivered.exchange(true)) return;
  if (m_pSink) m_pSink->OnSuccess(m_requestId, m_body);
}

void CMultiVideoCsCmdCallback::DeliverError(int32_t code) {
  // The same flag as in DeliverSuccess, so success and error exclude each other and whichever is
  // delivered first wins.
  if (m_delivered.exchange(true)) return;
  if (m_pSink) m_pSink->OnError(m_requestId, code, m_errorText);
}

CIdToIdCallback::CIdToIdCallback(IdToIdCallback* sink, uint32_t requestId)
    : m_pSink(sink), m_requestId(requestId) {
  if (m_pSink) m_pSink->AddRef();
}

CIdToIdCallback::~CIdToIdCallback() {
  if (m_pSink) m_pSink->Release();
}

void CIdToIdCallback::OnResponse(const OMUserIdResp* response) {
  if (m_delivered) return;
  if (!response || response->userList.empty()) {
    // Code 1 is also the not-initialised code; the empty text is what tells this case apart.
    // m_delivered is still false here, so OnError goes through.
    OnError(1, "");
    return;
  }
  // The tiny id comes first whichever way the conversion went, so both kinds of request deliver
  // pairs of the same shape.
  for (const IMUserId& user : response->userList) m_pairs.emplace_back(user.tinyid, user.userid);
  xp_asyn_call<icd::tag_ac_CIdToIdCallbackOnSuccessSafe>(nullptr, this, "OnSuccessSafe",
                                                         shared_from_this());
}

void CIdToIdCallback::OnError(int32_t code, const std::string& text) {
  if (m_delivered) return;
  m_errorText = text;
  xp_asyn_call<icd::tag_ac_CIdToIdCallbackOnErrorSafe>(nullptr, this, "OnErrorSafe",
                                                       shared_from_this(), code);
}

void CIdToIdCallback::OnSuccessSafe(std::shared_ptr<CIdToIdCallback>) { DeliverSuccess(); }

void CIdToIdCallback::OnErrorSafe(std::shared_ptr<CIdToIdCallback>, int32_t code) { DeliverError(code); }

void CIdToIdCallback::DeliverSuccess() {
  if (m_delivered.exchange(true)) return;
  // The list goes out by reference to the adapter's member, so a sink that wants the pairs after
  // the call has to copy them.
  if (m_pSink) m_pSink->OnSuccess(m_requestId, m_pairs);
}

void CIdToIdCallback::DeliverError(int32_t code) {
  if (m_delivered.exchange(true)) return;
  if (m_pSink) m_pSink->OnError(m_requestId, code, m_errorText);
}
