/*
 * Builds and runs the audio engine's graph of stream nodes, and answers device, network and
 * statistics calls by forwarding them to the node concerned. CreateNodes makes the nodes and keeps
 * its result, BuildLinks wires them when Init runs, and Start and Stop drive the generic graph
 * together with the statistics collector and the data observer. Packets from the network enter
 * through ReceiveInput, which copies each into a graph buffer and queues it on the network source.
 * Capture and render devices come from process-wide factory chains shared by all graphs. A device
 * that cannot be made leaves later roles unfilled, so the forwarding methods test their node
 * first.
 */
#include "avkit/comp/libKAVO/QTTopo.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "avkit/comp/libKAVO/CDmx.h"
#include "avkit/comp/libKAVO/CQTPacket.h"
#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libKAVO/KavoEngineStatics.h"
#include "avkit/comp/libOSCpp/local_machine_info_iOS.h"
#include "avkit/comp/libSpeechEngine/AudioUnitGeneric.h"
#include "avkit/comp/libSpeechEngine/AutoDec.h"
#include "avkit/comp/libSpeechEngine/AutoEnc.h"
#include "avkit/comp/libSpeechEngine/CAecmAec.h"
#include "avkit/comp/libSpeechEngine/CAgcFeedbackEvent.h"
#include "avkit/comp/libSpeechEngine/CAgcWAnalyze.h"
#include "avkit/comp/libSpeechEngine/CAgcWProcess.h"
#include "avkit/comp/libSpeechEngine/CAudioUnitCapture.h"
#include "avkit/comp/libSpeechEngine/CAudioUnitRender.h"
#include "avkit/comp/libSpeechEngine/CAuxInMix.h"
#include "avkit/comp/libKAVO/CFECDecParser.h"
#include "avkit/comp/libKAVO/CFECEncParser.h"
#include "avkit/comp/libSpeechEngine/CJitter.h"
#include "avkit/comp/libSpeechEngine/CMix.h"
#include "avkit/comp/libSpeechEngine/CNetSink.h"
#include "avkit/comp/libSpeechEngine/CNetSrc.h"
#include "avkit/comp/libSpeechEngine/CQTDec.h"
#include "avkit/comp/libSpeechEngine/CQTEnc.h"
#include "avkit/comp/libSpeechEngine/KavoAudioSession.h"
#include "avkit/comp/libSpeechEngine/KavoDeviceState.h"
#include "avkit/comp/libSpeechEngine/prep/CPrep.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CPCMConv.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/CTee.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "avkit/comp/libStreamFramework/TopoNode.h"
#include "platform/Clock.h"

