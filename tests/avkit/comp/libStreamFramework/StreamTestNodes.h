// Stream nodes for the framework's tests: a configurable probe node with
// any number of pins that records what the graph asks of it, and a source,
// a transform and a sink that carry numbered PCM frames without
// allocating once running.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

namespace stream_test {

// Makes a 16-bit type with 20 ms frames. The caller receives one reference and must release it,
// usually by handing it to a TypeRef.
inline CParStrmType* MakePCM(int32_t rate, int32_t channels) {
  CParStrmType* t = nullptr;
  CPCMStrmType::Create(&t, rate, channels, 16, kKavoFrameDuration20ms);
  return t;
}

// Holds one reference to a type for a test's scope.
class TypeRef {
 public:
  // Takes over the caller's reference without adding one, so the type must not be released
  // elsewhere on the caller's behalf.
  explicit TypeRef(CParStrmType* t) : t_(t) {}
  ~TypeRef() {
    if (t_ != nullptr) t_->Release();
  }
  // A copy would release the same reference twice.
  TypeRef(const TypeRef&) = delete;
  TypeRef& operator=(const TypeRef&) = delete;
  // Lends the pointer. Code that keeps it beyond the TypeRef's life must add its own reference, as
  // the nodes below do.
  CParStrmType* get() const { return t_; }

 private:
  CParStrmType* t_;
};

// A frame end that works in one transport mode only: it offers that mode
// and accepts it (or 0, when unlinked).
inline int32_t OfferOnlyMode(bool pull, int32_t index, int32_t* mode) {
  // One mode is offered, so the enumeration ends at index 1.
  if (index != 0) return KAVO_NO_MORE_ITEM;
  *mode = pull ? KAVO_MODE_PULL : KAVO_MODE_PUSH;
  return KAVO_OK;
}

inline int32_t AcceptOnlyMode(bool pull, int32_t mode) {
  // With pull set, KAVO_MODE_NONE and KAVO_MODE_PULL are accepted and KAVO_MODE_PUSH is refused.
  return mode == KAVO_MODE_NONE || mode == (pull ? KAVO_MODE_PULL : KAVO_MODE_PUSH)
             ? KAVO_OK
             : KAVO_GENERIC_ERROR;
}

// Records each step call in a shared journal ("name:Step").
class ProbeNode : public CParserBase {
 public:
  // The journal is borrowed and may be shared by several nodes, which shows the order of steps
  // across a graph. It must outlive every node that writes to it; null turns the log off.
  ProbeNode(const char* name, int32_t ins, int32_t outs, uint32_t flags,
            std::vector<std::string>* journal = nullptr)
      : CParserBase(name), ins_(ins), outs_(outs), flags_(flags), journal_(journal) {}
  ~ProbeNode() override {
    // Gives back the references the node holds for its offered types, so a test that fills these
    // lists must not release the types itself.
    for (auto* t : outOffers) t->Release();
    for (auto* t : inOffers) t->Release();
  }

