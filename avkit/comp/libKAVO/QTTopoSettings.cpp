// The graph's settings and reports: the preferred device format, the
// packet span, the encoder and redundancy settings, the processing
// switches, the pre-processing node's DSP parameters, the capability
// block, the speech-level report and the module report.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "avkit/comp/libKAVO/CDmx.h"
#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "avkit/comp/libKAVO/KAVOEngineStat.h"
#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libKAVO/KavoEngineStatics.h"
#include "avkit/comp/libKAVO/QTTopo.h"
#include "avkit/comp/libOSCpp/local_machine_info_iOS.h"
#include "avkit/comp/libSpeechEngine/AudioUnitGeneric.h"
#include "avkit/comp/libSpeechEngine/AutoDec.h"
#include "avkit/comp/libSpeechEngine/AutoEnc.h"
#include "avkit/comp/libSpeechEngine/CAecmAec.h"
#include "avkit/comp/libSpeechEngine/CAgcWAnalyze.h"
#include "avkit/comp/libSpeechEngine/CAgcWProcess.h"
#include "avkit/comp/libSpeechEngine/CAudCapBase.h"
#include "avkit/comp/libSpeechEngine/CAudRndBase.h"
#include "avkit/comp/libSpeechEngine/CAuxInMix.h"
#include "avkit/comp/libKAVO/CFECDecParser.h"
#include "avkit/comp/libKAVO/CFECEncParser.h"
#include "avkit/comp/libSpeechEngine/CMix.h"
#include "avkit/comp/libSpeechEngine/CNetSink.h"
#include "avkit/comp/libSpeechEngine/CNetSrc.h"
#include "avkit/comp/libSpeechEngine/CQTDec.h"
#include "avkit/comp/libSpeechEngine/CQTEnc.h"
#include "avkit/comp/libSpeechEngine/CodecBase.h"
#include "avkit/comp/libSpeechEngine/KavoAudioSession.h"
#include "avkit/comp/libSpeechEngine/KavoDeviceState.h"
#include "avkit/comp/libSpeechEngine/prep/CPrep.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

namespace qt_topo_settings {

// The largest packet span SetPacketSpan lets through, in milliseconds. It is four frames of
// kFrameMs, and ApplyFramesRule also uses it as the point where AAC goes from 2 to 4 frames per
// packet.
constexpr int32_t kMaxSpan = 80;
constexpr int32_t kFrameMs = 20;
constexpr int32_t kRouteTextBytes = 128;
constexpr int32_t kMaxFecPackets = 10;
const char* const kDspVersion = "DSP1.0";
const char* const kScenesText =
    " eKavoMediaPlayAndRecordHighQuality or loopback or KavoMediaPlayback scene not support ";

// One record of the capability block. BuildCapabilityBlock writes the three figures divided by
// ten, so each must be a multiple of ten to survive exactly and at most 655350 to fit 16 bits. The
// entries of b are single bits, 0 or 1, since they are shifted into place without a mask.
struct CapabilityEntry {
  uint16_t id;
  int32_t minimum;
  int32_t maximum;
  int32_t preferred;
  uint8_t b[5];
};

constexpr CapabilityEntry kCapabilities[8] = {
    {0, 8000, 96000, 84000, {0, 1, 1, 0, 1}},  {3, 8000, 96000, 84000, {0, 1, 0, 0, 1}},
    {32, 4000, 96000, 60000, {0, 1, 1, 0, 1}}, {35, 4000, 96000, 32000, {0, 1, 0, 0, 1}},
    {41, 8000, 40000, 30000, {0, 1, 1, 0, 1}}, {43, 6000, 40000, 15000, {0, 1, 1, 0, 1}},
    {46, 8000, 40000, 25000, {0, 1, 1, 0, 1}}, {64, 24000, 32000, 24000, {0, 1, 1, 0, 1}},
};

// Writes the low 16 bits of v, high byte first, whatever the byte order of the machine; anything
// above bit 15 is lost. 9600 is 0x2580 and becomes 0x25, 0x80.
void PutBig16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

const char* OnOffTag(bool on) { return on ? "[ON ]" : "[OFF]"; }
const char* OnOffWord(bool on) { return on ? "on" : "off"; }
const char* EnableWord(bool on) { return on ? "Enable" : "Disable"; }

// Gain control, noise suppression and echo control do not run in the
// high-quality and playback modes, nor in mode 1 with loopback on.
bool SceneRefusesProcessing() {
  const int32_t mode = KavoEngineMode();
  return mode == 3 || mode == 2 || (mode == 1 && KavoLoopbackSourceEnabled());
}

// Decides which echo canceller is in charge: true leads to the one in the echo_ node, false to the
// voice processing of the audio unit. Pads and unknown devices give false whatever their
// generation.
bool IsOldPhone() {
  const LocalMachineInfo& m = KavoDeviceMachineInfo();
  return m.modelKind == kMachineKindPhone && m.modelGeneration < 3;
}

// Zeroes `len` bytes of dst and copies the block; a caller's buffer
// shorter than the block gets what fits.
int32_t CopyBlock(void* dst, int32_t len, const uint8_t* block, int32_t size) {
  if (dst == nullptr || len <= 0) return KAVO_GENERIC_ERROR;
  std::memset(dst, 0, static_cast<size_t>(len));
  // A shortened copy still returns KAVO_OK, so a caller that needs the whole block has to ask the
  // matching size getter first. A longer buffer keeps zeroes after the block.
  std::memcpy(dst, block, static_cast<size_t>(std::min(len, size)));
  return KAVO_OK;
}

int32_t BlockSize(int32_t* out, int32_t size) {
  if (out == nullptr) return KAVO_GENERIC_ERROR;
  *out = size;
  return KAVO_OK;
}

void StoreBoardByte(uint8_t& field, bool on) {
  // The board's fields are plain bytes, so the atomic access is made here. Code that touches the
  // same byte at the same time must also go through an atomic_ref. Relaxed order makes the byte
  // itself consistent but publishes no other data along with it.
  std::atomic_ref<uint8_t>(field).store(on ? 1 : 0, std::memory_order_relaxed);
}

}  // namespace qt_topo_settings