namespace qt_topo_detail {

constexpr uint32_t kOneIdFlags = 0x8;
// Adds the source-id bits because ReceiveInput fills sourceIdLow and sourceIdHigh only for the
// two-id form.
constexpr uint32_t kTwoIdFlags = 0x8 | KAVO_BUF_SOURCE_ID_VALID | 0x200;
// Flag bytes of the end-of-stream control packet. With one id the sender travels in the packet
// header; with two ids the header's sender is 0 and the ids travel on the buffer instead.
constexpr uint8_t kEosWithSender = 0x41;
constexpr uint8_t kEosWithoutSender = 0x40;

// The process-wide device factory chains.
struct FactoryChains {
  // Guards every other member; hold it for any read or change of the chains or the two flags.
  std::mutex mutex;
  std::vector<CQTTopo::CaptureFactory> capture;
  std::vector<CQTTopo::RenderFactory> render;
  bool builtInAppended = false;
  // Read only at the moment AppendBuiltIns does its work, so a change has no effect unless
  // builtInAppended is cleared with it.
  bool withBuiltIn = true;
};

// Allocated once and never deleted, so the chains stay usable while other static objects are being
// destroyed at exit. The language makes the first initialisation thread-safe.
FactoryChains& Chains() {
  static FactoryChains* chains = new FactoryChains;
  return *chains;
}

CAudCapBase* BuiltInCapture(CQTTopo*) { return CAudioUnitCapture::Create(); }
CAudRndBase* BuiltInRender(CQTTopo*) { return CAudioUnitRender::Create(); }

// Appends the built-in factories once, on first use (under the mutex).
void AppendBuiltIns(FactoryChains& c) {
  if (c.builtInAppended) return;
  c.builtInAppended = true;
  // Built-ins that are switched off still count as appended, so the question is settled until
  // SetBuiltInDevicesForTesting clears the flag.
  if (!c.withBuiltIn) return;
  c.capture.push_back(&BuiltInCapture);
  c.render.push_back(&BuiltInRender);
}

// A factory goes ahead of those registered before it.
template <class Fn>
void Register(std::vector<Fn> FactoryChains::*chain, Fn factory) {
  // Make calls each entry without testing it, so a null must never get into a chain.
  if (factory == nullptr) return;
  FactoryChains& c = Chains();
  // Inserting at the head keeps the latest registration first: A then B gives B, A, and the
  // built-in stays behind both whether it was appended before or after them. Duplicates are kept,
  // and each copy is asked in turn.
  std::lock_guard<std::mutex> lock(c.mutex);
  (c.*chain).insert((c.*chain).begin(), factory);
}

// Removes every copy of the factory, so one call undoes repeated registrations. A factory that is
// not in the chain changes nothing.
template <class Fn>
void Unregister(std::vector<Fn> FactoryChains::*chain, Fn factory) {
  FactoryChains& c = Chains();
  std::lock_guard<std::mutex> lock(c.mutex);
  (c.*chain).erase(std::remove((c.*chain).begin(), (c.*chain).end(), factory), (c.*chain).end());
}

// The first device the chain's factories make, asked from the head.
template <class Device>
Device* Make(std::vector<Device* (*)(CQTTopo*)> FactoryChains::*chain, CQTTopo* graph) {
  // The chain is copied under the mutex and the factories run after it is released. A factory may
  // therefore register others or create a device itself without blocking on this non-recursive
  // mutex. A Make that already holds its copy may still call a factory that has just been
  // unregistered.
  std::vector<Device* (*)(CQTTopo*)> factories;
  {
    FactoryChains& c = Chains();
    std::lock_guard<std::mutex> lock(c.mutex);
    AppendBuiltIns(c);
    factories = c.*chain;
  }
  for (auto factory : factories) {
    if (Device* device = factory(graph)) return device;
  }
  // Reached when the chain is empty or every factory declined; CreateNodes turns this null into
  // its build error.
  return nullptr;
}

// One counter for the whole process, so buffers of different graphs never share a number until it
// wraps.
std::atomic<int32_t>& ReceiveSequence() {
  static std::atomic<int32_t> sequence{0};
  return sequence;
}

void OnceChooseSessionFunctions() {
  // Several graphs may be initialised at once: the first caller fills the table and the others
  // wait until it is complete.
  static std::once_flag once;
  std::call_once(once, [] { KavoFillAudioSessionTable(); });
}

bool IsPad() { return KavoDeviceMachineInfo().modelKind == kMachineKindPad; }

// The device operations of both devices, through their device face.
int32_t DeviceCount(CAudDevBase* device, int32_t* count) {
  // A missing device is reported before a bad output pointer, and in both cases nothing is
  // written.
  if (device == nullptr) return KAVO_NULL_POINTER;
  if (count == nullptr) return KAVO_INVALID_ARG;
  *count = device->GetDeviceCount();
  return KAVO_OK;
}

int32_t SelectedDevice(CAudDevBase* device, int32_t* index) {
  if (device == nullptr) return KAVO_NULL_POINTER;
  if (index == nullptr) return KAVO_INVALID_ARG;
  *index = device->GetSelectedDevice();
  return KAVO_OK;
}

int32_t DeviceVolume(CAudDevBase* device, int32_t* volume) {
  if (device == nullptr) return KAVO_NULL_POINTER;
  if (volume == nullptr) return KAVO_INVALID_ARG;
  *volume = static_cast<int32_t>(device->GetVolume());
  return KAVO_OK;
}

int32_t SetDeviceVolume(CAudDevBase* device, int32_t volume) {
  if (device == nullptr) return KAVO_NULL_POINTER;
  // Clamps before the unsigned cast: -5 becomes 0, where a plain cast would give 4294967291.
  return device->SetVolume(static_cast<uint32_t>(std::max(volume, 0)));
}

}  // namespace qt_topo_detail

namespace qtd = qt_topo_detail;

void CQTTopo::RegisterCaptureFactory(CaptureFactory factory) { qtd::Register(&qtd::FactoryChains::capture, factory); }

void CQTTopo::UnregisterCaptureFactory(CaptureFactory factory) {
  qtd::Unregister(&qtd::FactoryChains::capture, factory);
}

void CQTTopo::RegisterRenderFactory(RenderFactory factory) { qtd::Register(&qtd::FactoryChains::render, factory); }

void CQTTopo::UnregisterRenderFactory(RenderFactory factory) { qtd::Unregister(&qtd::FactoryChains::render, factory); }

// Resets the built-in step so that the next Make decides again with the new setting. Graphs that
// already hold devices keep them, since factories are asked only when a device is created.
void CQTTopo::SetBuiltInDevicesForTesting(bool withBuiltIn) {
  qtd::FactoryChains& c = qtd::Chains();
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    c.withBuiltIn = withBuiltIn;
    c.builtInAppended = false;
  }
  // Unregister takes the same mutex, so the block above has to end first or this call would
  // deadlock. Removing the built-ins here also prevents a second copy when they are appended
  // again.
  qtd::Unregister(&qtd::FactoryChains::capture, &qtd::BuiltInCapture);
  qtd::Unregister(&qtd::FactoryChains::render, &qtd::BuiltInRender);
}

