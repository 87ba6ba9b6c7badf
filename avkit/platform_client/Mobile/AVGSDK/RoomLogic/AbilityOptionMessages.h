// The group-video access messages that carry a client's abilities
// (AbilityOption with its parts) and the server's answer to them
// (AbilityOptionRes). Their fields are known by name, and the ability
// coders fill and read them by name; their wire form is not filed yet, so
// they are pending messages: a present one fails to serialise and a
// received one fails to parse.
//
// Accessors follow the generated lite messages: name(), set_name(v),
// has_name(); mutable_name() creates a sub-message on demand and marks it
// present; repeated members have name_size(), name(i) and add_name().
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/GroupVideoPending.h"

// Opens public and ends in private, so a hand-written public member placed after a use needs its
// own access label. The setter marks the field present whatever the value: set_dwrtt(0) gives
// has_dwrtt() true, while an untouched field also reads 0 but has no presence. Type must accept 0
// as its initial value.
#define TAVOLEN_ABILITY_SCALAR(Type, name)            \
 public:                                              \
  bool has_##name() const { return m_has_##name; }    \
  Type name() const { return m_##name; }              \
  void set_##name(Type v) {                           \
    m_has_##name = true;                              \
    m_##name = v;                                     \
  }                                                   \
                                                      \
 private:                                             \
  Type m_##name = 0;                                  \
  bool m_has_##name = false;

// The setter takes its string by value and moves it in, so a caller may pass a temporary without a
// further copy. An empty string still counts as present. The getter returns a reference into the
// message, which lasts no longer than the message and shows the result of a later set. A
// std::string keeps its length, so zero bytes inside the value survive.
#define TAVOLEN_ABILITY_TEXT(name)                            \
 public:                                                      \
  bool has_##name() const { return m_has_##name; }            \
  const std::string& name() const { return m_##name; }        \
  void set_##name(std::string v) {                            \
    m_has_##name = true;                                      \
    m_##name = std::move(v);                                  \
  }                                                           \
                                                              \
 private:                                                     \
  std::string m_##name;                                       \
  bool m_has_##name = false;

// The pointer from add_ points into a vector: the next add_ on the same field may reallocate and
// leave it dangling, so fill one element before adding another. There is no has_ accessor; a size
// of 0 is the sign of absence. Reading past the end throws std::out_of_range through at(), and so
// does a negative i, which becomes a huge size_t. Type must be complete here and movable or
// copyable.
#define TAVOLEN_ABILITY_REPEATED(Type, name)                               \
 public:                                                                   \
  int name##_size() const { return static_cast<int>(m_##name.size()); }    \
  const Type& name(int i) const { return m_##name.at(static_cast<size_t>(i)); } \
  Type* add_##name() {                                                     \
    m_##name.emplace_back();                                               \
    return &m_##name.back();                                               \
  }                                                                        \
                                                                           \
 private:                                                                  \
  std::vector<Type> m_##name;

namespace corvane::im::groupvideo::access {

// Used as a part of GeneralLimit. The id and the instruction set are 64 bits wide while the other
// numbers are 32, so a coder must not narrow these two on the way through.
class CPULimit : public PendingAccessMessage {
 public:
  CPULimit() : PendingAccessMessage("CPULimit") {}
  TAVOLEN_ABILITY_TEXT(strname)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwmhz)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwcount)
  TAVOLEN_ABILITY_SCALAR(uint64_t, u64id)
  TAVOLEN_ABILITY_SCALAR(uint64_t, u64instset)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwcachel2)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwcachel3)
};

// Mixes one nested message with plain fields, each with its own presence. CPULimit has to be
// declared above, as the member macro names it as a type; the same order, parts before the whole,
// holds down to AbilityOption.
class GeneralLimit : public PendingAccessMessage {
 public:
  GeneralLimit() : PendingAccessMessage("GeneralLimit") {}
  TAVOLEN_ACCESS_MEMBER(CPULimit, msg_cpu_limit)
  TAVOLEN_ABILITY_SCALAR(uint32_t, cpeer)
  TAVOLEN_ABILITY_SCALAR(uint32_t, cclienttype)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwdevice)
  TAVOLEN_ABILITY_TEXT(stros)
  TAVOLEN_ABILITY_SCALAR(uint32_t, btcp)
  TAVOLEN_ABILITY_TEXT(strclientversion)
};

