/*
 * Runs one conversion of tiny ids at a time: Request stores the ids and the callback, Send passes
 * the ids to the IM channel with the job's own callback, and the answer returns through OnSuccess
 * or OnError. A nonzero m_requestId marks the job as running, so both endings set it back to 0
 * before they tell the caller, while a retry leaves it in place.
 */
#include <string>
#include <vector>

#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/client/OpenLogic/IdToIdJob.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace {
constexpr const char* kIdJobSource = "client/OpenLogic/TinyIdToIdentifierJob";
constexpr const char* kIdJobModule = "unnamed";
constexpr int kIdJobLogInfo = 4;
}  // namespace

CIdToIdJobBase::CIdToIdJobBase()
    : m_pSelfCallback(new IdToIdCallbackImpl<CIdToIdJobBase>(this, &CIdToIdJobBase::OnSuccess,
                                                             &CIdToIdJobBase::OnError)) {}

CIdToIdJobBase::~CIdToIdJobBase() {
  m_pSelfCallback->ClearHost();
  m_pSelfCallback->Release();
  if (m_pCallback) m_pCallback->Release();
}

void CIdToIdJobBase::SetCallback(IdToIdCallback* callback) {
  // The new callback is referenced before the old one is released, so setting the same object
  // again cannot destroy it in between.
  if (callback) callback->AddRef();
  if (m_pCallback) m_pCallback->Release();
  m_pCallback = callback;
}

void CIdToIdJobBase::OnSuccess(uint32_t, const AVIdPairList& pairs) {
  CAVIdentifierMap::GetInstance()->Add(pairs);
  CScopePtr<CIdToIdJobBase> self(this);
  const uint32_t requestId = m_requestId;
  m_requestId = 0;
  if (m_pCallback) m_pCallback->OnSuccess(requestId, pairs);
}

void CIdToIdJobBase::OnError(uint32_t, int32_t code, const std::string& text) {
  // Counts the failed attempt. With three attempts, repeated time-outs see before = 3, 2 and 1:
  // the first two send again, the third goes to the caller. Another code goes there at once.
  const int32_t before = m_attemptsLeft--;
  if (code == kRetryCode && before >= 2) {
    Send(true);
    return;
  }
  CScopePtr<CIdToIdJobBase> self(this);
  const uint32_t requestId = m_requestId;
  m_requestId = 0;
  if (m_pCallback) m_pCallback->OnError(requestId, code, text);
}

bool CTinyIdToIdentifierJob::Request(const std::list<uint64_t>& tinyIds, IdToIdCallback* callback,
                                     uint32_t* requestId) {
  if (m_requestId != 0) {
    LogWriter::Print(LogWriter::Instance(), kIdJobLogInfo, kIdJobModule, kIdJobSource, __LINE__, "Request",
                     "id2id. ERROR. key != 0, key = %u.", static_cast<unsigned>(m_requestId));
    return false;
  }
  m_tinyIds = tinyIds;
  SetCallback(callback);
  m_attemptsLeft = kAttempts;
  Send(false);
  if (requestId) *requestId = m_requestId;
  return true;
}

void CTinyIdToIdentifierJob::Send(bool retry) {
  const std::vector<uint64_t> ids(m_tinyIds.begin(), m_tinyIds.end());
  if (!m_channel) return;
  if (retry) {
    m_channel->TinyIdToIdentifier(ids, OwnCallback(), nullptr);
    return;
  }
  int32_t requestId = 0;
  m_channel->TinyIdToIdentifier(ids, OwnCallback(), &requestId);
  m_requestId = static_cast<uint32_t>(requestId);
}