CAudCapBase* CQTTopo::CreateCaptureDevice() { return qtd::Make(&qtd::FactoryChains::capture, this); }

CAudRndBase* CQTTopo::CreateRenderDevice() { return qtd::Make(&qtd::FactoryChains::render, this); }

// The stream count is forced into 1 to 10: 0 becomes 1 and 25 becomes 10. A constructor cannot
// return a code, so a failed CreateNodes shows up in BuildResult and again when Init calls
// BuildLinks.
CQTTopo::CQTTopo(uint32_t features, int32_t streams)
    : features_(features), streamCount_(std::clamp(streams, 1, kStreamCount)) {
  BuildCapabilityBlock();
  {
    // The global lock covers only the fetch of the shared observer and is released before any node
    // is made.
    CSysAutoLock global(KavoGlobalEngineLock());
    observer_ = CKAVODataObserver::GetInstance();
  }
  CreateNodes();
}

namespace qt_topo_detail {
// Fills a role with a new node, deleting the one it held.
template <class Node>
void Replace(Node*& role, Node* node) {
  // The new node is an argument, so it is fully constructed while the old one still exists; only
  // then is the old one deleted. Deleting a null role does nothing, which covers the first build.
  delete role;
  role = node;
}
}  // namespace qt_topo_detail

void CQTTopo::DeleteChains() {
  for (StreamChain& chain : streams_) {
    delete chain.fecDec;
    delete chain.qtDec;
    delete chain.jitter;
    delete chain.autoDec;
    delete chain.pcmConv;
    // Nulls the entry so that a second call deletes nothing twice. The vector keeps its length;
    // CreateNodes resizes it afterwards.
    chain = StreamChain{};
  }
}

int32_t CQTTopo::CreateNodes() {
  // A graph built from the old nodes goes first: its vertices point at them.
  if (started_.load() != 0) Stop();
  CTopo::Uninit();
  initialised_ = 0;
  // The collector was given pointers to the jitter buffers, redundancy decoders and network sink,
  // so they are withdrawn before those nodes are deleted below.
  recvStat_.SetChains({});
  recvStat_.SetNetSink(nullptr);
  recvStat_.SetStreamStatTargets({});
  // A null role makes BuildLinks create a new listener. The cast is needed because the template
  // cannot deduce the node type from a bare nullptr.
  qtd::Replace(feedback_, static_cast<CAgcFeedbackEvent*>(nullptr));
  // Clears an earlier failure, so a rebuild can succeed once a device factory is available.
  buildResult_ = KAVO_OK;

  const int32_t mode = KavoEngineMode();
  qtd::Replace(netSrc_, new CNetSrc());
  qtd::Replace(netSink_, new CNetSink());
  qtd::Replace(mix_, new CMix());
  mix_->SetInputCount(streamCount_);
  // Voice chat plays 16000 Hz mono; the media modes 48000 Hz stereo.
  mix_->SetOutputFormat(mode == 0 ? 16000 : 48000, mode == 0 ? 1 : 2);
  DeleteChains();
  // The assignment only overwrites pointers, so the old chains must have been deleted just before
  // or their nodes would leak.
  streams_.assign(static_cast<size_t>(streamCount_), StreamChain{});
  for (StreamChain& chain : streams_) {
    chain.fecDec = new CFECDecParser();
    chain.qtDec = new CQTDec();
    chain.jitter = new CJitter();
    chain.autoDec = new CAutoDec();
    chain.pcmConv = new CPCMConv();
  }
  // Both lists are filled in chain order, so entry i of each belongs to receive chain i.
  std::vector<KavoStatChain> chains;
  std::vector<KavoStreamStatTarget*> targets;
  for (const StreamChain& chain : streams_) {
    chains.push_back(KavoStatChain{chain.jitter, chain.autoDec != nullptr});
    targets.push_back(chain.fecDec);
  }
  recvStat_.SetChains(chains);
  recvStat_.SetNetSink(netSink_);
  recvStat_.SetStreamStatTargets(targets);

  qtd::Replace(capture_, CreateCaptureDevice());
  // Stops at the first missing device. On a first build the render device and all roles filled
  // after it stay null, and the stored code keeps BuildLinks from adding null nodes.
  if (capture_ == nullptr) {
    buildResult_ = static_cast<int32_t>(0x80010000u);
    return buildResult_;
  }
  // A new device does not know the sink, so the stored one is handed over again after a rebuild.
  // During construction it is still null, and SetEngineSink passes the real one later.
  capture_->SetEngineSink(engineSink_);
  qtd::Replace(render_, CreateRenderDevice());
  if (render_ == nullptr) {
    buildResult_ = static_cast<int32_t>(0x80010003u);
    return buildResult_;
  }
  render_->SetEngineSink(engineSink_);
  qtd::Replace(prep_, new CPrep());
  // The voice signal belongs to the pre-processing node, so each new node has to be connected
  // afresh.
  if (observer_ != nullptr) observer_->ConnectVoiceSignal(prep_->SignalVoice);
  qtd::Replace(auxInMix_, new CAuxInMix());
  auxInMix_->SetMicOpen(true);
  qtd::Replace(autoEnc_, new CAutoEnc());
  qtd::Replace(dmx_, new CDmx());
  qtd::Replace(tee_, new CTee());
  qtd::Replace(qtEnc_, new CQTEnc());
  qtEnc_->SetVersion(3);
  qtEnc_->SetFramesPerPacket(1);
  qtd::Replace(sendConv_, new CPCMConv());
  qtd::Replace(fecEnc_, new CFECEncParser());
  // The demultiplexer is made with 4 outputs and then given one per
  // receive chain.
  dmx_->SetChannelCount(streamCount_);
  qtd::Replace(agcWAnalyze_, static_cast<CAgcWAnalyze*>(nullptr));
  qtd::Replace(agcWProcess_, static_cast<CAgcWProcess*>(nullptr));
  // The analysis node makes the gain-control kernel the processing node
  // shares; a kernel that cannot be made leaves both passing frames on.
  agcWAnalyze_ = new CAgcWAnalyze();
  agcWProcess_ = new CAgcWProcess(agcWAnalyze_);
  qtd::Replace(echo_, new CAecmAec());
  return KAVO_OK;
}