  int32_t GetInputPinCount(int32_t* n) override {
    *n = ins_;
    return KAVO_OK;
  }
  int32_t GetOutputPinCount(int32_t* n) override {
    *n = outs_;
    return KAVO_OK;
  }
  int32_t GetInputType(int32_t, int32_t index, CParStrmType** out) override {
    return Offer(inOffers, index, out);
  }
  int32_t SetInputType(int32_t, const CParStrmType* t) override {
    // A refused rate returns before anything is stored, so inTypeSet still shows the last accepted
    // rate. A null type is accepted and recorded as 0.
    if (t != nullptr && t->AudioInfo()->sampleRate == refuseInRate) return KAVO_GENERIC_ERROR;
    inTypeSet = t != nullptr ? t->AudioInfo()->sampleRate : 0;
    return KAVO_OK;
  }
  int32_t GetOutputType(int32_t, int32_t index, CParStrmType** out) override {
    return Offer(outOffers, index, out);
  }
  int32_t SetOutputType(int32_t, const CParStrmType* t) override {
    // Works like the input side but has its own refused rate, so a test can make just one end of a
    // link reject a type.
    if (t != nullptr && t->AudioInfo()->sampleRate == refuseOutRate) return KAVO_GENERIC_ERROR;
    outTypeSet = t != nullptr ? t->AudioInfo()->sampleRate : 0;
    return KAVO_OK;
  }
  int32_t GetInputMode(int32_t pin, int32_t index, int32_t* mode) override {
    // With onlyInputMode left at 0 the base class decides; any other value becomes the single
    // offer.
    if (onlyInputMode == 0) return CParserBase::GetInputMode(pin, index, mode);
    if (index != 0) return KAVO_NO_MORE_ITEM;
    *mode = onlyInputMode;
    return KAVO_OK;
  }
  int32_t SetInputMode(int32_t pin, int32_t mode) override {
    // Recorded before the decision, so a refused mode is visible too.
    lastInputMode = mode;
    if (onlyInputMode == 0) return CParserBase::SetInputMode(pin, mode);
    return mode == onlyInputMode ? KAVO_OK : KAVO_GENERIC_ERROR;
  }
  int32_t SetOutputMode(int32_t pin, int32_t mode) override {
    lastOutputMode = mode;
    return CParserBase::SetOutputMode(pin, mode);
  }
  int32_t ProcessInput(int32_t, CDatBuf*) override { return KAVO_OK; }
  // The probe never yields a frame. It is meant for following calls and negotiation, not for
  // carrying data.
  int32_t ProcessOutput(int32_t, CDatBuf*) override { return KAVO_NEED_INPUT; }
  int32_t GetInputAllocInfo(int32_t, tagPinAllocInfo* info) override {
    *info = tagPinAllocInfo{inCount, inSize, 0};
    return KAVO_OK;
  }
  int32_t GetOutputAllocInfo(int32_t, tagPinAllocInfo* info) override {
    *info = tagPinAllocInfo{outCount, outSize, 0};
    return KAVO_OK;
  }
  // Each pair of steps moves one counter up and down, so a balanced life cycle ends at 0 and a
  // missing or doubled step leaves a remainder.
  int32_t Prepare() override { return Step("Prepare", prepared, +1); }
  int32_t Unprepare() override { return Step("Unprepare", prepared, -1); }
  int32_t Init() override { return Step("Init", inited, +1); }
  int32_t Uninit() override { return Step("Uninit", inited, -1); }
  int32_t Start() override { return Step("Start", started, +1); }
  int32_t Stop() override { return Step("Stop", started, -1); }
  uint32_t GetFlags() override { return flags_; }
  int32_t UpstreamEvent(int32_t pin, int32_t code, intptr_t a, intptr_t b) override {
    events.push_back({pin, code, a, b});
    // Any answer of 0 or more ends the event's path here. The default of -1 lets the base class
    // send it on through the graph.
    if (eventAnswer >= 0) return eventAnswer;
    return CParserBase::UpstreamEvent(pin, code, a, b);
  }
  int32_t DownstreamEvent(int32_t pin, int32_t code, intptr_t a, intptr_t b) override {
    events.push_back({pin, code, a, b});
    if (eventAnswer >= 0) return eventAnswer;
    return CParserBase::DownstreamEvent(pin, code, a, b);
  }

  struct Event {
    int32_t pin, code;
    intptr_t a, b;
  };

  // Types offered (the node holds one reference each).
  std::vector<CParStrmType*> outOffers;
  std::vector<CParStrmType*> inOffers;
  // No real sample rate equals -1, so nothing is refused until a test sets a rate here.
  int32_t refuseInRate = -1;
  int32_t refuseOutRate = -1;
  int32_t inTypeSet = 0;
  int32_t outTypeSet = 0;
  int32_t onlyInputMode = 0;
  int32_t lastInputMode = -1;
  int32_t lastOutputMode = -1;
  int32_t inCount = 1, inSize = 100, outCount = 1, outSize = 100;
  // The step that fails with failResult ("Init", ...), once.
  std::string failStep;
  int32_t failResult = KAVO_GENERIC_ERROR;
  int prepared = 0, inited = 0, started = 0;
  int32_t eventAnswer = -1;
  std::vector<Event> events;