namespace qts = qt_topo_settings;

// Lays out a 6-byte head, eight records of 10 bytes and a 4-byte tail, 90 bytes in all.
// capability_ must have room for that, and a new row in kCapabilities adds 10 more.
void CQTTopo::BuildCapabilityBlock() {
  uint8_t* p = capability_;
  const uint8_t head[6] = {0x87, 0x65, 0x43, 0x21, 0x00, 0x01};
  std::memcpy(p, head, sizeof(head));
  p += sizeof(head);
  for (const qts::CapabilityEntry& e : qts::kCapabilities) {
    qts::PutBig16(p, e.id);
    // Dividing by ten is what makes the larger figures fit 16 bits: 96000 would overflow, 9600
    // does not.
    qts::PutBig16(p + 2, static_cast<uint32_t>(e.minimum / 10));
    qts::PutBig16(p + 4, static_cast<uint32_t>(e.maximum / 10));
    qts::PutBig16(p + 6, static_cast<uint32_t>(e.preferred / 10));
    // The order is not that of the array: b[4] goes to bit 4 and b[3] to bit 0. {0, 1, 1, 0, 1}
    // gives 0x40 + 0x20 + 0x10 = 0x70, and {0, 1, 0, 0, 1} gives 0x50.
    qts::PutBig16(p + 8, static_cast<uint32_t>(e.b[0] << 7 | e.b[1] << 6 | e.b[2] << 5 | e.b[4] << 4 | e.b[3]));
    p += 10;
  }
  const uint8_t tail[4] = {0x12, 0x34, 0x56, 0x78};
  std::memcpy(p, tail, sizeof(tail));
  capabilityExt_[0] = 0;
}

// Splits the packet span between the encoder and the framer, so that only one of them gathers
// several frames. With a 60 ms span n is 3: SILK and ECELT put 3 frames in the encoder and 1 in
// the framer, AAC puts 2 and 1, and the other codecs 1 and 3. It reads packetSpan_ and codecType_,
// so these must be stored before the call.
void CQTTopo::ApplyFramesRule() {
  if (autoEnc_ == nullptr || qtEnc_ == nullptr) return;
  const int32_t n = packetSpan_ / qts::kFrameMs;
  int32_t encoderFrames = 1;
  int32_t framerFrames = n;
  if (codecType_ == kAudioCodecSILK || codecType_ == kAudioCodecECELT) {
    // SetPacketSpan yields 20 to 80 ms, so n is 1 to 4 after it; any n outside 1 to 5 falls to 5,
    // as in SetFramesPerPacket.
    encoderFrames = n >= 1 && n <= 5 ? n : 5;
    framerFrames = 1;
  } else if (codecType_ == kAudioCodecAAC) {
    encoderFrames = packetSpan_ < qts::kMaxSpan ? 2 : 4;
    framerFrames = 1;
  }
  autoEnc_->SetFramesPerPacket(encoderFrames, false);
  qtEnc_->SetFramesPerPacket(framerFrames);
}