CQTTopo::~CQTTopo() {
  // Teardown order matters: stop the running graph, let it drop its vertices, and only then delete
  // the nodes those vertices point at. The observer and engine sink are borrowed and are not
  // deleted.
  if (started_.load() != 0) Stop();
  CTopo::Uninit();
  DeleteChains();
  delete netSrc_;
  delete netSink_;
  delete mix_;
  delete capture_;
  delete render_;
  delete prep_;
  delete auxInMix_;
  delete autoEnc_;
  delete dmx_;
  delete tee_;
  delete qtEnc_;
  delete sendConv_;
  delete fecEnc_;
  delete feedback_;
  delete agcWProcess_;
  delete agcWAnalyze_;
  delete echo_;
}

void CQTTopo::SetDataObserver(CKAVODataObserver* observer) { observer_ = observer; }

int32_t CQTTopo::SetEngineSink(CEngineEventSink* sink) {
  // Kept for devices that CreateNodes makes later; the existing ones are told at once.
  engineSink_ = sink;
  if (capture_ != nullptr) capture_->SetEngineSink(sink);
  if (render_ != nullptr) render_->SetEngineSink(sink);
  return CTopo::SetEngineSink(sink);
}

CTopoNode* CQTTopo::Add(CParserBase* node) { return AddNode(node); }

int32_t CQTTopo::Link(CTopoNode* up, int32_t upPin, CTopoNode* down, int32_t downPin, const CParStrmType* type) {
  const int32_t r = ConnectPins(up, upPin, down, downPin, type, KAVO_MODE_NONE);
  // The failure is remembered, so BuildLinks can make all its connections and test once at the
  // end. With ten chains that is 61 links: 11 fixed ones and 5 per chain.
  if (r != KAVO_OK) linkFailed_ = true;
  return r;
}

// Static so that it fits a plain function pointer; owner is the graph that BuildLinks passed when
// it made the listener.
void CQTTopo::CaptureGainFromFeedback(void* owner, uint32_t level) {
  static_cast<CQTTopo*>(owner)->SetCaptureGain(level);
}