 private:
  static int32_t Offer(const std::vector<CParStrmType*>& list, int32_t index,
                       CParStrmType** out) {
    if (index < 0 || index >= static_cast<int32_t>(list.size())) return KAVO_NO_MORE_ITEM;
    // Adds a reference for the caller before handing the type out; the list keeps its own.
    list[index]->AddRef();
    *out = list[index];
    return KAVO_OK;
  }
  int32_t Step(const char* step, int& state, int delta) {
    // Logged before the outcome is known, so failed steps appear in the journal as well.
    if (journal_ != nullptr) journal_->push_back(std::string(GetName()) + ":" + step);
    if (failStep == step) {
      // Clearing the name makes the failure happen once. With failStep "Init", the first Init
      // returns failResult and leaves inited at 0; the next one succeeds and raises it to 1.
      failStep.clear();
      return failResult;
    }
    state += delta;
    return KAVO_OK;
  }

  int32_t ins_, outs_;
  uint32_t flags_;
  std::vector<std::string>* journal_;
};

// One numbered frame of 16-bit samples, all equal to the frame number.
struct FrameRecord {
  // Read back from the first sample by the sink, or -1 when the buffer had no payload.
  int32_t number;
  int64_t timestamp;
  uint32_t flags;
  uint32_t sourceLow;
  bool payloadIntact;
  bool typeMatches;
};

// The payload must have room for `bytes` bytes. Samples are 16 bits wide, so numbers above 32767
// no longer read back as the same value.
inline void FillFrame(CDatBuf* buf, int32_t number, int32_t bytes) {
  auto* samples = reinterpret_cast<int16_t*>(buf->Payload());
  for (int32_t i = 0; i < bytes / 2; ++i) samples[i] = static_cast<int16_t>(number);
  buf->length = bytes;
}

inline bool FrameIntact(const CDatBuf* buf, int32_t number, int32_t bytes) {
  // The length must match exactly: a frame cut short fails even if all its remaining samples are
  // right.
  if (buf->length != bytes || buf->Payload() == nullptr) return false;
  const auto* samples = reinterpret_cast<const int16_t*>(buf->Payload());
  for (int32_t i = 0; i < bytes / 2; ++i) {
    if (samples[i] != static_cast<int16_t>(number)) return false;
  }
  return true;
}

// Stamps frame n: timestamp n x 20 ms, the new-format flag on the first,
// source id n + 1000.
inline void StampFrame(CDatBuf* buf, int32_t n, CParStrmType* type, int32_t bytes) {
  FillFrame(buf, n, bytes);
  // Widened to 64 bits before multiplying, so long runs do not overflow. Frame 3 gets three frame
  // durations, source id 1003 and no new-format flag.
  buf->timestamp = static_cast<int64_t>(n) * kKavoFrameDuration20ms;
  // Assigned rather than combined with OR, so flags left in a reused buffer do not carry over.
  buf->flags = KAVO_BUF_SOURCE_ID_VALID | (n == 0 ? KAVO_BUF_NEW_FORMAT : 0u);
  buf->sourceIdLow = static_cast<uint32_t>(n + 1000);
  buf->SetMediaType(type);
}

// Source of frames: in push mode a test thread calls Produce; in pull mode
// ProcessOutput answers 4 until Feed made frames available.
class FrameSource : public CPushSrcParserBase {
 public:
  FrameSource(CParStrmType* type, bool pull) : CPushSrcParserBase("src"), type_(type), pull_(pull) {
    type_->AddRef();
    // The cast needs an object that really is a CPCMStrmType, such as one from MakePCM. A clone of
    // a PCM type is a plain CParStrmType and must not be passed here.
    bytes_ = static_cast<CPCMStrmType*>(type_)->FrameSize();
  }
  ~FrameSource() override { type_->Release(); }