// bufencode and bufdecode are held as strings but may carry raw bytes, so read them with their
// size and not as C strings.
class AudioLimit : public PendingAccessMessage {
 public:
  AudioLimit() : PendingAccessMessage("AudioLimit") {}
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwcheckinfo)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwversion)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwchannel)
  TAVOLEN_ABILITY_TEXT(bufencode)
  TAVOLEN_ABILITY_TEXT(bufdecode)
};

// The element type of CameraLimit's format list. Its three values are known by number alone, and
// nothing here ties one to a unit or a range.
class VideoFormat : public PendingAccessMessage {
 public:
  VideoFormat() : PendingAccessMessage("VideoFormat") {}
  TAVOLEN_ABILITY_SCALAR(uint32_t, uint32_1)
  TAVOLEN_ABILITY_SCALAR(uint32_t, uint32_2)
  TAVOLEN_ABILITY_SCALAR(uint32_t, uint32_3)
};

// Holds the formats as a list inside a single camera record. To add one, call
// add_rpt_msg_video_format() and set the three values through the returned pointer before the next
// add.
class CameraLimit : public PendingAccessMessage {
 public:
  CameraLimit() : PendingAccessMessage("CameraLimit") {}
  TAVOLEN_ABILITY_TEXT(strname)
  TAVOLEN_ABILITY_REPEATED(VideoFormat, rpt_msg_video_format)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwsource)
};

// A record of N numbered values; value(i) is field i + 1.
template <int N>
class PendingValues : public PendingAccessMessage {
 public:
  // Valid positions run from 0 to kValues - 1, so a loop over a record can take its bound from
  // here.
  static constexpr int kValues = N;
  explicit PendingValues(const char* name) : PendingAccessMessage(name) {}
  // The caller must keep i within 0 to N - 1: the arrays are indexed directly, unlike the repeated
  // fields, whose reader checks the range.
  bool has_value(int i) const { return m_has[i]; }
  // An unset value reads 0 because the array starts zeroed; has_value(i) tells that apart from a
  // stored 0.
  uint32_t value(int i) const { return m_values[i]; }
  // Positions count from 0 and field numbers from 1: set_value(0, v) fills field 1, and in a
  // record of nine set_value(8, v) fills field 9, the last.
  void set_value(int i, uint32_t v) {
    m_has[i] = true;
    m_values[i] = v;
  }

 private:
  uint32_t m_values[N] = {};
  bool m_has[N] = {};
};

// The nine values of one codec ability record.
class VideoCodecLimit : public PendingValues<9> {
 public:
  // Inside this class the bare name PendingValues means PendingValues<9>, so the count is written
  // once, in the base clause.
  VideoCodecLimit() : PendingValues("VideoCodecLimit") {}
};

// The four values of one PAC record.
class VideoPAC : public PendingValues<4> {
 public:
  VideoPAC() : PendingValues("VideoPAC") {}
};

// The camera part is a single message with its own presence, while the codec and PAC records are
// lists with any number of entries. The fields bytes_11 to bytes_14 may hold binary data, which
// the string type keeps intact.
class VideoLimit : public PendingAccessMessage {
 public:
  VideoLimit() : PendingAccessMessage("VideoLimit") {}
  TAVOLEN_ACCESS_MEMBER(CameraLimit, msg_camera_limit)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwwidth)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwheight)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwarq)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwkalman)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwrevuz)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwhwacc)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwfectype)
  TAVOLEN_ABILITY_REPEATED(VideoCodecLimit, rpt_msg_video_codec_limit)
  TAVOLEN_ABILITY_REPEATED(VideoPAC, rpt_msg_video_pac)
  TAVOLEN_ABILITY_TEXT(bytes_11)
  TAVOLEN_ABILITY_TEXT(bytes_12)
  TAVOLEN_ABILITY_TEXT(bytes_13)
  TAVOLEN_ABILITY_TEXT(bytes_14)
};