int32_t CQTTopo::BuildLinks() {
  if (buildResult_ != 0) return buildResult_;
  CParStrmType* pcm = nullptr;
  // The format for the two device links, tee to render and capture to echo control; the other
  // links pass no type. One 20 ms frame is 960 samples per channel, or 3840 bytes for two 16-bit
  // channels.
  CPCMStrmType::Create(&pcm, 48000, 2, 16, kKavoFrameDuration20ms);
  recvStat_.BuildLinks();
  // Cleared on every call, so a failed earlier attempt does not condemn this one.
  linkFailed_ = false;

  CTopoNode* netSrc = Add(netSrc_);
  CTopoNode* dmx = Add(dmx_);
  CTopoNode* mix = Add(mix_);
  CTopoNode* tee = Add(tee_);
  CTopoNode* render = Add(render_);
  CTopoNode* capture = Add(capture_);
  CTopoNode* prep = Add(prep_);
  CTopoNode* auxInMix = Add(auxInMix_);
  CTopoNode* autoEnc = Add(autoEnc_);
  CTopoNode* qtEnc = Add(qtEnc_);
  CTopoNode* netSink = Add(netSink_);
  CTopoNode* fecEnc = Add(fecEnc_);
  CTopoNode* echo = Add(echo_);

  Link(netSrc, 0, dmx, 0, nullptr);
  Link(tee, 0, render, 0, pcm);
  Link(mix, 0, tee, 0, nullptr);
  dmx_->SetChannelListener(recvStat_.Notify());

  for (int32_t i = 0; i < streamCount_; ++i) {
    StreamChain& chain = streams_[static_cast<size_t>(i)];
    CTopoNode* fecDec = Add(chain.fecDec);
    CTopoNode* qtDec = Add(chain.qtDec);
    CTopoNode* jitter = Add(chain.jitter);
    CTopoNode* autoDec = Add(chain.autoDec);
    Link(autoDec, 0, mix, i, nullptr);
    Link(jitter, 0, autoDec, 0, nullptr);
    Link(dmx, i, fecDec, 0, nullptr);
    Link(fecDec, 0, qtDec, 0, nullptr);
    Link(qtDec, 0, jitter, 0, nullptr);
    // Wires the chain's statistics: the redundancy decoder reports through a static callback with
    // the collector as owner, and the jitter buffer through the collector's notify interface.
    chain.fecDec->SetStatOwner(&recvStat_, &CKavoRecvStat::OnStatEvent);
    chain.jitter->SetStatNotify(recvStat_.Notify());
  }

  Link(capture, 0, echo, 0, pcm);
  // The echo control receives the same mixed signal that goes to the render device, as its
  // reference for what is being played.
  Link(tee, 1, echo, 1, nullptr);
  Link(echo, 0, prep, 0, nullptr);

  // The listener outlives Uninit, so linking again reuses it; only CreateNodes and the destructor
  // delete it.
  if (feedback_ == nullptr) {
    feedback_ = new CAgcFeedbackEvent(this, &CQTTopo::CaptureGainFromFeedback);
  }
  prep_->SetGainFeedback(feedback_);

  Link(prep, 0, auxInMix, 0, nullptr);
  Link(auxInMix, 0, autoEnc, 0, nullptr);
  Link(autoEnc, 0, qtEnc, 0, nullptr);
  Link(qtEnc, 0, fecEnc, 0, nullptr);
  Link(fecEnc, 0, netSink, 0, nullptr);
  KavoSafeRelease(pcm);
  return linkFailed_ ? KAVO_ERR_BUILD_TOPO : KAVO_OK;
}

int32_t CQTTopo::Init() {
  // A repeated call is a no-op. The flag is set as the last step, so an Init that returns early is
  // not reported as initialised.
  if (initialised_ != 0) return KAVO_OK;
  qtd::OnceChooseSessionFunctions();
  CTopo::Init();
  const int32_t built = BuildLinks();
  if (built != KAVO_OK) return built;
  KavoStartTelephonyWatcher();
  RegisterAudioSessionNotifications(true);
  if (qtd::IsPad()) {
    KAVOLogPrint(1, __FILE__, __LINE__,
                 "This is an iPad, so we will not initialize audio unit while initializing KAVO now.\n");
  } else {
    const int32_t unit = AudioUnitGenericImpl::sharedInstance().InitAudioUnit();
    if (unit != 0) return unit;
  }
  initialised_ = 1;
  return KAVO_OK;
}

// Takes the graph down first, then undoes the rest of Init in reverse. The nodes themselves
// survive, so a later Init can link them again.
int32_t CQTTopo::Uninit() {
  CTopo::Uninit();
  // Uses the same test as Init, so a device type whose audio unit was not set up there is not torn
  // down here.
  if (!qtd::IsPad()) AudioUnitGenericImpl::sharedInstance().UninitAudioUnit();
  RegisterAudioSessionNotifications(false);
  KavoStopTelephonyWatcher();
  initialised_ = 0;
  return KAVO_OK;
}

int32_t CQTTopo::Start() {
  ApplyFramesRule();
  // The decoders hand received streams to the observer's network-stream
  // tap in the format the application asked for.
  CKAVODataInterface::audio_param tap{0, 0, 16};
  // Without an observer the decoders get a null observer and a rate and channel count of 0.
  if (observer_ != nullptr) observer_->GetAudioParam(eSrcNetStream, &tap);
  for (StreamChain& chain : streams_) {
    if (chain.autoDec != nullptr) chain.autoDec->SetDataObserver(observer_, tap.sample_rate, tap.channels);
  }
  int32_t result = CTopo::Start();
  const bool startedNow = result == KAVO_OK;
  if (startedNow) started_.store(1);
  // Called whether or not the graph started, with the outcome as its argument. A graph error takes
  // precedence over the collector's result. If only the collector fails, its error is returned but
  // started_ stays 1, so Stop still follows the path for a started graph.
  const int32_t thread = recvStat_.Start(startedNow);
  if (startedNow) result = thread;
  if (observer_ != nullptr && !observer_->IsRunning()) observer_->Start();
  return result;
}