  int32_t GetOutputType(int32_t pin, int32_t index, CParStrmType** out) override {
    if (pin != 0 || index != 0) return KAVO_NO_MORE_ITEM;
    type_->AddRef();
    *out = type_;
    return KAVO_OK;
  }
  int32_t SetOutputType(int32_t, const CParStrmType* t) override {
    // Null is accepted because it clears the type; otherwise the type must equal the source's own.
    return t == nullptr || t->Compare(type_) == 0 ? KAVO_OK : KAVO_GENERIC_ERROR;
  }
  int32_t GetOutputMode(int32_t, int32_t index, int32_t* mode) override {
    return OfferOnlyMode(pull_, index, mode);
  }
  int32_t SetOutputMode(int32_t, int32_t mode) override { return AcceptOnlyMode(pull_, mode); }
  // The source keeps no owner: reads fail, and values set are dropped.
  int32_t GetOutputOwner(int32_t, tagStreamOwner*) override { return KAVO_GENERIC_ERROR; }
  int32_t SetOutputOwner(int32_t, const tagStreamOwner*) override { return KAVO_OK; }
  int32_t GetOutputAllocInfo(int32_t, tagPinAllocInfo* info) override {
    *info = tagPinAllocInfo{1, bytes_, 0};
    return KAVO_OK;
  }
  int32_t ProcessOutput(int32_t, CDatBuf* buf) override {
    // fed_ is the total ever allowed and next_ the number of the next frame. After Feed(2), frames
    // 0 and 1 go out and the third request answers KAVO_NEED_INPUT.
    if (fed_.load() <= next_) return KAVO_NEED_INPUT;
    StampFrame(buf, next_++, type_, bytes_);
    return KAVO_OK;
  }

  // Push mode: one frame through the graph on the caller's thread.
  int32_t Produce() {
    CDatBuf* buf = nullptr;
    int32_t r = Notify()->GetOutputBuffer(0, &buf);
    // No buffer was obtained on this path, so there is nothing to release.
    if (r != KAVO_OK) return r;
    // The number is used up even if Deliver then fails, so a lost frame shows as a gap at the
    // sink.
    StampFrame(buf, next_++, type_, bytes_);
    r = Notify()->Deliver(0, buf);
    // The reference from GetOutputBuffer is given back whether or not delivery succeeded.
    buf->Release();
    return r;
  }
  // Pull mode: `n` more frames may be produced.
  void Feed(int32_t n) { fed_.fetch_add(n); }
  int32_t FrameBytes() const { return bytes_; }

 private:
  CParStrmType* type_;
  bool pull_;
  int32_t bytes_;
  // A plain integer, so only one thread at a time may produce frames. fed_ is atomic because Feed
  // may run on a different thread.
  int32_t next_ = 0;
  std::atomic<int32_t> fed_{0};
};

// Hands frames on in pairs: it copies each input into its own ring, answers
// 4 until two are held, then gives the first with 2 and the second with 0.
// Copying on input keeps it right in pull mode, where the graph lends the
// requested buffer's block to the inner pull.
class PairingTransform : public CXFormParserBase {
 public:
  explicit PairingTransform(CParStrmType* type) : CXFormParserBase("pair"), type_(type) {
    type_->AddRef();
  }
  ~PairingTransform() override {
    // Frames still waiting in the ring hold references to their types, which must be dropped along
    // with the node's own.
    for (auto& s : ring_) {
      if (s.type != nullptr) s.type->Release();
    }
    type_->Release();
  }