bool CQTTopo::MixToSendActive() { return observer_ != nullptr && observer_->IsMixToSendActive(); }

// ---- Format and packet span ----

int32_t CQTTopo::SetAudioFormat(int32_t rate, int32_t channels) {
  KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] Preferred Audio Format -- Sample rate: %d, Channels: %d\n", rate,
               channels);
  // The device may overrule the caller. Pads and phones of generation 0, and every device that is
  // neither, get mono at 16000 or 8000 depending on wide-band support; later pads and phones keep
  // the requested figures.
  const LocalMachineInfo& m = KavoDeviceMachineInfo();
  const int32_t narrowOrWide = KavoIsWideBandDevice() ? 16000 : 8000;
  if (m.modelKind == kMachineKindPad || m.modelKind == kMachineKindPhone) {
    if (m.modelGeneration == 0) {
      rate = narrowOrWide;
      channels = 1;
    }
    KAVOLogPrint(1, __FILE__, __LINE__,
                 m.modelKind == kMachineKindPad ? "[INFO] Set Audio Format -- iPad 1, Sample rate: %d, Channels: %d\n"
                                                : "[INFO] Set Audio Format -- iPhone 1/3G/3GS, Sample rate: %d, "
                                                  "Channels: %d\n",
                 rate, channels);
  } else {
    rate = narrowOrWide;
    channels = 1;
    KAVOLogPrint(1, __FILE__, __LINE__,
                 "[INFO] Set Audio Format -- Unknown device, maybe it is iPod, Sample rate: %d, Channels: %d\n", rate,
                 channels);
  }
  // The resolved format is stored before the nodes are looked at. Without a capture or render node
  // the call still succeeds, and GetAudioFormat then reports the figures as adjusted for the
  // device.
  sampleRate_ = rate;
  channels_ = channels;
  KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] Audio Format to be set -- Sample rate: %d, Channels: %d\n", rate,
               channels);
  if (capture_ == nullptr || render_ == nullptr) return KAVO_OK;
  CParStrmType* type = nullptr;
  // The type is created only to find out whether the stream framework accepts this rate and
  // channel count. It is released at once, and the nodes below receive the plain numbers.
  if (CPCMStrmType::Create(&type, rate, channels, 16, kKavoFrameDuration20ms) != KAVO_OK || type == nullptr) {
    KAVOLogPrint(3, __FILE__, __LINE__, "[Error][CQTTopo]: Create new Type Failed\n");
    return KAVO_GENERIC_ERROR;
  }
  type->Release();
  if (capture_->SetOutputFormat(rate, channels) != KAVO_OK) {
    KAVOLogPrint(3, __FILE__, __LINE__, "[Error][CQTTopo]: Set Output Format of Capture-node Failed\n");
    return KAVO_GENERIC_ERROR;
  }
  if (echo_ != nullptr) {
    // The echo node's format changes under that node's own lock, and only after the capture node
    // has accepted the same format.
    CSysAutoLock hold(echo_->Lock());
    echo_->SetOutputFormat(rate, channels);
  }
  return KAVO_OK;
}

// Bad spans are corrected, not refused: above 80 becomes 80, zero or less becomes 20. KAVO_OK
// therefore does not mean that the exact request was taken.
int32_t CQTTopo::SetPacketSpan(int32_t ms) {
  if (qtEnc_ == nullptr || autoEnc_ == nullptr) return KAVO_NULL_POINTER;
  if (ms > qts::kMaxSpan) {
    KAVOLogPrint(2, __FILE__, __LINE__, "[Warning][CQTTopo]: Packet span is too large, %d.\n", ms);
    ms = qts::kMaxSpan;
  } else if (ms <= 0) {
    KAVOLogPrint(2, __FILE__, __LINE__, "[Warning][CQTTopo]: Packet span is Wrong, %d.\n", ms);
    ms = qts::kFrameMs;
  }
  // Rounds to the nearest whole frame, halves upwards, with one frame as the floor. 50 gives (50 +
  // 10) / 20 = 3, so 60 ms; 9 gives 19 / 20 = 0, which is raised to 1, so 20 ms.
  const int32_t n = std::max(1, (ms + qts::kFrameMs / 2) / qts::kFrameMs);
  packetSpan_ = qts::kFrameMs * n;
  ApplyFramesRule();
  return KAVO_OK;
}

// ---- Encoder settings ----