// Each parameter has its own presence flag, so a reader can apply the ones that were set and leave
// the rest at its own defaults instead of taking their 0 as a value.
class SpeciUDTParam : public PendingAccessMessage {
 public:
  SpeciUDTParam() : PendingAccessMessage("SpeciUDTParam") {}
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwsendq)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwminresend)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwmaxresend)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwrtt)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwreget1)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwreget2)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwtimeout)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwrecvq)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwflag)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwresendcnt)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwtimerresendcnt)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwswitch)
};

// Setters store what they are given: nothing here checks that a minimum such as dwminqp stays at
// or below dwmaxqp, so that is up to the code that fills or uses the record. dwwidth and dwheight
// are separate from the fields of the same name in VideoLimit.
class SpeciVidParam : public PendingAccessMessage {
 public:
  SpeciVidParam() : PendingAccessMessage("SpeciVidParam") {}
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwproto)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwwidth)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwheight)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwfps)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwbitrate)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwmaxqp)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwminqp)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwgop)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwradodaswh)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwradodagrade)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwfecswh)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwmaxwidth)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwmaxheight)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwmaxbitrate)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwminbitrate)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwsmallvideswh)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwanchortype)
};

// Flags such as dwaecflag are 32-bit numbers and not bools, so a reader gets the stored number,
// and 0 may also mean that the flag was never set. Ask has_ where the difference matters.
class SpeciAudParam : public PendingAccessMessage {
 public:
  SpeciAudParam() : PendingAccessMessage("SpeciAudParam") {}
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwcodec)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwfs)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwch)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwduration)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwbitrate)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwaecflag)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwagcflag)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwansflag)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwvadflag)
  TAVOLEN_ABILITY_SCALAR(uint32_t, dwfecflag)
};

// The three parts are present independently, so test each has_ before using its values.
class SpeciParam : public PendingAccessMessage {
 public:
  SpeciParam() : PendingAccessMessage("SpeciParam") {}
  TAVOLEN_ACCESS_MEMBER(SpeciUDTParam, msg_speci_udt_param)
  TAVOLEN_ACCESS_MEMBER(SpeciVidParam, msg_speci_vid_param)
  TAVOLEN_ACCESS_MEMBER(SpeciAudParam, msg_speci_aud_param)
};

// The ability option, with the four parts its coder fills.
class AbilityOption : public PendingAccessMessage {
 public:
  // Going down through mutable_ marks each level on the way:
  // mutable_msg_general_limit()->mutable_msg_cpu_limit()->set_dwcount(8) makes the general limit,
  // the CPU limit and the count present. Use the plain accessors for reading, since a mutable_
  // call made just to look would change what is present.
  AbilityOption() : PendingAccessMessage("AbilityOption") {}
  TAVOLEN_ACCESS_MEMBER(GeneralLimit, msg_general_limit)
  TAVOLEN_ACCESS_MEMBER(AudioLimit, msg_audio_limit)
  TAVOLEN_ACCESS_MEMBER(VideoLimit, msg_video_limit)
  TAVOLEN_ACCESS_MEMBER(SpeciParam, msg_speci_param)
};

class VideoLimitRes : public PendingAccessMessage {
 public:
  VideoLimitRes() : PendingAccessMessage("VideoLimitRes") {}
  TAVOLEN_ABILITY_SCALAR(uint32_t, uint32_1)
};

// Before using uint32_1, check has_msg_video_limit_res() and then has_uint32_1(): an answer
// without the value reads 0, just like one that carries 0.
class AbilityOptionRes : public PendingAccessMessage {
 public:
  AbilityOptionRes() : PendingAccessMessage("AbilityOptionRes") {}
  TAVOLEN_ACCESS_MEMBER(VideoLimitRes, msg_video_limit_res)
};

#undef TAVOLEN_ABILITY_SCALAR
#undef TAVOLEN_ABILITY_TEXT
#undef TAVOLEN_ABILITY_REPEATED

}  // namespace corvane::im::groupvideo::access