  int32_t EnumInputType(int32_t index, CParStrmType** out) override { return Enum(index, out); }
  int32_t CheckInputType(const CParStrmType* t) override { return Check(t); }
  int32_t EnumOutputType(int32_t index, CParStrmType** out) override { return Enum(index, out); }
  int32_t CheckOutputType(const CParStrmType* t) override { return Check(t); }
  int32_t Init() override { return KAVO_OK; }
  int32_t Uninit() override { return KAVO_OK; }

  int32_t ProcessInput(int32_t, CDatBuf* buf) override {
    CSysAutoLock hold(lock_);
    // Refuses a full ring or a frame larger than a slot before anything is changed, so the frames
    // already held stay valid.
    if (held_ == kRing || buf->length > kMaxBytes) return KAVO_GENERIC_ERROR;
    // The free slot lies held_ places after the oldest one, wrapping round: with first_ 3 and
    // held_ 2 it is (3 + 2) % 4 = 1.
    Slot& s = ring_[(first_ + held_) % kRing];
    std::memcpy(s.bytes, buf->Payload(), static_cast<size_t>(buf->length));
    s.length = buf->length;
    s.timestamp = buf->timestamp;
    s.flags = buf->flags;
    s.sourceLow = buf->sourceIdLow;
    // The slot needs a reference of its own, since the frame waits here after the caller has taken
    // its buffer back.
    KavoAssignRef(s.type, buf->MediaType());
    ++held_;
    return KAVO_OK;
  }
  int32_t ProcessOutput(int32_t, CDatBuf* buf) override {
    CSysAutoLock hold(lock_);
    // A single held frame normally waits for its partner. It may leave only while releasing_ is
    // set, meaning that it is the rest of a group already being handed out.
    if (held_ == 0 || (held_ == 1 && !releasing_)) return KAVO_NEED_INPUT;
    Slot& s = ring_[first_];
    std::memcpy(buf->Payload(), s.bytes, static_cast<size_t>(s.length));
    buf->length = s.length;
    buf->timestamp = s.timestamp;
    buf->flags = s.flags;
    buf->sourceIdLow = s.sourceLow;
    // The buffer must receive the type before the slot lets go of it, or the last reference could
    // vanish in between.
    buf->SetMediaType(s.type);
    KavoSafeRelease(s.type);
    first_ = (first_ + 1) % kRing;
    --held_;
    // Frames A and B held: A leaves with KAVO_MORE_ITEMS and releasing_ true, then B leaves with
    // KAVO_OK and releasing_ false. If three or four are held, the release runs on until the ring
    // is empty.
    releasing_ = held_ > 0;
    return releasing_ ? KAVO_MORE_ITEMS : KAVO_OK;
  }

 private:
  static constexpr int kRing = 4;
  // One 20 ms frame of 48000 Hz stereo 16-bit sound: 960 samples x 4 bytes. Larger frames are
  // refused on input.
  static constexpr int32_t kMaxBytes = 3840;
  struct Slot {
    uint8_t bytes[kMaxBytes];
    int32_t length = 0;
    int64_t timestamp = 0;
    uint32_t flags = 0;
    uint32_t sourceLow = 0;
    CParStrmType* type = nullptr;
  };

  int32_t Enum(int32_t index, CParStrmType** out) {
    // Both pins offer the same single type, since frames pass through without conversion.
    if (index != 0) return KAVO_NO_MORE_ITEM;
    type_->AddRef();
    *out = type_;
    return KAVO_OK;
  }
  int32_t Check(const CParStrmType* t) {
    return t == nullptr || t->Compare(type_) == 0 ? KAVO_OK : KAVO_GENERIC_ERROR;
  }

  CParStrmType* type_;
  CSysLock lock_;
  // Storage is part of the node, so taking in a frame copies bytes but allocates nothing.
  Slot ring_[kRing];
  int first_ = 0;
  int held_ = 0;
  bool releasing_ = false;
};

// Records every frame it takes (up to its capacity) without allocating.
class FrameSink : public CRndBase {
 public:
  FrameSink(CParStrmType* type, bool pull) : CRndBase("sink"), type_(type), pull_(pull) {
    type_->AddRef();
    bytes_ = static_cast<CPCMStrmType*>(type_)->FrameSize();
    // All records exist from the start, so ProcessInput only assigns to them.
    records_.resize(kCapacity);
  }
  ~FrameSink() override { type_->Release(); }