int32_t CQTTopo::SetCodecType(int32_t type, int32_t flag) {
  if (autoEnc_ == nullptr) return KAVO_NULL_POINTER;
  // An unknown codec falls back to SILK and the call still succeeds; GetCodecType then reports
  // SILK, not the number that was passed in.
  if (type != kAudioCodecPCM && type != kAudioCodecCELT && type != kAudioCodecSILK && type != kAudioCodecECELT &&
      type != kAudioCodecAAC) {
    KAVOLogPrint(2, __FILE__, __LINE__, "[Warning][CQTTopo]: Codec type is Wrong: %d, use SILK by defualt.\n", type);
    type = kAudioCodecSILK;
  }
  codecType_ = type;
  autoEnc_->SetCodec(type, flag != 0);
  return KAVO_OK;
}

int32_t CQTTopo::SetBitRate(int32_t bps, int32_t flag) {
  if (autoEnc_ == nullptr) return KAVO_NULL_POINTER;
  // The field is written before the check, so after an error GetBitRate returns the refused number
  // while the encoder has not been touched. The internal sample rate and the complexity follow the
  // same order.
  bitRate_ = bps;
  if (bps <= 0) {
    KAVOLogPrint(2, __FILE__, __LINE__, "[Warning][CQTTopo]: BitRate is Wrong, %d.\n", bps);
    return KAVO_GENERIC_ERROR;
  }
  autoEnc_->SetBitRate(bps, flag != 0);
  return KAVO_OK;
}

int32_t CQTTopo::SetInternalSampleRate(int32_t rate, int32_t) {
  if (autoEnc_ == nullptr) return KAVO_NULL_POINTER;
  internalSampleRate_ = rate;
  if (rate <= 0) {
    KAVOLogPrint(2, __FILE__, __LINE__, "[Warning][CQTTopo]: InternalSampleRate is Wrong, %d.\n", rate);
    return KAVO_GENERIC_ERROR;
  }
  autoEnc_->SetInternalSampleRate(rate);
  return KAVO_OK;
}

int32_t CQTTopo::SetComplexity(int32_t value, int32_t) {
  if (autoEnc_ == nullptr) return KAVO_NULL_POINTER;
  complexity_ = value;
  if (value < 0 || value > 2) {
    KAVOLogPrint(2, __FILE__, __LINE__, "[Warning][CQTTopo]: nComplexity is Wrong, %d.\n", value);
    return KAVO_GENERIC_ERROR;
  }
  autoEnc_->SetComplexity(value);
  return KAVO_OK;
}

// Goes straight to the encoder without storing anything, so the next ApplyFramesRule, run by a
// change of span or redundancy, replaces the count. Values outside 1 to 5 become 5.
int32_t CQTTopo::SetFramesPerPacket(int32_t frames, int32_t flag) {
  if (autoEnc_ == nullptr) return KAVO_NULL_POINTER;
  autoEnc_->SetFramesPerPacket(frames >= 1 && frames <= 5 ? frames : 5, flag != 0);
  return KAVO_OK;
}

// The loss setting and the packet redundancy of SetFECParam exclude each other, and each setter
// clears the other. The mutual calls end after one step because the clearing call passes zeroes,
// and zero never triggers a call back.
int32_t CQTTopo::SetFECType(int32_t value, int32_t flag) {
  if (autoEnc_ == nullptr) return KAVO_NULL_POINTER;
  fecType_ = value;
  ApplyFramesRule();
  // fecType_ keeps the raw value while the encoder gets the clamped one: 150 is stored as 150 and
  // sent as 100. A negative value clamps to 0 and so leaves the packet redundancy alone.
  const int32_t v = std::clamp(value, 0, 100);
  if (v != 0) SetFECParam(0, 0, 0);
  autoEnc_->SetPacketLoss(v, flag != 0);
  return KAVO_OK;
}

// Turns packet redundancy on with a nonzero k, which first resets the loss setting through
// SetFECType(0, 0). That call also sets fecType_ to 0, so GetFECType no longer returns the earlier
// value.
int32_t CQTTopo::SetFECParam(int32_t k, int32_t m, int32_t extra) {
  if (autoEnc_ == nullptr) return KAVO_NULL_POINTER;
  fecK_ = k;
  fecM_ = m;
  ApplyFramesRule();
  if (k != 0) SetFECType(0, 0);
  // The encoder gets both figures or neither: 4 and 2 pass, while 12 and 2 exceed the limit of 10
  // and become 0 and 0. fecK_, fecM_ and the fecEnc_ node receive the figures as given.
  const bool usable = k >= 0 && k <= qts::kMaxFecPackets && k >= m;
  autoEnc_->SetRsFecParams(usable ? k : 0, usable ? m : 0);
  if (fecEnc_ != nullptr) fecEnc_->SetParams(k, m, extra);
  return KAVO_OK;
}

