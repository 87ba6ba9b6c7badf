// Test doubles of the media engine's neighbours: a fake audio engine (one
// object answering every interface the engine asks for, writing down each
// call that matters) and an owner sink that records what it is handed.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "avkit/comp/libKAVO/SpeechEngine.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngineSink.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoPacketTestSupport.h"

namespace mediaenginetest {

using Bytes = std::vector<uint8_t>;

// Waits for a condition that another thread brings about.
inline bool eventually(const std::function<bool()>& done) {
  // The 20 seconds only bound a failing test. A condition that is already true returns at once
  // without a sleep, and the steady clock keeps changes of the wall time out of the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The condition runs on the waiting thread, possibly many times, so it must be cheap to repeat
  // and must take whatever lock guards the data it reads.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Every line of the AV log (all levels up to 5) while it lives.
struct LogCapture : videopacket_test::LogCapture {
  // The base constructor has already run here, so the capture is in place before the level goes
  // up.
  LogCapture() { LogWriter::GetInstance()->SetLogLevel(5); }
};

// The mutex guards both lists. A test that reads them while another thread may still call the sink
// has to hold it.
class RecordingSink : public IMediaEngineSink {
 public:
  // hasParam tells an event without a parameter from one whose parameter points at the value 0;
  // uin is 0 in both cases.
  struct Event {
    int32_t code;
    bool hasParam;
    uint64_t uin;
  };
  int32_t SendPacket(const uint8_t* data, int32_t length) override {
    std::lock_guard<std::mutex> lock(mutex);
    // The bytes are copied, so the record outlives the caller's buffer. This happens before the
    // result is returned, so a packet refused through `accept` is listed as well.
    packets.emplace_back(data, data + length);
    return accept;
  }
  int32_t OnEvent(int32_t, int32_t code, int32_t, void* param) override {
    std::lock_guard<std::mutex> lock(mutex);
    // Any parameter that is not null is read as a uint64_t, whatever the event code, so it must
    // point at eight readable bytes.
    events.push_back({code, param != nullptr, param ? *static_cast<uint64_t*>(param) : 0});
    return 1;
  }
  int32_t OnDecodedPicture(int32_t, int32_t, uint8_t*, int32_t, int32_t, int32_t) override { return 1; }
  int32_t GetRenderFormat(int32_t* format, int32_t*, int32_t*, int32_t) override {
    // Only the format is written. The other outputs stay as the caller set them, although the
    // result reports success.
    if (format) *format = 0;
    return 1;
  }
  int32_t OnVideoLogicNotify(int32_t, void*) override { return 0; }

  std::mutex mutex;
  // The result of the next SendPacket, which reads it under the mutex; change it under the same
  // lock once another thread may be sending.
  int32_t accept = 1;
  std::vector<Bytes> packets;
  std::vector<Event> events;
};

// The audio engine as the media engine reaches it.
class FakeAudioEngine : public CKAVOInstance,
                        public CSpeechEngine,
                        public CKAVOiOSAudioRoute,
                        public CKAVOAECMAEC,
                        public CSpeakerControl,
                        public CMicControl,
                        public CKAVOLoopback,
                        public CKAVODSPCtrl,
                        public CKAVOJitterCtrl {
 public:
  struct Device {
    std::string name;
    std::string id;
  };
  // One SetDSPParam call in full. The strings are copies, since the caller's pointers need not
  // last beyond the call.
  struct DspSetting {
    std::string section;
    std::string key;
    int32_t type;
    float value;
  };

  // The result is 0 even for an unknown or withheld name, and *out is then left untouched. A
  // caller learns that an interface is absent only if it set its pointer to null beforehand.
  int32_t QueryInterface(const char* name, void** out) override {
    const std::string wanted(name);
    // Each base class sits at its own address inside this object, and a void* loses the type that
    // would adjust it. The cast to the exact interface must therefore come before the store; a
    // plain `this` would give the caller the wrong function table.
    if (wanted == "kavo_qt" && offerSpeech) *out = static_cast<CSpeechEngine*>(this);
    if (wanted == "kavo_ios_audio_route" && offerRoute) *out = static_cast<CKAVOiOSAudioRoute*>(this);
    if (wanted == "kavo_aecmaec" && offerAec) *out = static_cast<CKAVOAECMAEC*>(this);
    // Loopback has no offer switch, so it is handed out on every request.
    if (wanted == "kavo_loopback") *out = static_cast<CKAVOLoopback*>(this);
    if (wanted == "kavo_DSPctrl" && offerDsp) *out = static_cast<CKAVODSPCtrl*>(this);
    if (wanted == "kavo_JitterInfo" && offerJitter) *out = static_cast<CKAVOJitterCtrl*>(this);
    return 0;
  }

  // Speech engine: the calls that matter are written down.
  int32_t InitEngine() override { return note("InitEngine"), initResult; }
  // note returns nothing. The comma runs it first and then yields the value after it as the
  // result, a pattern used throughout this class.
  int32_t UninitEngine() override { return note("UninitEngine"), 0; }
  int32_t SetSpeechNotify(CSpeechNotify* n) override {
    // The pointer is kept but not owned, so a test can call back through it as the real engine
    // would. It is stored outside the mutex, unlike the call list.
    notify = n;
    // Clearing the pointer gets its own entry, so a test can check that it happened and where it
    // falls among the other calls.
    return note(n ? "SetSpeechNotify" : "SetSpeechNotify(null)"), 0;
  }
  int32_t SetNetworkSink(CNetworkSink* s) override {
    sink = s;
    return note(s ? "SetNetworkSink" : "SetNetworkSink(null)"), 0;
  }
  int32_t SetUserID(uint32_t lo, uint32_t hi) override {
    return note("SetUserID(" + std::to_string(lo) + "," + std::to_string(hi) + ")"), 0;
  }
  int32_t SetPacketSpan(int32_t ms) override { return note("SetPacketSpan(" + std::to_string(ms) + ")"), 0; }
  int32_t StartEngine() override { return note("StartEngine"), 0; }
  int32_t StopEngine() override { return note("StopEngine"), 0; }
  int32_t SetAudioFormat(int32_t rate, int32_t ch) override {
    return note("SetAudioFormat(" + std::to_string(rate) + "," + std::to_string(ch) + ")"), 0;
  }
  int32_t SetCodecType(int32_t type, int32_t r) override {
    return note("SetCodecType(" + std::to_string(type) + "," + std::to_string(r) + ")"), 0;
  }
  int32_t SetBitRate(int32_t bps, int32_t r) override {
    return note("SetBitRate(" + std::to_string(bps) + "," + std::to_string(r) + ")"), 0;
  }
  // The same object also serves as the speaker control. No ownership passes with the pointer, and
  // it is valid only as long as the engine.
  int32_t GetSpeakerControl(CSpeakerControl** out) override {
    *out = this;
    return 0;
  }
  int32_t GetMicControl(CMicControl** out) override {
    *out = this;
    return 0;
  }
  int32_t EnableMic(bool on) override { return note(on ? "EnableMic(1)" : "EnableMic(0)"), 0; }
  int32_t EnableSpeaker(bool on) override { return note(on ? "EnableSpeaker(1)" : "EnableSpeaker(0)"), 0; }
  int32_t ReceiveNetPacket(const uint8_t* buf, int32_t len, uint32_t lo, uint32_t hi) override {
    // Packets go to `received` and not to the call list, so media traffic does not disturb checks
    // on the order of calls. Every packet is kept, but the two id halves are those of the latest
    // one only.
    std::lock_guard<std::mutex> lock(mutex);
    received.emplace_back(buf, buf + len);
    receivedLo = lo;
    receivedHi = hi;
    return 0;
  }
  int32_t EnableDTX(bool on) override { return note(std::string("EnableDTX(") + (on ? "1)" : "0)")), 0; }
  int32_t EnableVAD(bool on) override { return note(std::string("EnableVAD(") + (on ? "1)" : "0)")), 0; }
  int32_t EnableAEC(bool on) override { return note(std::string("EnableAEC(") + (on ? "1)" : "0)")), 0; }
  // Unlike the neighbouring switches, this one returns a value a test can choose, so a refusal can
  // be played through. The call is noted either way.
  int32_t EnableNS(bool on) override { return note(std::string("EnableNS(") + (on ? "1)" : "0)")), nsResult; }
  int32_t EnableAGC(bool on) override { return note(std::string("EnableAGC(") + (on ? "1)" : "0)")), 0; }
  int32_t EnableStreamStat(bool on) override {
    return note(std::string("EnableStreamStat(") + (on ? "1)" : "0)")), 0;
  }
  // These answers are fixed and do not follow the Enable calls: after EnableAGC(false) this is
  // still true.
  bool IsAGCEnabled() override { return true; }
  bool IsNSEnabled() override { return false; }
  int32_t IsAECEnabled() override { return 1; }
  int32_t GetCapabilityBlock(void* dst, int32_t len) override {
    // Fills exactly the length the caller passes, so the buffer must be that large. The non-zero
    // pattern makes the block easy to tell from zeroed memory.
    memset(dst, 0xA5, static_cast<size_t>(len));
    return 0;
  }
  int32_t GetCapabilityBlockSize(int32_t* out) override {
    *out = 90;
    return 0;
  }
  int32_t GetCapabilityExtBlock(void*, int32_t) override { return 0; }
  // A size of 0 fits GetCapabilityExtBlock above, which writes nothing.
  int32_t GetCapabilityExtBlockSize(int32_t* out) override {
    *out = 0;
    return 0;
  }
  int32_t SetFramesPerPacket(int32_t, int32_t) override { return 0; }
  int32_t SetFECType(int32_t v, int32_t r) override {
    return note("SetFECType(" + std::to_string(v) + "," + std::to_string(r) + ")"), 0;
  }
  int32_t SetSpareParamB(int32_t v) override { return note("SetSpareParamB(" + std::to_string(v) + ")"), 0; }
  int32_t SetNetSinkParams(int32_t, int32_t, int32_t, int32_t) override { return 0; }
  int32_t SetFECParam(int32_t n, int32_t m, int32_t r) override {
    return note("SetFECParam(" + std::to_string(n) + "," + std::to_string(m) + "," + std::to_string(r) + ")"), 0;
  }
  bool IsMicEnabled() override { return false; }
  bool IsSpeakerEnabled() override { return false; }
  bool IsCaptureRunning() override { return false; }
  bool IsRenderRunning() override { return false; }
  int32_t GetMicState() override { return 0; }
  int32_t GetSpeakerState() override { return 0; }
  int32_t ReservedA(int32_t) override { return 0; }
  int32_t ReservedB(int32_t) override { return 0; }
  int32_t ReceiveEOS(uint32_t, uint32_t) override { return 0; }
  // This overload without ids records nothing; only packets given to the four-argument form appear
  // in `received`.
  int32_t ReceiveNetPacket(const uint8_t*, int32_t) override { return 0; }
  int32_t ReceiveEOS(uint32_t) override { return 0; }
  int32_t IsDTXEnabled() override { return 0; }
  bool IsVADEnabled() override { return false; }
  int32_t ReservedC(int32_t) override { return 0; }
  int32_t ReservedD() override { return 0; }
  int32_t ReservedE(int32_t) override { return 0; }
  int32_t ReservedF(int32_t, int32_t) override { return 0; }
  int32_t GetStreamStatCount(int32_t*) override { return 0; }
  int32_t GetStreamStats(void*, int32_t*) override { return 0; }
  bool IsStreamStatEnabled() override { return false; }
  int32_t SetSpareParamA(int32_t v) override { return note("SetSpareParamA(" + std::to_string(v) + ")"), 0; }
  // Reports success without writing the record, so the caller sees whatever it had put there.
  int32_t GetNetStatRecord(KavoNetStatRecord*) override { return 0; }
  int32_t ReservedG(int32_t) override { return 0; }
  int32_t SetProperty(tagParserProperty*) override { return 0; }
  int32_t ReservedH(void*) override { return 0; }
  int32_t ReservedI(void*) override { return 0; }
  int32_t EnableInputDump(bool) override { return 0; }
  int32_t EnableOutputDump(bool) override { return 0; }
  int32_t EnableDataDump(bool) override { return 0; }
  int32_t SetDumpPath(const char*) override { return 0; }
  int32_t SetupOutputDump(const char*, const char*, const char*) override { return 0; }

  // Route, echo control and loopback.
  int32_t SetAudioRoute(KavoiOSAudioRoute route) override {
    return note("SetAudioRoute(" + std::to_string(static_cast<int>(route)) + ")"), 0;
  }
  int32_t GetAudioRoute(char*, int32_t) override { return 0; }
  int32_t EnableAECMAEC(bool on) override { return note(std::string("EnableAECMAEC(") + (on ? "1)" : "0)")), 0; }
  // Success is `true` here, where most of the other calls report it as 0.
  bool EnableLoopback(bool on) override { return note(std::string("EnableLoopback(") + (on ? "1)" : "0)")), true; }
  bool IsLoopbackEnabled() override { return false; }

  // DSP control and jitter information.
  int32_t SetDSPParam(const char* section, const char* key, int32_t type, float value) override {
    {
      // The inner block releases the mutex before note takes it again. The mutex is not recursive,
      // so holding it across that call would hang the test.
      std::lock_guard<std::mutex> lock(mutex);
      dsp.push_back({section, key, type, value});
    }
    // The call list carries only the key; section, type and value have to be looked up in `dsp`.
    return note(std::string("SetDSPParam(") + key + ")"), 0;
  }
  int32_t GetPESVinfo(char*, uint64_t*, KavoPesvRecord*) override { return 0; }
  // A count of 0 tells the caller there are no records to fetch.
  int32_t GetJitterStatCount(int32_t* n) override { return *n = 0, 0; }
  int32_t GetJitterStats(JitterStatRecord*, int32_t* n) override { return *n = 0, 0; }
  int32_t SetJitterMinDelay(int32_t ms) override {
    return note("SetJitterMinDelay(" + std::to_string(ms) + ")"), 0;
  }
  int32_t SetJitterMaxDelayRange(int32_t lower, int32_t upper, int32_t percent) override {
    return note("SetJitterMaxDelayRange(" + std::to_string(lower) + "," + std::to_string(upper) + "," +
                std::to_string(percent) + ")"),
           0;
  }

  // Speaker and microphone: the same device list each.
  int32_t GetOutDevCnt(int32_t* n) override { return *n = static_cast<int32_t>(devices.size()), 0; }
  int32_t GetOutDevName(int32_t i, DevInfo* info) override { return fill(i, info); }
  int32_t SelOutDev(int32_t i) override { return note("SelOutDev(" + std::to_string(i) + ")"), 0; }
  int32_t GetSelOutDev(int32_t*) override { return 0; }
  // The value is constant and ignores SetOutDevVol. Volume and level differ from those of the
  // microphone (40000 and 7 against 30000 and 3), so a mix-up of the two devices shows in a test.
  int32_t GetOutDevVol(int32_t* v) override { return *v = 40000, 0; }
  int32_t SetOutDevVol(int32_t v) override { return note("SetOutDevVol(" + std::to_string(v) + ")"), 0; }
  int32_t GetOutDevLvl(int32_t* v) override { return *v = 7, 0; }
  int32_t GetRndMuteState(bool*) override { return 0; }
  int32_t ReservedRnd(int32_t) override { return 0; }
  // SelOutDev only notes its call and does not move currentSpeaker; a test sets the index itself.
  int32_t GetCurrentRndDeviceInfo(DevInfo* info) override { return fill(currentSpeaker, info); }
  int32_t GetCapDevCnt(int32_t* n) override { return *n = static_cast<int32_t>(devices.size()), 0; }
  int32_t GetCapDevName(int32_t i, DevInfo* info) override { return fill(i, info); }
  int32_t SelCapDev(int32_t i) override { return note("SelCapDev(" + std::to_string(i) + ")"), 0; }
  int32_t GetSelCapDev(int32_t*) override { return 0; }
  int32_t GetCapDevVol(int32_t* v) override { return *v = 30000, 0; }
  int32_t SetCapDevVol(int32_t v) override { return note("SetCapDevVol(" + std::to_string(v) + ")"), 0; }
  int32_t GetCapMicBoost(bool*) override { return 0; }
  int32_t SetCapMicBoost(bool) override { return 0; }
  int32_t GetCapDevLvl(int32_t* v) override { return *v = 3, 0; }
  int32_t GetCapMuteState(bool*) override { return 0; }
  int32_t ReservedCap(int32_t) override { return 0; }
  int32_t GetCurrentCapDeviceInfo(DevInfo* info) override { return fill(currentMic, info); }

  // Returns a copy made under the lock, so a test can walk it while other threads go on adding
  // calls.
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
  }
  // Empties the call list only; `dsp` and `received` keep their entries.
  void ClearCalls() {
    std::lock_guard<std::mutex> lock(mutex);
    calls.clear();
  }

  // Read at the moment of each QueryInterface, so clearing a flag later does not take back a
  // pointer already given out.
  bool offerSpeech = true;
  bool offerRoute = true;
  bool offerAec = true;
  bool offerDsp = true;
  bool offerJitter = true;
  // The factory returns a new engine straight to its caller. A value that must hold before a test
  // can reach Last() has to be set in the constructor of a derived engine.
  int32_t initResult = 0;
  int32_t nsResult = 0;
  std::vector<Device> devices{{"Receiver", "rcv"}, {"Speaker", "spk"}, {"Headset", "hs"}};
  // Indexes into `devices`: by default 1 is "Speaker" for output and 2 is "Headset" for capture.
  int32_t currentSpeaker = 1;
  int32_t currentMic = 2;
  CSpeechNotify* notify = nullptr;
  CNetworkSink* sink = nullptr;
  // Guards calls, dsp, received and the two id halves. The switches, results and device data are
  // read without it, so set them before other threads use the engine.
  std::mutex mutex;
  std::vector<std::string> calls;
  std::vector<DspSetting> dsp;
  std::vector<Bytes> received;
  uint32_t receivedLo = 0;
  uint32_t receivedHi = 0;

 private:
  void note(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(call);
  }
  int32_t fill(int32_t i, DevInfo* info) {
    // The size is cast to a signed type so that it compares properly with the index. With the
    // three default devices 0 to 2 pass, while -1 and 3 return -1 and leave *info untouched.
    if (i < 0 || i >= static_cast<int32_t>(devices.size())) return -1;
    // Clears the fields that are not filled below, so no old content of the caller's record
    // remains.
    memset(info, 0, sizeof *info);
    // snprintf cuts a name that is too long and still ends it with a zero byte.
    snprintf(info->strDevNameUTF8, sizeof info->strDevNameUTF8, "%s", devices[i].name.c_str());
    snprintf(info->strDevIdUTF8, sizeof info->strDevIdUTF8, "%s", devices[i].id.c_str());
    return 0;
  }
};

// Installs a factory that hands out one fake engine (of `Engine`, the fake
// or a test's own kind of it) per creation and remembers the last one and
// the category it was made for.
template <class Engine>
struct FakeFactoryOf {
  // Each Engine type has its own slot, shared by all factories of that type. The reference lets
  // Create and Release assign to it.
  static Engine*& Last() {
    static Engine* last = nullptr;
    return last;
  }
  static int32_t& Category() {
    // Stays at -1 until the first creation. Nothing sets it back, so a later test in the same
    // process still sees the previous category.
    static int32_t category = -1;
    return category;
  }
  static CKAVOInstance* Create(int32_t category) {
    Category() = category;
    Last() = new Engine();
    return static_cast<CKAVOInstance*>(Last());
  }
  static void Release(CKAVOInstance* instance) {
    // With A and then B created, releasing A leaves Last() at B. Releasing B makes it null even if
    // A is still alive.
    if (static_cast<Engine*>(instance) == Last()) Last() = nullptr;
    // Deleting through the type that Create built runs the full destructor, whatever CKAVOInstance
    // declares.
    delete static_cast<Engine*>(instance);
  }
  // The hooks are static and outlive any one scope. Declare the factory before the EngineRef:
  // locals are destroyed in reverse order, so the engine is then released while Release is still
  // installed.
  FakeFactoryOf() { CMultiMediaEngine::SetAudioEngineFactoryForTesting(&Create, &Release); }
  ~FakeFactoryOf() { CMultiMediaEngine::SetAudioEngineFactoryForTesting(nullptr, nullptr); }
};
using FakeFactory = FakeFactoryOf<FakeAudioEngine>;

// One engine made by CreateMultiMediaEngine, released at the end.
struct EngineRef {
  explicit EngineRef(int32_t category) {
    // Starts as null, and the result of the creation is not looked at, so a creation that sets
    // nothing shows as a null `engine`.
    IMultiMediaEngine* made = nullptr;
    CreateMultiMediaEngine(tag_bi_stru16(u"/data"), &made, category);
    engine = static_cast<CMultiMediaEngine*>(made);
  }
  ~EngineRef() {
    if (engine) engine->Release();
  }
  // A copy would hold the same pointer, and both destructors would release it.
  EngineRef(const EngineRef&) = delete;
  EngineRef& operator=(const EngineRef&) = delete;
  CMultiMediaEngine* operator->() const { return engine; }
  // A test that releases the engine early must set this to null, or the destructor releases it a
  // second time.
  CMultiMediaEngine* engine = nullptr;
};

// A media packet: sender time, type, sub-type, then `body` bytes.
inline Bytes Packet(uint32_t time, uint8_t type, uint8_t subType, size_t length) {
  // The length is that of the whole packet with its six head bytes: time in bytes 0 to 3 in the
  // host's byte order, type in 4, sub-type in 5. A length of 10 leaves four body bytes.
  Bytes packet(length, 0);
  // The pattern depends on the position, so shifted or lost bytes show up: byte 6 is 45, byte 7 is
  // 52, byte 36 is 255, and byte 37 wraps from 262 to 6.
  for (size_t i = 6; i < length; ++i) packet[i] = static_cast<uint8_t>(i * 7 + 3);
  // A packet shorter than its head keeps only the head bytes that fit.
  memcpy(packet.data(), &time, std::min(sizeof time, length));
  // Each head byte has its own check, so a packet of length 5 carries the type but no sub-type.
  if (length > 4) packet[4] = type;
  if (length > 5) packet[5] = subType;
  return packet;
}

}  // namespace mediaenginetest