int32_t CQTTopo::Stop() {
  // The observer stops first, whatever state the graph is in.
  if (observer_ != nullptr) observer_->Stop();
  int32_t result = KAVO_OK;
  if (started_.load() != 0) {
    // On a started graph the collector stops before the nodes it reads from; otherwise the graph
    // goes first. The returned result is the graph's in both cases.
    recvStat_.Stop(true);
    result = CTopo::Stop();
  } else {
    result = CTopo::Stop();
    recvStat_.Stop(false);
  }
  started_.store(0);
  return result;
}

// ---- The receive entry ----

int32_t CQTTopo::ReceiveInput(const uint8_t* buf, int32_t nLen, bool endOfStream, bool twoIds, uint32_t first,
                              uint32_t second) {
  if (netSrc_ == nullptr) return KAVO_NULL_POINTER;
  // An end of stream carries no data, so its buffer is not examined. For a packet, null and
  // negative length give different errors, while length 0 with a valid pointer is accepted and
  // queued as an empty packet.
  if (!endOfStream && (buf == nullptr || nLen < 0)) return buf == nullptr ? KAVO_NULL_POINTER : KAVO_INVALID_ARG;
  // Held until return, so the running test, the buffer request and the enqueue see one consistent
  // state of the source.
  CSysAutoLock hold(netSrc_->Lock());
  // A packet that arrives before the start or after the stop is dropped quietly; the caller still
  // gets KAVO_OK.
  if (!netSrc_->IsRunning()) return KAVO_OK;
  CDatBuf* buffer = nullptr;
  if (netSrc_->Notify() == nullptr || netSrc_->Notify()->GetOutputBuffer(0, &buffer) != KAVO_OK ||
      buffer == nullptr) {
    if (twoIds) netSrc_->SetStatusBits(CNetSrc::kStatusNoBuffer);
    return KAVO_GENERIC_ERROR;
  }
  uint8_t* payload = buffer->Payload();
  // Room left behind the payload offset: a block of 1500 bytes with offset 100 takes 1400, so a
  // packet of 1401 is refused below.
  const int32_t capacity = buffer->Block() != nullptr ? buffer->Block()->Size() - buffer->offset : 0;
  if (endOfStream) {
    QTHeaderTemplate header;
    header.flags = twoIds ? qtd::kEosWithoutSender : qtd::kEosWithSender;
    header.senderId = twoIds ? 0 : first;
    int32_t length = 0;
    if (payload == nullptr || CQTPacket::BuildControlPacket(&header, payload, capacity, &length) != 0) {
      buffer->Release();
      return KAVO_GENERIC_ERROR;
    }
    buffer->length = length;
  } else {
    // A packet longer than a buffer would reach the graph cut short: it is
    // dropped and counted instead.
    if (payload == nullptr || nLen > capacity) {
      netSrc_->SetStatusBits(CNetSrc::kStatusOversized);
      netSrc_->CountOversized();
      buffer->Release();
      return KAVO_GENERIC_ERROR;
    }
    if (nLen > 0) std::memcpy(payload, buf, static_cast<size_t>(nLen));
    buffer->length = nLen;
  }
  const int64_t nowMs = plat::Clock::current().unixMillis();
  // Milliseconds scaled to units of 100 nanoseconds: 5 ms becomes 50000. The plain millisecond
  // value is kept beside it.
  buffer->arrivalTime = nowMs * 10000;
  buffer->arrivalMs = nowMs;
  // Numbered only once the payload is in place, so rejected packets leave no gap. The first buffer
  // gets 1.
  buffer->sequence = qtd::ReceiveSequence().fetch_add(1) + 1;
  if (twoIds) {
    buffer->flags = qtd::kTwoIdFlags;
    buffer->sourceIdLow = first;
    buffer->sourceIdHigh = second;
    // Only real packets with two ids refresh the last receive time; an end of stream does not
    // count as traffic.
    if (!endOfStream) netSrc_->SetLastReceiveTime(buffer->arrivalTime);
  } else {
    buffer->flags = qtd::kOneIdFlags;
  }
  netSrc_->Enqueue(buffer);
  // Gives up this method's own reference. The error returns taken after a buffer was obtained
  // release it as well, so no path leaks it.
  buffer->Release();
  return KAVO_OK;
}

int32_t CQTTopo::ReceiveNetPacket(const uint8_t* buf, int32_t nLen) {
  return ReceiveInput(buf, nLen, false, false, 0, 0);
}

int32_t CQTTopo::ReceiveNetPacket(const uint8_t* buf, int32_t nLen, uint32_t nUIDLo, uint32_t nUIDHi) {
  return ReceiveInput(buf, nLen, false, true, nUIDLo, nUIDHi);
}

int32_t CQTTopo::ReceiveEOS(uint32_t nUID) { return ReceiveInput(nullptr, 0, true, false, nUID, 0); }

int32_t CQTTopo::ReceiveEOS(uint32_t nUIDLo, uint32_t nUIDHi) {
  return ReceiveInput(nullptr, 0, true, true, nUIDLo, nUIDHi);
}