int32_t CQTTopo::SetFECConfig(int32_t value) {
  if (fecEnc_ == nullptr) return KAVO_NULL_POINTER;
  fecEnc_->SetConfig(value);
  return KAVO_OK;
}

int32_t CQTTopo::GetCodecType(int32_t* out) {
  if (out == nullptr) return KAVO_NULL_POINTER;
  *out = codecType_;
  return KAVO_OK;
}

int32_t CQTTopo::GetAudioFormat(int32_t* rate, int32_t* channels) {
  if (rate == nullptr || channels == nullptr) return KAVO_NULL_POINTER;
  *rate = sampleRate_;
  *channels = channels_;
  return KAVO_OK;
}

int32_t CQTTopo::GetBitRate(int32_t* out) {
  if (out == nullptr) return KAVO_NULL_POINTER;
  *out = bitRate_;
  return KAVO_OK;
}

int32_t CQTTopo::GetFECType(int32_t* out) {
  if (out == nullptr) return KAVO_NULL_POINTER;
  *out = fecType_;
  return KAVO_OK;
}

int32_t CQTTopo::GetFECParam(int32_t* k, int32_t* m) {
  if (k == nullptr || m == nullptr) return KAVO_NULL_POINTER;
  *k = fecK_;
  *m = fecM_;
  return KAVO_OK;
}

// ---- Switches ----

int32_t CQTTopo::EnableMic(bool on) {
  if (prep_ == nullptr || capture_ == nullptr) return KAVO_NULL_POINTER;
  KAVOLogPrint(1, __FILE__, __LINE__, "EnableMic: %s\n", qts::OnOffWord(on));
  if (auxInMix_ != nullptr) auxInMix_->SetMicOpen(on);
  // Holds the request, not the state of the gate. IsMicEnabled can therefore return false while
  // prep_ still transmits what the application mixes in.
  micEnabled_ = on ? 1 : 0;
  // With the microphone closed the application may still be sending what
  // it mixes in: the gate stays open for it.
  prep_->EnableTransmit(on || MixToSendActive());
  return KAVO_OK;
}

bool CQTTopo::IsMicEnabled() { return prep_ != nullptr && micEnabled_ != 0; }

int32_t CQTTopo::EnableSpeaker(bool on) {
  if (streams_.empty() || mix_ == nullptr) return KAVO_NULL_POINTER;
  KAVOLogPrint(1, __FILE__, __LINE__, "EnableSpeaker: %s\n", qts::OnOffWord(on));
  speakerEnabled_ = on ? 1 : 0;
  mix_->SetMute(!on);
  // The observer's loopback source follows the speaker, with the sense reversed: its argument is 1
  // to mute.
  if (observer_ != nullptr) observer_->MuteDataSrc(eSrcLoopback, on ? 0 : 1);
  return KAVO_OK;
}

int32_t CQTTopo::GetAudioRoute(char* out, int32_t len) {
  if (out == nullptr || len < qts::kRouteTextBytes) {
    KAVOLogPrint(3, __FILE__, __LINE__, "[Error] CQTTopo -- GetAudioRoute, Illegal args.\n");
  }
  return KAVO_GENERIC_ERROR;
}

int32_t CQTTopo::SetAudioRoute(int32_t route) {
  if (route > 2 || route < 0) {
    KAVOLogPrint(3, __FILE__, __LINE__, "[Error] CQTTopo -- SetAudioRoute, Illegal args.\n");
    return KAVO_GENERIC_ERROR;
  }
  KAVOLogPrint(1, __FILE__, __LINE__, "SetAudioRoute: %d\n", route);
  // Raised before the session is asked, so the echo canceller is told of the change whatever
  // result the session returns.
  if (route == 1) CAecmAec::RaiseRouteChange();
  return KavoAudioSessionOps().setAudioRoute(route);
}

int32_t CQTTopo::EnableVAD(bool on) {
  if (prep_ == nullptr) return KAVO_NULL_POINTER;
  // Mixing in by the application overrides the request and keeps detection off. The test is made
  // only at this call, so a later start or stop of mixing takes effect here when EnableVAD is
  // called again. The board records the effective value, not the requested one.
  const bool effective = on && !MixToSendActive();
  if (effective != prep_->IsVADEnabled()) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] Prep -- VAD %s\n", qts::OnOffTag(effective));
  }
  prep_->EnableVAD(effective);
  qts::StoreBoardByte(KavoEngineStat().vadFlag, effective);
  return KAVO_OK;
}