  // Offers no type of its own, so the upstream side must propose one that SetInputType accepts.
  int32_t GetInputType(int32_t, int32_t, CParStrmType**) override { return KAVO_NO_MORE_ITEM; }
  int32_t SetInputType(int32_t, const CParStrmType* t) override {
    return t == nullptr || t->Compare(type_) == 0 ? KAVO_OK : KAVO_GENERIC_ERROR;
  }
  int32_t GetInputMode(int32_t, int32_t index, int32_t* mode) override {
    return OfferOnlyMode(pull_, index, mode);
  }
  int32_t SetInputMode(int32_t, int32_t mode) override { return AcceptOnlyMode(pull_, mode); }
  int32_t GetInputOwner(int32_t, tagStreamOwner*) override { return KAVO_GENERIC_ERROR; }
  int32_t SetInputOwner(int32_t, const tagStreamOwner*) override { return KAVO_OK; }
  int32_t GetInputAllocInfo(int32_t, tagPinAllocInfo* info) override {
    *info = tagPinAllocInfo{1, bytes_, 0};
    return KAVO_OK;
  }
  int32_t Init() override { return KAVO_OK; }
  int32_t Uninit() override { return KAVO_OK; }
  uint32_t GetFlags() override { return KAVO_NODE_SINK | KAVO_NODE_CLOCK; }

  int32_t ProcessInput(int32_t, CDatBuf* buf) override {
    // Loaded here and stored at the end rather than incremented in one step, which is correct only
    // while a single thread feeds the sink.
    const int32_t n = count_.load();
    if (n >= kCapacity) return KAVO_GENERIC_ERROR;
    const auto* samples = reinterpret_cast<const int16_t*>(buf->Payload());
    // The frame is judged against its own first sample, so payloadIntact shows that it is uniform
    // and of full length. Whether the number is the expected one is for the test to compare.
    const int32_t number = samples != nullptr ? samples[0] : -1;
    records_[static_cast<size_t>(n)] =
        FrameRecord{number, buf->timestamp, buf->flags, buf->sourceIdLow,
                    FrameIntact(buf, number, bytes_),
                    buf->MediaType() != nullptr && buf->MediaType()->Compare(type_) == 0};
    // Raised only after the record is complete, so another thread that sees Count() as n can read
    // records 0 to n - 1.
    count_.store(n + 1);
    return KAVO_TAKEN_NO_OUTPUT;
  }

  // Pull mode: one frame into the sink through the graph; 4 when the source
  // had nothing yet.
  int32_t PullOne() {
    CDatBuf* buf = nullptr;
    int32_t r = Notify()->GetInputBuffer(0, &buf);
    if (r != KAVO_OK) return r;
    // KAVO_PULL_FEED_NODE asks the graph to pass the pulled frame to this node's ProcessInput, so
    // a successful pull also adds a record.
    r = Notify()->PullInput(0, buf, KAVO_PULL_FEED_NODE);
    buf->Release();
    return r;
  }

  int32_t Count() const { return count_.load(); }
  // The index must be below Count(). Later entries exist up to kCapacity but have not been filled.
  const FrameRecord& Record(int32_t i) const { return records_[static_cast<size_t>(i)]; }

  // At 20 ms a frame this covers 10.24 seconds; the frame after that is refused with an error.
  static constexpr int32_t kCapacity = 512;

 private:
  CParStrmType* type_;
  bool pull_;
  int32_t bytes_;
  std::vector<FrameRecord> records_;
  std::atomic<int32_t> count_{0};
};

}  // namespace stream_test