// ---- Network and user ----

int32_t CQTTopo::SetNetworkSink(CNetworkSink* sink) {
  if (netSink_ == nullptr) return KAVO_NULL_POINTER;
  return netSink_->SetNetworkSink(sink);
}

int32_t CQTTopo::SetUserID(uint32_t uUIDLo, uint32_t uUIDHi) {
  if (netSink_ == nullptr) return KAVO_NULL_POINTER;
  // The ids become signed fields but keep their bits. The same owner goes to the redundancy
  // encoder, the framer and the network sink, and only the sink's result is returned. The encoder
  // and framer are null after a build that stopped at a device, hence their checks.
  const tagStreamOwner owner{static_cast<int32_t>(uUIDLo), static_cast<int32_t>(uUIDHi), 0};
  if (fecEnc_ != nullptr) fecEnc_->SetOutputOwner(0, &owner);
  if (qtEnc_ != nullptr) qtEnc_->SetInputOwner(0, &owner);
  return netSink_->SetInputOwner(0, &owner);
}

int32_t CQTTopo::SetNetSinkParams(int32_t, int32_t mode, int32_t first, int32_t second) {
  if (netSink_ == nullptr) return KAVO_NULL_POINTER;
  return netSink_->SetFecMode(mode, first, second);
}

int32_t CQTTopo::EnableSpeakerByUid(bool enable, uint32_t uidLow, uint32_t uidHigh) {
  if (streams_.empty()) return KAVO_NULL_POINTER;
  // Every chain is told, so the setting holds whichever chain carries this user's packets.
  for (StreamChain& chain : streams_) {
    if (chain.qtDec != nullptr) chain.qtDec->UpdateMuteList(enable ? 1 : 0, uidLow, uidHigh);
  }
  return KAVO_OK;
}

// ---- Devices ----

bool CQTTopo::IsCaptureRunning() { return capture_ != nullptr && capture_->IsRunning(); }

bool CQTTopo::IsRenderRunning() { return render_ != nullptr && render_->IsRunning(); }

int32_t CQTTopo::SetCaptureOption(int32_t option) {
  if (capture_ == nullptr) return KAVO_NULL_POINTER;
  capture_->SetCaptureOption(option);
  return KAVO_OK;
}

int32_t CQTTopo::SetCaptureGain(uint32_t level) {
  if (capture_ == nullptr) return KAVO_NULL_POINTER;
  // Maps the 16-bit scale to a factor: 0 gives 0.0, 13107 gives 0.2 and 65535 gives 1.0. There is
  // no clamp here, so a larger level gives a factor above 1.
  capture_->SetGainFactor(static_cast<float>(level) / 65535.0f);
  return KAVO_OK;
}

// Both devices answer through their device face.
int32_t CQTTopo::GetOutDevCnt(int32_t* count) { return qtd::DeviceCount(render_, count); }
int32_t CQTTopo::GetOutDevName(int32_t index, char* name, int32_t nameSize, char* id, int32_t idSize) {
  return render_ != nullptr ? render_->GetDevName(index, name, nameSize, id, idSize) : KAVO_NULL_POINTER;
}
int32_t CQTTopo::SelOutDev(int32_t index) { return render_ != nullptr ? render_->SelDev(index) : KAVO_NULL_POINTER; }
int32_t CQTTopo::GetSelOutDev(int32_t* index) { return qtd::SelectedDevice(render_, index); }
int32_t CQTTopo::GetOutDevVol(int32_t* volume) { return qtd::DeviceVolume(render_, volume); }
int32_t CQTTopo::SetOutDevVol(int32_t volume) { return qtd::SetDeviceVolume(render_, volume); }

int32_t CQTTopo::GetOutDevLvl(int32_t* level) {
  if (render_ == nullptr) return KAVO_NULL_POINTER;
  if (level == nullptr) return KAVO_INVALID_ARG;
  *level = static_cast<int32_t>(render_->GetMeterLevel());
  return KAVO_OK;
}

int32_t CQTTopo::GetRndMuteState(bool*) { return render_ != nullptr ? KAVO_OK : KAVO_NULL_POINTER; }
int32_t CQTTopo::GetCurrentRndDeviceInfo(char*, int32_t, char*, int32_t) {
  return render_ != nullptr ? KAVO_OK : KAVO_NULL_POINTER;
}