int32_t CQTTopo::SetVADKind(int32_t kind) {
  if (prep_ == nullptr) return KAVO_NULL_POINTER;
  prep_->SetVADKind(kind);
  return KAVO_OK;
}

bool CQTTopo::IsVADEnabled() { return prep_ != nullptr && prep_->IsVADEnabled(); }

int32_t CQTTopo::EnableAGC(bool on) {
  // Mode 3 ends here with KAVO_OK, leaving both the node and the board's flag as they were.
  // Callers cannot tell this from success by the result; IsAGCEnabled shows the real state.
  if (KavoEngineMode() == 3) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[Info][Warning] PlayAndRecordHighQuality scene not support agc\n");
    return KAVO_OK;
  }
  if (prep_ == nullptr) return KAVO_NULL_POINTER;
  if (on != prep_->IsAGCEnabled()) KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] Prep -- AGC %s\n", qts::OnOffTag(on));
  prep_->EnableAGC(on);
  qts::StoreBoardByte(KavoEngineStat().agcFlag, on);
  if (!on) prep_->ResetGainState();
  return KAVO_OK;
}

// Hands back its argument, not a result code, even when there is no pre-processing node. SetAGCDY
// does the same.
int32_t CQTTopo::SetPrepGainParam(int32_t value) {
  if (prep_ != nullptr) prep_->SetGainParam2(value);
  return value;
}

int32_t CQTTopo::SetAGCDY(int32_t value) {
  // SetAGCSettings takes all four settings together, so the other three are read back and passed
  // unchanged.
  if (prep_ != nullptr) prep_->SetAGCSettings(prep_->AGCFirst(), prep_->AGCMinimum(), prep_->AGCMaximum(), value);
  return value;
}

bool CQTTopo::IsAGCEnabled() { return prep_ != nullptr && prep_->IsAGCEnabled(); }

int32_t CQTTopo::EnableHLS(bool on) {
  if (prep_ == nullptr) return KAVO_NULL_POINTER;
  if (on != prep_->IsHLSEnabled()) KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] Prep -- HLS %s\n", qts::OnOffTag(on));
  prep_->EnableHLS(on);
  return KAVO_OK;
}

bool CQTTopo::IsHLSEnabled() { return prep_ != nullptr && prep_->IsHLSEnabled(); }

int32_t CQTTopo::EnableNS(bool on) {
  CKAVOEngineStat& board = KavoEngineStat();
  if (qts::SceneRefusesProcessing()) {
    // A refused scene clears the board's flag but does not switch the echo node, so IsNSEnabled
    // may still report what was set earlier.
    qts::StoreBoardByte(board.nsFlag, false);
    KAVOLogPrint(1, __FILE__, __LINE__, "[Info][Warning] %sans\n", qts::kScenesText);
    return KAVO_OK;
  }
  if (echo_ == nullptr) return KAVO_OK;
  echo_->EnableNS(on);
  qts::StoreBoardByte(board.nsFlag, on);
  return KAVO_OK;
}

bool CQTTopo::IsNSEnabled() { return echo_ != nullptr && echo_->IsNSEnabled(); }

// Returns the percentage as a fraction, 50 as 0.5, whether or not a mixer exists.
float CQTTopo::SetMixWeight(int32_t percent) {
  if (mix_ != nullptr) mix_->SetWeight(percent);
  return static_cast<float>(percent) * 0.01f;
}

int32_t CQTTopo::EnableAEC(bool) {
  KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] QTTopo -- Please use AECM-AEC, we do not support this one.\n");
  return KAVO_OK;
}

int32_t CQTTopo::EnableAgcW(bool on) {
  if (agcWAnalyze_ == nullptr) return KAVO_GENERIC_ERROR;
  if (agcWProcess_ == nullptr) return KAVO_NULL_POINTER;
  agcWEnabled_ = on ? 1 : 0;
  // The analyze and process nodes must always be switched together. The casts give the braced list
  // a single element type, which the loop cannot deduce from two different pointer types.
  for (CAgcW* node : {static_cast<CAgcW*>(agcWAnalyze_), static_cast<CAgcW*>(agcWProcess_)}) {
    if (node->IsEnabled() != on) {
      KAVOLogPrint(1, __FILE__, __LINE__, "CAgcW -- %s analyze/process.\n", qts::EnableWord(on));
    }
    node->SetEnable(on);
    node->SetMode(3);
  }
  return KAVO_OK;
}

