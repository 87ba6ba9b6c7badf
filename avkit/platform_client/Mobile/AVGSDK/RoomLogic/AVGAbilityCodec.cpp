/*
 * Converts the ability record to and from two wire forms. CAVGAbilityCodec writes m_pSend as a TLV
 * body and reads a reply body into m_pReply; the two directions share only tags 2 to 9. The free
 * functions fill a protobuf message from the same kind of record, section by section, with
 * CodeAbilityOption as the entry that runs them in order. They return 1 on success and 0 on
 * failure, and the section for special parameters also goes to the TwoSecondReport trace. The
 * reply in protobuf form is decoded separately, into an optional number.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"

#include <bit>
#include <cstdarg>
#include <iterator>
#include <string>

#include "GroupVideoAccess.pb.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/TwoSecondReport/TwoSecondReport.h"

namespace AVGRoomLogic::CmdCodec {

namespace abilitycodec {

namespace pb = corvane::im::groupvideo::access;

constexpr const char* kSource = "platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec";
constexpr const char* kModule = "AVGSDK";
constexpr int kLevel = 4;

// The TLV tags that carry a presence bit when written, bit -> tag.
constexpr int kWrittenTags[] = {
    1,   // bit 0: client type
    2,  3, 4, 5, 6, 7, 8, 9,  // bits 1-8: the eight buffers
    10,  // bit 9
    12,  // bit 10
    0,   // bit 11: read only
    16,  // bit 12: peer
};

// A codec ability record's nine values and a PAC record's four, field by
// field in order.
void codeCodecLimit(const tagAVGVideoCodecLimit& limit, pb::VideoCodecLimit* m) {
  // Position decides the field: index 0 goes to uint32_1 and index 8 to uint32_9, so reordering
  // the array would change the wire meaning.
  const uint32_t* v = limit.dwValue;
  m->set_uint32_1(v[0]);
  m->set_uint32_2(v[1]);
  m->set_uint32_3(v[2]);
  m->set_uint32_4(v[3]);
  m->set_uint32_5(v[4]);
  m->set_uint32_6(v[5]);
  m->set_uint32_7(v[6]);
  m->set_uint32_8(v[7]);
  m->set_uint32_9(v[8]);
}
void codePac(const tagAVGVideoPAC& pac, pb::VideoPAC* m) {
  m->set_uint32_1(pac.dwValue[0]);
  m->set_uint32_2(pac.dwValue[1]);
  m->set_uint32_3(pac.dwValue[2]);
  m->set_uint32_4(pac.dwValue[3]);
}
// The two functions above copy by fixed index. If an array changes size, the build stops here
// until the copies are adapted.
static_assert(std::size(tagAVGVideoCodecLimit{}.dwValue) == 9 && std::size(tagAVGVideoPAC{}.dwValue) == 4);

// The bytes of a TLV value: its position in the body and its length.
struct Item {
  // Points into the unpacked body and owns nothing, so it must not outlive the pack's buffer. It
  // is null for a value of length 0.
  const unsigned char* bytes;
  uint16_t length;
};

// Built from pointer and size, so zero bytes inside the data are kept. An empty buffer gives an
// empty string without its pointer being read.
std::string bytesOf(const tag_bi_buf& buffer) {
  return buffer.GetSize() ? std::string(reinterpret_cast<const char*>(buffer.GetBuf()), buffer.GetSize())
                          : std::string();
}

// A buffer item: a copy of its bytes, nothing for length 0.
void readBuffer(const Item& item, tag_bi_buf& field) {
  // For length 0 the field keeps what it held before, although DecodeBody may still set the
  // presence bit.
  if (item.length) field.SetBuf(item.bytes, item.length);
}

// An empty value reads as 0, which also avoids the null pointer that comes with it; bytes after
// the first are ignored.
uint8_t readByte(const Item& item) { return item.length >= 1 ? item.bytes[0] : 0; }

// The attribute makes the compiler check the arguments against the format, which is parameter 3
// with its values from 4 on. A separate declaration carries it because GCC does not accept it on a
// definition.
void logLine(int line, const char* function, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// A plain function, so the caller passes its own __LINE__; inside, the macro would give the same
// line for every message.
void logLine(int line, const char* function, const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogWriter::VPrint(LogWriter::Instance(), kLevel, kModule, kSource, line, function, format, args);
  va_end(args);
}

// Like the other section coders, it logs the values first and then copies them. The result is 0
// only for a null message.
int codeCpuLimit(const tagAVGCpuInfo& cpu, pb::CPULimit* message) {
  if (!message) return 0;
  logLine(__LINE__, "CodeCPULimit",
      "AVPARAM. AbilityOption. CPULimit. strName = %s, dwMHz = %d, dwCount = %d, u64ID = %llu, "
      "u64InstSet = %llu, dwCacheL2 = %d, dwCacheL3 = %d.",
      cpu.strName.GetStr(), static_cast<int>(cpu.dwMHz), static_cast<int>(cpu.dwCount),
      static_cast<unsigned long long>(cpu.u64ID), static_cast<unsigned long long>(cpu.u64InstSet),
      static_cast<int>(cpu.dwCacheL2), static_cast<int>(cpu.dwCacheL3));
  message->set_strname(cpu.strName.GetStr());
  message->set_dwmhz(cpu.dwMHz);
  message->set_dwcount(cpu.dwCount);
  message->set_u64id(cpu.u64ID);
  message->set_u64instset(cpu.u64InstSet);
  message->set_dwcachel2(cpu.dwCacheL2);
  message->set_dwcachel3(cpu.dwCacheL3);
  return 1;
}

int codeCameraLimit(const tagAVGCameraLimit& camera, pb::CameraLimit* message) {
  if (!message) return 0;
  logLine(__LINE__, "CodeCameraLimit", "AVPARAM. AbilityOption. CameraLimit. strName = %s, dwSource = %d.",
      camera.strName.GetStr(), static_cast<int>(camera.dwSource));
  message->set_strname(camera.strName.GetStr());
  // Each call to add_rpt_msg_video_format appends an entry that the message owns, so the entries
  // keep the order of camera.formats and must not be freed here.
  for (const tagAVGVideoFormat& format : camera.formats) {
    pb::VideoFormat* entry = message->add_rpt_msg_video_format();
    entry->set_uint32_1(format.dwValue[0]);
    entry->set_uint32_2(format.dwValue[1]);
    entry->set_uint32_3(format.dwValue[2]);
  }
  message->set_dwsource(camera.dwSource);
  return 1;
}

// Sets a special parameter only when it is forced.
template <class Setter>
void setForced(uint32_t value, Setter set) {
  // For the unset marker the setter is not called, so the field is left out of the serialized
  // message instead of being sent with the marker as its value.
  if (value != kAVGSpeciParamUnset) set(value);
}

// The log shows all values, including unset ones, while the message receives only the forced ones.
// A new parameter needs both a log argument and a setForced line.
void codeSpeciVid(const tagAVGSpeciVidParam& p, pb::SpeciVidParam* m) {
  logLine(__LINE__, "CodeSpeciParam",
      "AVPARAM. AbilityOption. SpeciVidParam. dwProto = %d, dwWidth = %d, dwHeight = %d, dwFps = %d, "
      "dwBitrate = %d, dwMinqp = %d, dwMaxqp = %d, dwGop = %d, dwRAdodaswh = %d, dwRAdodagrade = %d, "
      "dwFecswh = %d, dwMaxwidth = %d, dwMaxheight = %d, dwMinbitrate = %d, dwMaxbitrate = %d, "
      "dwSmallVideSwh = %d, dwAnchorType = %d.",
      static_cast<int>(p.dwProto), static_cast<int>(p.dwWidth), static_cast<int>(p.dwHeight),
      static_cast<int>(p.dwFps), static_cast<int>(p.dwBitrate), static_cast<int>(p.dwMinqp),
      static_cast<int>(p.dwMaxqp), static_cast<int>(p.dwGop), static_cast<int>(p.dwRAdodaswh),
      static_cast<int>(p.dwRAdodagrade), static_cast<int>(p.dwFecswh), static_cast<int>(p.dwMaxwidth),
      static_cast<int>(p.dwMaxheight), static_cast<int>(p.dwMinbitrate),
      static_cast<int>(p.dwMaxbitrate), static_cast<int>(p.dwSmallVideSwh),
      static_cast<int>(p.dwAnchorType));
  setForced(p.dwProto, [m](uint32_t v) { m->set_dwproto(v); });
  setForced(p.dwWidth, [m](uint32_t v) { m->set_dwwidth(v); });
  setForced(p.dwHeight, [m](uint32_t v) { m->set_dwheight(v); });
  setForced(p.dwFps, [m](uint32_t v) { m->set_dwfps(v); });
  setForced(p.dwBitrate, [m](uint32_t v) { m->set_dwbitrate(v); });
  setForced(p.dwMinqp, [m](uint32_t v) { m->set_dwminqp(v); });
  setForced(p.dwMaxqp, [m](uint32_t v) { m->set_dwmaxqp(v); });
  setForced(p.dwGop, [m](uint32_t v) { m->set_dwgop(v); });
  setForced(p.dwRAdodaswh, [m](uint32_t v) { m->set_dwradodaswh(v); });
  setForced(p.dwRAdodagrade, [m](uint32_t v) { m->set_dwradodagrade(v); });
  setForced(p.dwFecswh, [m](uint32_t v) { m->set_dwfecswh(v); });
  setForced(p.dwMaxwidth, [m](uint32_t v) { m->set_dwmaxwidth(v); });
  setForced(p.dwMaxheight, [m](uint32_t v) { m->set_dwmaxheight(v); });
  setForced(p.dwMinbitrate, [m](uint32_t v) { m->set_dwminbitrate(v); });
  setForced(p.dwMaxbitrate, [m](uint32_t v) { m->set_dwmaxbitrate(v); });
  setForced(p.dwSmallVideSwh, [m](uint32_t v) { m->set_dwsmallvideswh(v); });
  setForced(p.dwAnchorType, [m](uint32_t v) { m->set_dwanchortype(v); });
}

// Follows the same pattern as codeSpeciVid for the audio parameters: everything is logged, then
// only the forced values are set.
void codeSpeciAud(const tagAVGSpeciAudParam& p, pb::SpeciAudParam* m) {
  logLine(__LINE__, "CodeSpeciParam",
      "AVPARAM. AbilityOption. SpeciAudParam. dwCodec = %d, dwFs = %d, dwCh = %d, dwDuration = %d, "
      "dwBitrate = %d, dwAecFlag = %d, dwAgcFlag = %d, dwAnsFlag = %d, dwVadFlag = %d, dwFecFlag = %d.",
      static_cast<int>(p.dwCodec), static_cast<int>(p.dwFs), static_cast<int>(p.dwCh),
      static_cast<int>(p.dwDuration), static_cast<int>(p.dwBitrate), static_cast<int>(p.dwAecFlag),
      static_cast<int>(p.dwAgcFlag), static_cast<int>(p.dwAnsFlag), static_cast<int>(p.dwVadFlag),
      static_cast<int>(p.dwFecFlag));
  setForced(p.dwCodec, [m](uint32_t v) { m->set_dwcodec(v); });
  setForced(p.dwFs, [m](uint32_t v) { m->set_dwfs(v); });
  setForced(p.dwCh, [m](uint32_t v) { m->set_dwch(v); });
  setForced(p.dwDuration, [m](uint32_t v) { m->set_dwduration(v); });
  setForced(p.dwBitrate, [m](uint32_t v) { m->set_dwbitrate(v); });
  setForced(p.dwAecFlag, [m](uint32_t v) { m->set_dwaecflag(v); });
  setForced(p.dwAgcFlag, [m](uint32_t v) { m->set_dwagcflag(v); });
  setForced(p.dwAnsFlag, [m](uint32_t v) { m->set_dwansflag(v); });
  setForced(p.dwVadFlag, [m](uint32_t v) { m->set_dwvadflag(v); });
  setForced(p.dwFecFlag, [m](uint32_t v) { m->set_dwfecflag(v); });
}

// The third block of forced values, again logged in full and filtered by setForced. The caller has
// already checked that the block exists.
void codeSpeciUDT(const tagAVGSpeciUDTParam& p, pb::SpeciUDTParam* m) {
  logLine(__LINE__, "CodeSpeciParam",
      "AVPARAM. AbilityOption. SpeciUDTParam. dwSendq = %d, dwMinResend = %d, dwMaxResend = %d, "
      "dwRtt = %d, dwReget1 = %d, dwReget2 = %d, dwTimeout = %d, dwRecvq = %d, dwFlag = %d, "
      "dwResendCnt = %d, dwTimerResendCnt = %d, dwSwitch = %d.",
      static_cast<int>(p.dwSendq), static_cast<int>(p.dwMinResend), static_cast<int>(p.dwMaxResend),
      static_cast<int>(p.dwRtt), static_cast<int>(p.dwReget1), static_cast<int>(p.dwReget2),
      static_cast<int>(p.dwTimeout), static_cast<int>(p.dwRecvq), static_cast<int>(p.dwFlag),
      static_cast<int>(p.dwResendCnt), static_cast<int>(p.dwTimerResendCnt),
      static_cast<int>(p.dwSwitch));
  setForced(p.dwSendq, [m](uint32_t v) { m->set_dwsendq(v); });
  setForced(p.dwMinResend, [m](uint32_t v) { m->set_dwminresend(v); });
  setForced(p.dwMaxResend, [m](uint32_t v) { m->set_dwmaxresend(v); });
  setForced(p.dwRtt, [m](uint32_t v) { m->set_dwrtt(v); });
  setForced(p.dwReget1, [m](uint32_t v) { m->set_dwreget1(v); });
  setForced(p.dwReget2, [m](uint32_t v) { m->set_dwreget2(v); });
  setForced(p.dwTimeout, [m](uint32_t v) { m->set_dwtimeout(v); });
  setForced(p.dwRecvq, [m](uint32_t v) { m->set_dwrecvq(v); });
  setForced(p.dwFlag, [m](uint32_t v) { m->set_dwflag(v); });
  setForced(p.dwResendCnt, [m](uint32_t v) { m->set_dwresendcnt(v); });
  setForced(p.dwTimerResendCnt, [m](uint32_t v) { m->set_dwtimerresendcnt(v); });
  setForced(p.dwSwitch, [m](uint32_t v) { m->set_dwswitch(v); });
}

}  // namespace abilitycodec

// ---- TLV body ----------------------------------------------------------------

bool CAVGAbilityCodec::EncodeBody() {
  CBIPack& pack = *m_pEncPack;
  const tagAVGAbilityOption& o = *m_pSend;
  // Every presence bit is counted, also those that write no item.
  if (!pack.AddWord(static_cast<uint16_t>(std::popcount(o.dwFlag)), true)) return false;
  constexpr int kBits = static_cast<int>(std::size(abilitycodec::kWrittenTags));
  for (int bit = 0; bit < kBits; ++bit) {
    const int tag = abilitycodec::kWrittenTags[bit];
    // The loop ends with the table, so bits above 12 write no item here.
    if (tag == 0 || !(o.dwFlag & (1u << bit))) continue;
    if (!pack.AddWord(static_cast<uint16_t>(tag), true)) return false;
    // The length is not known until the value has been written, so a zero word holds its place and
    // this position is kept for patching it later.
    const uint32_t lengthAt = pack.GetPackLen();
    if (!pack.AddWord(0, true)) return false;
    bool ok = true;
    if (tag == 1) {
      ok = pack.AddByte(static_cast<uint8_t>(o.general.cClientType));
    } else if (tag >= 2 && tag <= 9) {
      // Tag 2 is buffer 0 and tag 9 is buffer 7.
      ok = bicodec::WriteBytes(pack, o.bufCodec[tag - 2]);
    } else if (tag == 10) {
      ok = pack.AddByte(o.cByte10);
    } else if (tag == 12) {
      // Both the bytes and the length are taken from this converted string, so the length matches
      // what is written even where strText12 counts differently.
      tag_bi_str utf8;
      utf8 = o.strText12;
      ok = pack.AddBuf(utf8.GetStr(), utf8.GetLength());
    } else if (tag == 16) {
      ok = pack.AddByte(static_cast<uint8_t>(o.general.cPeer));
    }
    // The 2 is the size of the length word itself. If that word sits at offset 4 and a one-byte
    // value ends at 7, the length is 7 - 4 - 2 = 1.
    const uint32_t valueLength = pack.GetPackLen() - lengthAt - 2;
    // The length field has 16 bits, so a longer value fails the whole body instead of being cut
    // short.
    if (!ok || valueLength > 0xFFFF) return false;
    if (!pack.SetWord(static_cast<uint16_t>(valueLength), lengthAt, true)) return false;
  }
  return true;
}

// Reads items until the pack runs out and reports no error: an item that is cut off ends the loop,
// and fields set by earlier items stay set.
void CAVGAbilityCodec::DecodeBody(tag_st_obj*) {
  CBIPack& pack = *m_pDecPack;
  tagAVGAbilityOption& o = *m_pReply;
  // Read only to step over it; the end of the data ends the loop, not this number.
  uint16_t count = 0;
  if (!pack.GetWord(&count, true)) return;
  while (true) {
    uint16_t tag = 0;
    uint16_t length = 0;
    const unsigned char* bytes = nullptr;
    if (!pack.GetWord(&tag, true) || !pack.GetWord(&length, true)) return;
    // No pointer is requested for an empty value. The bytes are consumed here, before the tag is
    // examined, so an unknown tag is skipped simply by not being handled.
    if (length && !pack.GetBufPtr(&bytes, length)) return;
    const abilitycodec::Item item{bytes, length};
    if (tag >= 2 && tag <= 9) {
      // The inverse of kWrittenTags for the eight buffers: tag 2 sets bit 1 and tag 9 sets bit 8.
      o.dwFlag |= 1u << (tag - 1);
      abilitycodec::readBuffer(item, o.bufCodec[tag - 2]);
    } else if (tag == 11) {
      abilitycodec::readBuffer(item, o.bufQosParam);
    } else if (tag == 13) {
      abilitycodec::readBuffer(item, o.bufTag13);
    } else if (tag == 14) {
      if (length >= 4) {
        // Assembled byte by byte, lowest first, so the result does not depend on the machine's
        // byte order: 01 02 00 00 gives 0x0201, or 513. A value shorter than four bytes leaves the
        // field unchanged.
        o.dwTag14 = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
                    uint32_t{bytes[3]} << 24;
      }
    } else if (tag == 15) {
      // Among the tags outside 2 to 9, only 15 and 25 set a presence bit; for the others the field
      // alone shows what arrived.
      o.dwFlag |= EAOF_BYTE15;
      o.cByte15 = abilitycodec::readByte(item);
    } else if (tag == 18) {
      abilitycodec::readBuffer(item, o.bufUDTParam);
    } else if (tag == 19) {
      abilitycodec::readBuffer(item, o.bufSubVideoQos);
    } else if (tag == 20) {
      abilitycodec::readBuffer(item, o.bufTag20);
    } else if (tag == 21) {
      o.cByte21 = abilitycodec::readByte(item);
    } else if (tag == 22) {
      o.cByte22 = abilitycodec::readByte(item);
    } else if (tag == 25) {
      o.dwFlag |= EAOF_UDTQOS;
      abilitycodec::readBuffer(item, o.bufUDTQosParam);
    }
    // Any other tag is skipped.
  }
}

// ---- protobuf coders -----------------------------------------------------------

int CodeGeneralLimit(const tagAVGAbilityOption* option, abilitycodec::pb::AbilityOption* message) {
  if (!option || !message) return 0;
  // Calling the mutable accessor already makes the section present in the message, even if every
  // value in it turns out to be a default.
  abilitycodec::pb::GeneralLimit* m = message->mutable_msg_general_limit();
  const tagAVGGeneralLimit& g = option->general;
  abilitycodec::logLine(__LINE__, "CodeGeneralLimit",
                    "AVPARAM. AbilityOption. GeneralLimit. cPeer = %d, cClientType = %d, dwDevice = %d, "
                    "strOS = %s, bTCP = %d, strClientVersion = %s.",
                    static_cast<int>(g.cPeer), static_cast<int>(g.cClientType),
                    static_cast<int>(g.dwDevice), g.strOS.GetStr(), static_cast<int>(g.bTCP),
                    g.strClientVersion.GetStr());
  if (!abilitycodec::codeCpuLimit(g.cpu, m->mutable_msg_cpu_limit())) return 0;
  m->set_cpeer(g.cPeer);
  m->set_cclienttype(g.cClientType);
  m->set_dwdevice(g.dwDevice);
  m->set_stros(g.strOS.GetStr());
  // Passed as 2 for true and 1 for false, so a reader must compare with 2 and not test for
  // nonzero.
  m->set_btcp(g.bTCP ? 2 : 1);
  m->set_strclientversion(g.strClientVersion.GetStr());
  return 1;
}

int CodeAudioLimit(const tagAVGAbilityOption* option, abilitycodec::pb::AbilityOption* message) {
  if (!option || !message) return 0;
  abilitycodec::pb::AudioLimit* m = message->mutable_msg_audio_limit();
  const tagAVGAudioLimit& a = option->audio;
  abilitycodec::logLine(__LINE__, "CodeAudioLimit",
                    "AVPARAM. AbilityOption. AudioLimit. dwCheckInfo = %d, dwVersion = %d, "
                    "dwChannel = %d, bufEncode.ulen = %d, bufDecode.ulen = %d.",
                    static_cast<int>(a.dwCheckInfo), static_cast<int>(a.dwVersion),
                    static_cast<int>(a.dwChannel), static_cast<int>(a.bufEncode.GetSize()),
                    static_cast<int>(a.bufDecode.GetSize()));
  m->set_dwcheckinfo(a.dwCheckInfo);
  m->set_dwversion(a.dwVersion);
  m->set_dwchannel(a.dwChannel);
  // The log line above gives only the sizes of these two buffers; the message carries their full
  // contents.
  m->set_bufencode(abilitycodec::bytesOf(a.bufEncode));
  m->set_bufdecode(abilitycodec::bytesOf(a.bufDecode));
  return 1;
}

int CodeVideoLimit(const tagAVGAbilityOption* option, abilitycodec::pb::AbilityOption* message) {
  if (!option || !message) return 0;
  abilitycodec::pb::VideoLimit* m = message->mutable_msg_video_limit();
  const tagVideoLimit& v = option->video;
  abilitycodec::logLine(__LINE__, "CodeVideoLimit",
                    "AVPARAM. AbilityOption. VideoLimit. dwWidth = %d, dwHeight = %d, dwArq = %d, "
                    "dwKalman = %d, dwREvuz = %d, dwHwacc = %d, dwFECType = %d.",
                    static_cast<int>(v.dwWidth), static_cast<int>(v.dwHeight),
                    static_cast<int>(v.dwArq), static_cast<int>(v.dwKalman),
                    static_cast<int>(v.dwREvuz), static_cast<int>(v.dwHwacc),
                    static_cast<int>(v.dwFECType));
  // The test of pCameraLimit comes first, so without a camera the mutable accessor is never called
  // and the message has no camera section.
  if (v.pCameraLimit && !abilitycodec::codeCameraLimit(*v.pCameraLimit, m->mutable_msg_camera_limit())) {
    return 0;
  }
  m->set_dwwidth(v.dwWidth);
  m->set_dwheight(v.dwHeight);
  m->set_dwarq(v.dwArq);
  m->set_dwkalman(v.dwKalman);
  m->set_dwrevuz(v.dwREvuz);
  m->set_dwhwacc(v.dwHwacc);
  m->set_dwfectype(v.dwFECType);
  // One entry per record, in list order; codeCodecLimit and codePac fill the entry that was just
  // added.
  for (const tagAVGVideoCodecLimit& limit : v.codecLimits)
    abilitycodec::codeCodecLimit(limit, m->add_rpt_msg_video_codec_limit());
  for (const tagAVGVideoPAC& pac : v.pacList) abilitycodec::codePac(pac, m->add_rpt_msg_video_pac());
  m->set_bytes_11(abilitycodec::bytesOf(v.bufMask[0]));
  m->set_bytes_12(abilitycodec::bytesOf(v.bufMask[1]));
  m->set_bytes_13(abilitycodec::bytesOf(v.bufMask[2]));
  m->set_bytes_14(abilitycodec::bytesOf(v.bufMask[3]));
  return 1;
}

int CodeSpeciParam(const tagAVGAbilityOption* option, abilitycodec::pb::AbilityOption* message) {
  if (!option || !message) return 0;
  abilitycodec::pb::SpeciParam* m = message->mutable_msg_speci_param();
  // Each block is optional. A null pointer leaves its sub-message out, while a block whose values
  // are all unset still adds an empty one.
  if (option->pVidParam) abilitycodec::codeSpeciVid(*option->pVidParam, m->mutable_msg_speci_vid_param());
  if (option->pAudParam) abilitycodec::codeSpeciAud(*option->pAudParam, m->mutable_msg_speci_aud_param());
  if (option->pUDTParam) abilitycodec::codeSpeciUDT(*option->pUDTParam, m->mutable_msg_speci_udt_param());
  // The forced parameters also go to the payload trace, once their message
  // has a wire form that is not empty.
  std::string bytes;
  // With none of the three blocks the message serializes to nothing and no trace line is written.
  // A single block is enough for one, since even an empty sub-message takes up its key and length.
  if (m->SerializeToString(&bytes) && !bytes.empty()) {
    // The result is ignored, so a trace that is not ready, for example before SetUin, does not
    // fail the encoding. Type 4 is the value of kTwoSecondReportAbility.
    TwoSecondReport::GetInstance()->AddReport("test", 4, bytes.data(),
                                              static_cast<int32_t>(bytes.size()));
  }
  return 1;
}

// Stops at the first section that fails, leaving the earlier ones filled in. The special
// parameters come last, so their trace line is written only after the other sections succeeded.
int CodeAbilityOption(const tagAVGAbilityOption* option, abilitycodec::pb::AbilityOption* message) {
  if (!CodeGeneralLimit(option, message)) return 0;
  if (!CodeAudioLimit(option, message)) return 0;
  if (!CodeVideoLimit(option, message)) return 0;
  return CodeSpeciParam(option, message);
}

int DecodeAbilityOptionRes(const abilitycodec::pb::AbilityOptionRes& message, tagAbilityOptionRes* res) {
  if (!res) return 0;
  if (message.has_msg_video_limit_res()) {
    // Tells three cases apart: without the section pValue is not touched, with the section but no
    // number it points to 0, and otherwise it points to the number received.
    res->pValue = std::make_unique<uint32_t>(0);
    if (message.msg_video_limit_res().has_uint32_1()) *res->pValue = message.msg_video_limit_res().uint32_1();
  }
  return 1;
}

bool NewAbilityOptionRes(const abilitycodec::pb::AbilityOptionRes& message, std::unique_ptr<tagAbilityOptionRes>& res) {
  // Starts from a fresh record and frees the one held before, so no value from an earlier reply
  // can remain when the section is absent.
  res = std::make_unique<tagAbilityOptionRes>();
  return DecodeAbilityOptionRes(message, res.get()) != 0;
}

}  // namespace AVGRoomLogic::CmdCodec