int32_t CQTTopo::GetCapDevCnt(int32_t* count) { return qtd::DeviceCount(capture_, count); }
int32_t CQTTopo::GetCapDevName(int32_t index, char* name, int32_t nameSize, char* id, int32_t idSize) {
  return capture_ != nullptr ? capture_->GetDevName(index, name, nameSize, id, idSize) : KAVO_NULL_POINTER;
}
int32_t CQTTopo::SelCapDev(int32_t index) { return capture_ != nullptr ? capture_->SelDev(index) : KAVO_NULL_POINTER; }
int32_t CQTTopo::GetSelCapDev(int32_t* index) { return qtd::SelectedDevice(capture_, index); }
int32_t CQTTopo::GetCapDevVol(int32_t* volume) { return qtd::DeviceVolume(capture_, volume); }
int32_t CQTTopo::SetCapDevVol(int32_t volume) { return qtd::SetDeviceVolume(capture_, volume); }

int32_t CQTTopo::GetCapMicBoost(bool* enabled) {
  if (capture_ == nullptr) return KAVO_NULL_POINTER;
  // Unlike GetCapDevLvl, this accepts a null output pointer and simply writes nothing.
  if (enabled != nullptr) *enabled = false;
  return KAVO_OK;
}

int32_t CQTTopo::SetCapMicBoost(bool) { return capture_ != nullptr ? KAVO_OK : KAVO_NULL_POINTER; }

int32_t CQTTopo::GetCapDevLvl(int32_t* level) {
  if (capture_ == nullptr) return KAVO_NULL_POINTER;
  if (level == nullptr) return KAVO_INVALID_ARG;
  *level = static_cast<int32_t>(capture_->GetMeterLevel());
  return KAVO_OK;
}

int32_t CQTTopo::GetCapMuteState(bool*) { return capture_ != nullptr ? KAVO_OK : KAVO_NULL_POINTER; }
int32_t CQTTopo::GetCurrentCapDeviceInfo(char*, int32_t, char*, int32_t) {
  return capture_ != nullptr ? KAVO_OK : KAVO_NULL_POINTER;
}

// ---- Statistics ----

int32_t CQTTopo::GetSpeechBreakList(SpeechBreakRecord* out, int32_t* inoutCount) {
  return recvStat_.GetSpeechBreakList(out, inoutCount);
}

int32_t CQTTopo::GetFECStatCount(int32_t* out) { return recvStat_.GetFECStatCount(out); }

int32_t CQTTopo::GetFECStats(int32_t* out, int32_t* inoutCount, int32_t* lossPercent) {
  return recvStat_.GetFECStats(out, inoutCount, lossPercent);
}

int32_t CQTTopo::GetFECStatOfUser(uint32_t idLow, uint32_t idHigh, int32_t* out, int32_t* inoutCount) {
  return recvStat_.GetFECStatOfUser(idLow, idHigh, out, inoutCount);
}

int32_t CQTTopo::GetStreamStatCount(int32_t* out) { return recvStat_.GetStreamStatCount(out); }

int32_t CQTTopo::GetStreamStats(int32_t* out, int32_t* inoutCount) {
  return recvStat_.GetStreamStats(out, inoutCount);
}

int32_t CQTTopo::EnableStreamStat(bool on) {
  streamStatEnabled_ = on ? 1 : 0;
  return recvStat_.EnableStreamStat(streamStatEnabled_);
}

bool CQTTopo::IsStreamStatEnabled() const { return recvStat_.IsStreamStatEnabled() != 0; }

int32_t CQTTopo::FillEngineStat(uint8_t* out) { return recvStat_.FillEngineStat(out); }

int32_t CQTTopo::GetJitterStatCount(int32_t* out) { return recvStat_.GetJitterStatCount(out); }

int32_t CQTTopo::GetJitterStats(JitterStatRecord* out, int32_t* inoutCount) {
  return recvStat_.GetJitterStats(out, inoutCount);
}

int32_t CQTTopo::SetJitterMinDelay(int32_t ms) {
  for (StreamChain& chain : streams_) {
    // Zero selects the default delay. The value goes straight to the existing jitter buffers and
    // is not stored in the graph, so buffers made by a later CreateNodes do not receive it.
    if (chain.jitter != nullptr) chain.jitter->SetMinDelay(ms != 0 ? ms : CJitter::kDefaultMinDelayMs);
  }
  return KAVO_OK;
}

int32_t CQTTopo::SetJitterMaxDelayRange(int32_t lowerMs, int32_t upperMs, int32_t percent) {
  // The three values count as one set: a single zero replaces them all, so (100, 0, 50) also
  // discards the 100 and the 50.
  if (lowerMs == 0 || upperMs == 0 || percent == 0) {
    lowerMs = CJitter::kDefaultLowerMs;
    upperMs = CJitter::kDefaultUpperMs;
    percent = CJitter::kDefaultPercent;
  }
  for (StreamChain& chain : streams_) {
    if (chain.jitter != nullptr) chain.jitter->SetDelayLimits(lowerMs, upperMs, percent);
  }
  return KAVO_OK;
}

int32_t CQTTopo::GetNetStatRecord(KavoNetStatRecord* out) {
  if (out == nullptr) return KAVO_NULL_POINTER;
  std::memset(out, 0, sizeof(*out));
  return KAVO_OK;
}