bool CQTTopo::IsAgcWEnabled() { return agcWAnalyze_ != nullptr && agcWEnabled_ != 0; }

int32_t CQTTopo::EnableAECMAEC(bool on) {
  if (echo_ == nullptr) return KAVO_NULL_POINTER;
  CKAVOEngineStat& board = KavoEngineStat();
  if (qts::SceneRefusesProcessing()) {
    qts::StoreBoardByte(board.aecFlag, false);
    KAVOLogPrint(1, __FILE__, __LINE__, "[Info][Warning] %saec\n", qts::kScenesText);
    return KAVO_OK;
  }
  // Outside the old phones the request is ignored in both directions: the system's voice
  // processing stays in charge, the echo node is left alone and the board shows echo control as
  // on.
  if (!qts::IsOldPhone()) {
    KAVOLogPrint(1, __FILE__, __LINE__,
                 "[Info][Warning] VPIO AudioUnit Close System 3A may be exist bug,so can't set in "
                 "eKavoMediaPlayAndRecord scene or voicechat\n");
    qts::StoreBoardByte(board.aecFlag, true);
    return KAVO_OK;
  }
  // Mode 0 forces the canceller on, so a request to switch it off there has no effect, and the
  // board says on.
  const bool effective = on || KavoEngineMode() == 0;
  echo_->EnableAECMAEC(effective);
  qts::StoreBoardByte(board.aecFlag, effective);
  return KAVO_OK;
}

// Asks whichever canceller EnableAECMAEC leaves in charge on this device. For the audio unit,
// "enabled" means that its voice processing is not bypassed.
bool CQTTopo::IsAECMAECEnabled() {
  if (echo_ == nullptr) return false;
  if (qts::IsOldPhone()) return echo_->IsAECMAECEnabled();
  return !AudioUnitGenericImpl::sharedInstance().IsVoiceProcessingBypassed();
}

// ---- DSP parameters ----

int32_t CQTTopo::SetDSPParam(const char* version, const char* name, int32_t level, float value) {
  if (version == nullptr || name == nullptr || std::strcmp(version, qts::kDspVersion) != 0 || prep_ == nullptr) {
    return KAVO_GENERIC_ERROR;
  }
  float first = prep_->AGCFirst();
  float minimum = prep_->AGCMinimum();
  float maximum = prep_->AGCMaximum();
  int32_t dynamics = prep_->AGCDynamics();
  // Each preAGC setting has its own threshold in prep_. A level below it leaves the old value in
  // place, and the call still returns KAVO_OK.
  const auto allowed = [&](int32_t setting) { return level >= prep_->DspThreshold(setting); };
  if (std::strcmp(name, "preAGCvvolmin") == 0) {
    if (allowed(CPrep::kDspMinimum)) minimum = value;
  } else if (std::strcmp(name, "preAGCvvolfst") == 0) {
    if (allowed(CPrep::kDspFirst)) first = value;
  } else if (std::strcmp(name, "preAGCvvolmax") == 0) {
    if (allowed(CPrep::kDspMaximum)) maximum = value;
  } else if (std::strcmp(name, "preAGCdy") == 0) {
    if (allowed(CPrep::kDspDynamics)) dynamics = static_cast<int32_t>(value);
  } else if (std::strcmp(name, "preVADkind") == 0) {
    const auto kind = static_cast<int32_t>(value);
    // The value was cut to a whole number first, so 1.9 selects kind 1. Kinds outside 0 to 2 are
    // ignored without an error.
    if (kind >= 0 && kind <= 2) prep_->SetVADKind(kind);
    return KAVO_OK;
  } else if (std::strcmp(name, "postAGCmoddB") == 0) {
    if (mix_ != nullptr) mix_->SetPostGain(level, value);
    return KAVO_OK;
  } else if (std::strcmp(name, "weights") == 0) {
    // Turns decibels into the percentage SetWeight takes: 0 gives 100, and -6 gives 10 to the
    // power -0.3, about 0.501, so 50 after the fraction is cut off.
    if (mix_ != nullptr) mix_->SetWeight(static_cast<int32_t>(std::pow(10.0, value * 0.05) * 100.0));
    return KAVO_OK;
  } else {
    return KAVO_GENERIC_ERROR;
  }
  prep_->SetAGCSettings(first, minimum, maximum, dynamics);
  return KAVO_OK;
}

int32_t CQTTopo::SetDumpPath(const char* path) {
  Registry().SetDumpDirectory(path != nullptr ? path : "");
  return KAVO_OK;
}

// ---- Reports ----

