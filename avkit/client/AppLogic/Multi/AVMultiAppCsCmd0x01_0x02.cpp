/*
 * Builds the enter-room request as a map of ready-made TLVs and turns the reply into a callback.
 * EnterRoom fills the job's request from the app info and sends it; ReEnterRoom edits that same
 * kept request and sends it again, so it needs the TLVs an earlier EnterRoom left there. The codec
 * writes the map between the fixed fields and reads the reply into the response that OnReply hands
 * on. Both entry methods store the callback only once Send has accepted the request.
 */
#include "avkit/client/AppLogic/Multi/AVMultiAppCsCmd0x01_0x02.h"

#include "avkit/XPlatform/xputil/CBIPack.h"
#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/client/Config/AVSDKVersion.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace AVMulti::App::CsCmd0x01_0x02 {

namespace {

constexpr const char* kEnterRoomSource = "client/AppLogic/Multi/AVMultiAppCsCmd0x01_0x02";
constexpr int kEnterRoomLogLine = 83;
constexpr uint64_t kAllAuthBits = ~0ull;

// The whole TLV (tag, length, value) into `out`; false for a value that
// its u16 length cannot carry.
bool MakeTlv(uint16_t tag, const void* value, uint32_t length, tag_bi_buf& out) {
  // 65535 bytes still pass. Without this check the cast below would turn 65536 into a length of 0
  // with all the bytes behind it.
  if (length > 0xFFFF) return false;
  CBIPack pack;
  if (!pack.AddWord(tag, true) || !pack.AddWord(static_cast<uint16_t>(length), true) ||
      !pack.AddBuf(value, length))
    return false;
  return pack.GetPackBuf(out);
}

bool PutTlv(tagRequest& request, uint16_t tag, const void* value, uint32_t length) {
  tag_bi_buf tlv;
  if (!MakeTlv(tag, value, length, tlv)) return false;
  // Assignment replaces a TLV already stored under the tag, so a tag goes out once however often
  // it is put; a TLV that can't be built leaves the old one in place.
  request.mapTlv[tag] = std::move(tlv);
  return true;
}

bool PutTlvByte(tagRequest& request, uint16_t tag, uint8_t value) {
  return PutTlv(request, tag, &value, 1);
}

bool PutTlvDWord(tagRequest& request, uint16_t tag, uint32_t value) {
  // PutTlv copies raw bytes, so the order is fixed here, highest byte first: 0x01020304 becomes 01
  // 02 03 04 on any host.
  const uint8_t be[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                         static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  return PutTlv(request, tag, be, 4);
}

bool PutTlvQWord(tagRequest& request, uint16_t tag, uint64_t value) {
  uint8_t be[8];
  for (int i = 0; i < 8; ++i) be[i] = static_cast<uint8_t>(value >> (56 - 8 * i));
  return PutTlv(request, tag, be, 8);
}

// Keeps the low 32 bits of the tick count, which wrap after about 49.7 days, so two request times
// can't be ordered by a plain comparison.
uint32_t RequestTimeNow() { return static_cast<uint32_t>(xp_gettickcount()); }

}  // namespace

bool CCmdCodec::EncodeBody() {
  const tagRequest& r = *m_pSend;
  CBIPack& pack = *m_pEncPack;
  if (r.mapTlv.size() > 0xFFFF) return false;
  if (!pack.AddWord(r.wRelationType, true) || !pack.AddDWord(r.dwRequestTime, true) ||
      !pack.AddWord(static_cast<uint16_t>(r.mapTlv.size()), true))
    return false;
  // The values already carry their tag and length, so they are written as they are; the map's key
  // order gives the ascending tags.
  for (const auto& entry : r.mapTlv)
    if (!bicodec::WriteBytes(pack, entry.second)) return false;
  return bicodec::WriteBytes(pack, r.bufExtra) && pack.AddDWord(r.dwTrailer, true);
}

void CCmdCodec::DecodeBody(tag_st_obj*) {
  tagResponse& r = *m_pReply;
  uint8_t signatureLength = 0;
  if (Read(signatureLength)) bicodec::ReadBytes(*m_pDecPack, r.bufSignature, signatureLength);
  Read(r.cReply1);
  Read(r.cReply2);
  Read(r.wReply1);
  Read(r.wReply2);
  Read(r.cServerCount);
  // An entry is kept only when all three of its fields were read. With a count of 3 and 14 bytes
  // left, two entries of 7 bytes are stored and the third address ends the loop; cServerCount
  // still says 3, so callers go by the size of vecServers.
  for (uint8_t i = 0; i < r.cServerCount; ++i) {
    tagRoomServerEntry entry;
    // The address stays in network byte order, as it came. A count past
    // the bytes stops at their end, after one report.
    if (!m_pDecPack->GetBuf(&entry.dwIp, 4)) {
      PrintBrokenCodecFail();
      break;
    }
    if (!Read(entry.wPort) || !Read(entry.cIsTcp)) break;
    r.vecServers.push_back(entry);
  }
  Read(r.dwTrailer);
}

bool CCsCmdJob::EnterRoom(uint64_t authBits, const tag_bi_buf& authBuffer,
                          const tag_bi_buf& extraData, bool autoCreate,
                          IEnterRoomCallback* callback) {
  if (!callback) return false;
  const CAVMultiAppInfo* info = m_appInfo.get();
  const uint32_t clientType = info ? info->GetServiceType() : 0;
  LogWriter::Print(LogWriter::Instance(), 4, "CmdCode", kEnterRoomSource, kEnterRoomLogLine,
                   "EnterRoom", "CCsCmdJob::EnterRoom bussType(%d) extraLength(%d)",
                   static_cast<int>(clientType), static_cast<int>(extraData.GetSize()));
  tagRequest& request = *m_pRequest;
  if (extraData.GetSize() != 0) request.bufExtra = extraData;
  request.wRelationType = static_cast<uint16_t>(info ? info->GetCommandValue() : 0);
  request.dwRequestTime = RequestTimeNow();
  // Some tags below are put only under a condition, so one left from an earlier call would
  // otherwise go out again. With an app id and no authority buffer the map ends with nine TLVs: 1,
  // 3, 4, 5, 11, 12, 14, 21 and 22.
  request.mapTlv.clear();
  const uint32_t sdkAppId = info ? info->GetSdkAppId() : 0;
  bool built = PutTlvByte(request, kTlvOne, 1) &&
               PutTlvDWord(request, kTlvRelationId, info ? info->GetRelationId() : 0) &&
               PutTlvByte(request, kTlvClientType, static_cast<uint8_t>(clientType)) &&
               PutTlvByte(request, kTlvFive, 1);
  if (built && sdkAppId != 0) built = PutTlvDWord(request, kTlvSdkAppId, sdkAppId);
  // The service decides the rights: no bits asks for all it grants.
  if (built && authBuffer.GetSize() == 0)
    built = PutTlvQWord(request, kTlvAuthBits, authBits != 0 ? authBits : kAllAuthBits);
  // Put even though it is 0: ReEnterRoom takes the presence of this tag as the sign that a request
  // was built.
  if (built) built = PutTlvByte(request, kTlvReEnter, 0);
  if (built && authBuffer.GetSize() != 0)
    built = PutTlv(request, kTlvAuthBuffer, authBuffer.GetBuf(), authBuffer.GetSize());
  // The flag is inverted on the wire: autoCreate true sends 0, false sends 1.
  if (built) built = PutTlvByte(request, kTlvNoAutoCreate, autoCreate ? 0 : 1);
  if (built) built = PutTlvDWord(request, kTlvSdkVersion, corvane::av::GetSDKVersionCode());
  // On a false return this callback has not been stored, so the caller learns of the failure from
  // the return value.
  if (!built || !Send(0)) return false;
  m_callback = callback;
  return true;
}

bool CCsCmdJob::ReEnterRoom(const tag_bi_buf& authBuffer, IEnterRoomCallback* callback) {
  // The in-flight check comes before any edit because the request changed below is the one the
  // running command uses.
  if (!callback || IsInFlight()) return false;
  tagRequest& request = *m_pRequest;
  // Bits and buffer exclude each other in a request, so both are dropped before the new buffer
  // goes in. The other TLVs and the extra data stay as EnterRoom left them.
  request.mapTlv.erase(kTlvAuthBits);
  request.mapTlv.erase(kTlvAuthBuffer);
  if (authBuffer.GetSize() == 0) return false;
  if (!PutTlv(request, kTlvAuthBuffer, authBuffer.GetBuf(), authBuffer.GetSize())) return false;
  if (request.mapTlv.count(kTlvReEnter) == 0) return false;
  PutTlvByte(request, kTlvReEnter, 1);
  request.dwRequestTime = RequestTimeNow();
  // The resend gets a full set of tries, whatever the earlier send used up.
  m_dwTriesLeft = kCsCmdTries;
  if (!Send(0)) return false;
  m_callback = callback;
  return true;
}

// The signature is passed on only together with at least one server. Both pointers lead into the
// reply, which the callback doesn't own, so it must copy what it keeps. The size fits the cast
// because the decoder's count is a single byte.
void CCsCmdJob::OnReply(uint32_t result, tagResponse* reply) {
  if (!m_callback) return;
  if (reply && !reply->vecServers.empty()) {
    m_callback->OnCompelete(result, &reply->bufSignature,
                            static_cast<uint8_t>(reply->vecServers.size()),
                            reply->vecServers.data());
  } else {
    m_callback->OnCompelete(result, nullptr, 0, nullptr);
  }
}

void CCsCmdJob::OnFail(uint32_t result, tagResponse*) {
  if (m_callback) m_callback->OnCompelete(result, nullptr, 0, nullptr);
}

}  // namespace AVMulti::App::CsCmd0x01_0x02