int32_t CQTTopo::GetCapabilityBlock(void* dst, int32_t len) {
  return qts::CopyBlock(dst, len, capability_, kCapabilityBytes);
}

int32_t CQTTopo::GetCapabilityBlockSize(int32_t* out) { return qts::BlockSize(out, kCapabilityBytes); }

int32_t CQTTopo::GetCapabilityExtBlock(void* dst, int32_t len) {
  return qts::CopyBlock(dst, len, capabilityExt_, static_cast<int32_t>(sizeof(capabilityExt_)));
}

int32_t CQTTopo::GetCapabilityExtBlockSize(int32_t* out) {
  return qts::BlockSize(out, static_cast<int32_t>(sizeof(capabilityExt_)));
}

int32_t CQTTopo::GetPESVinfo(char* header, uint64_t* tag, KavoPesvRecord* out) {
  if (prep_ == nullptr) return KAVO_GENERIC_ERROR;
  if (header == nullptr || tag == nullptr || out == nullptr) return KAVO_NULL_POINTER;
  // Copies the terminator too, so header needs at least 7 bytes.
  std::memcpy(header, "DSP1.0", 7);
  // Seven characters and the terminator fill the 8 bytes of the tag exactly.
  std::memcpy(tag, "PESV1.0", 8);
  return prep_->GetPESVinfo(out->figures);
}

// Gathers the state words of the nodes into three words. The caller receives a pointer to the
// member array, not a copy, so later calls change what it sees and the pointer is valid only as
// long as this object.
int32_t CQTTopo::GetModuleReport(void** out) {
  if (out == nullptr) return KAVO_NULL_POINTER;
  *out = moduleReport_;
  const int32_t served = dmx_ != nullptr ? dmx_->LastChannel() : -1;
  // Reports on the stream the demultiplexer served last. With no demultiplexer, or a channel
  // outside the count, it takes stream 0, so streams_ must hold at least one element.
  const StreamChain& chain = streams_[static_cast<size_t>(served >= 0 && served < streamCount_ ? served : 0)];
  const uint32_t fecEnc = fecEnc_ != nullptr ? fecEnc_->StateWord() : 0;
  const uint32_t fecDec = chain.fecDec != nullptr ? chain.fecDec->StateWord() : 0;
  const uint32_t framer = qtEnc_ != nullptr ? qtEnc_->StateWord() : 0;
  const uint32_t unpacker = chain.qtDec != nullptr ? chain.qtDec->StateWord() : 0;
  const uint32_t encoderA = autoEnc_ != nullptr ? autoEnc_->GetErrorFlags() : 0;
  const uint32_t encoderB = autoEnc_ != nullptr ? autoEnc_->GetEncoderError() : 0;
  const uint32_t decoderA = chain.autoDec != nullptr ? chain.autoDec->GetErrorFlags() : 0;
  const auto decoderB = static_cast<uint32_t>(chain.autoDec != nullptr ? chain.autoDec->GetDecoderError() : 0);
  const uint32_t source = netSrc_ != nullptr ? netSrc_->StatusWord() : 0;
  const uint32_t sink = netSink_ != nullptr ? netSink_->StateWord() : 0;
  const uint32_t echo = echo_ != nullptr ? echo_->Flags() : 0;
  const uint32_t mixer = mix_ != nullptr ? mix_->Flags() : 0;
  // The node words above are collected before the lock is taken; it guards the read-modify-write
  // of the three report words, so that two simultaneous calls lose no bits.
  CSysAutoLock hold(moduleReportLock_);
  moduleReport_[0] |= KavoDeviceErrorFlags();
  // Bits in words 0 and 1 pile up from call to call, so a short error stays visible. The fields
  // are packed without masks and each must fit the gap before the next: fecEnc has bits 14 to 16,
  // framer only bit 20, source bits 30 and 31.
  moduleReport_[1] |= CPrep::GetErrorBits() | static_cast<uint32_t>(CPrep::GetGainStatus()) << 8 | fecEnc << 14 |
                      fecDec << 17 | framer << 20 | unpacker << 21 | encoderB << 23 | decoderA << 27 | source << 30;
  // The low 15 bits accumulate, with encoderA from bit 0 and decoderB from bit 9, so a decoderB of
  // 1 adds 0x200. The mask drops the old upper half, which the next line rebuilds from the current
  // echo, sink and mixer words; those bits show the present state, not the history.
  const uint32_t low = (moduleReport_[2] | encoderA | decoderB << 9) & 0x7FFF;
  moduleReport_[2] = (low | (echo & 0xFFFF) << 16) | sink << 25 | mixer << 27;
  return KAVO_OK;
}
