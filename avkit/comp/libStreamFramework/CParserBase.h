// Stream nodes: the interface every processing step of the audio graph
// implements (numbered input and output pins, a media type and a transport
// mode per pin, ProcessInput / ProcessOutput to move buffers), the common
// base with its default bodies, the one-in one-out transform base, the
// source and sink bases, and the interfaces through which a node reaches
// its graph vertex (CParserNotify), registry listeners and the engine.
// A node is owned by whoever built the graph; the graph only hosts it.
#pragma once

#include <cstdint>

class CDatBuf;
class CParStrmType;
class CParserRegistry;

// Pin transport modes.
inline constexpr int32_t KAVO_MODE_NONE = 0;
inline constexpr int32_t KAVO_MODE_PUSH = 1;
inline constexpr int32_t KAVO_MODE_PULL = 2;

// GetFlags bits.
inline constexpr uint32_t KAVO_NODE_SOURCE = 1;   // driven by its own thread
inline constexpr uint32_t KAVO_NODE_SINK = 2;
inline constexpr uint32_t KAVO_NODE_CLOCK = 4;
inline constexpr uint32_t KAVO_NODE_NO_PUSH = 8;  // hands its outputs on itself

// PullInput flags: hand the pulled buffer to the puller's own node.
inline constexpr uint32_t KAVO_PULL_FEED_NODE = 1;

// Owner of the stream on a pin; -1 in all three words means unset.
struct tagStreamOwner {
  int32_t uidLow;
  int32_t uidHigh;
  int32_t reserved;
};

struct tagPinAllocInfo {
  int32_t count;
  int32_t size;
  int32_t reserved;
};

inline constexpr int32_t kParserNameSize = 260;

// The message of SetProperty.
struct tagParserProperty {
  int32_t size;  // always sizeof(tagParserProperty)
  char targetName[kParserNameSize];
  int32_t targetId;  // -1 matches by name alone
  char propertyName[kParserNameSize];
  int32_t reserved;
  int32_t value;  // booleans in its first byte
};
static_assert(sizeof(tagParserProperty) == 536);

class CPropertyHandler {
 public:
  virtual int32_t SetProperty(const tagParserProperty* property) = 0;

 protected:
  ~CPropertyHandler() = default;
};

// The graph's side of a node: implemented by the vertex hosting it.
class CParserNotify {
 public:
  // Hands a produced buffer to the node downstream of the output pin.
  virtual int32_t Deliver(int32_t pin, CDatBuf* buffer) = 0;
  // An empty descriptor with a payload block from the pin's pools.
  virtual int32_t GetOutputBuffer(int32_t pin, CDatBuf** out) = 0;
  virtual int32_t GetInputBuffer(int32_t pin, CDatBuf** out) = 0;
  // Fills the buffer from upstream of an input pin in pull mode.
  virtual int32_t PullInput(int32_t pin, CDatBuf* buffer, uint32_t flags) = 0;
  virtual int32_t SendUpstreamEvent(int32_t pin, int32_t code, intptr_t a, intptr_t b) = 0;
  virtual int32_t SendDownstreamEvent(int32_t pin, int32_t code, intptr_t a, intptr_t b) = 0;
  // What the downstream node accepts on the pin's link (index-th type).
  virtual int32_t GetDownstreamInputType(int32_t pin, int32_t index, CParStrmType** out) = 0;

 protected:
  ~CParserNotify() = default;
};

// Listener of registry events.
class CParserEventNotify {
 public:
  virtual void OnEvent(int32_t code, int32_t value1, int32_t value2) = 0;

 protected:
  ~CParserEventNotify() = default;
};

// The engine's side for node events (voice activity, channels, device
// readiness); the engine answers its result code.
class CEngineEventSink {
 public:
  virtual int32_t OnEngineEvent(int32_t code, int32_t value, int32_t extra) = 0;

 protected:
  ~CEngineEventSink() = default;
};

class CParser : public CPropertyHandler {
 public:
  virtual int32_t GetInputPinCount(int32_t* count) = 0;
  virtual int32_t GetOutputPinCount(int32_t* count) = 0;
  // A new reference for the caller in *out.
  virtual int32_t GetInputType(int32_t pin, int32_t index, CParStrmType** out) = 0;
  // Null clears the pin's type.
  virtual int32_t SetInputType(int32_t pin, const CParStrmType* type) = 0;
  virtual int32_t GetOutputType(int32_t pin, int32_t index, CParStrmType** out) = 0;
  virtual int32_t SetOutputType(int32_t pin, const CParStrmType* type) = 0;
  virtual int32_t GetInputMode(int32_t pin, int32_t index, int32_t* mode) = 0;
  virtual int32_t SetInputMode(int32_t pin, int32_t mode) = 0;
  virtual int32_t GetOutputMode(int32_t pin, int32_t index, int32_t* mode) = 0;
  virtual int32_t SetOutputMode(int32_t pin, int32_t mode) = 0;
  virtual int32_t ProcessInput(int32_t pin, CDatBuf* buffer) = 0;
  virtual int32_t ProcessOutput(int32_t pin, CDatBuf* buffer) = 0;
  virtual int32_t GetInputOwner(int32_t pin, tagStreamOwner* owner) = 0;
  virtual int32_t SetInputOwner(int32_t pin, const tagStreamOwner* owner) = 0;
  virtual int32_t GetOutputOwner(int32_t pin, tagStreamOwner* owner) = 0;
  virtual int32_t SetOutputOwner(int32_t pin, const tagStreamOwner* owner) = 0;
  virtual int32_t GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) = 0;
  virtual int32_t GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) = 0;
  virtual int32_t Init() = 0;
  virtual int32_t Uninit() = 0;
  virtual int32_t Prepare() = 0;
  virtual int32_t Unprepare() = 0;
  virtual int32_t Start() = 0;
  virtual int32_t Stop() = 0;
  virtual uint32_t GetFlags() = 0;
  virtual int32_t Register(CParserRegistry* registry) = 0;
  virtual const char* GetName() = 0;
  virtual int32_t GetId() = 0;
  virtual int32_t UpstreamEvent(int32_t pin, int32_t code, intptr_t a, intptr_t b) = 0;
  virtual int32_t DownstreamEvent(int32_t pin, int32_t code, intptr_t a, intptr_t b) = 0;
  virtual int32_t SetNotify(CParserNotify* notify) = 0;
  virtual ~CParser() = default;
};

class CParserBase : public CParser {
 public:
  explicit CParserBase(const char* name) : name_(name) {}
  // Removes the node from its registry.
  ~CParserBase() override;

  int32_t SetProperty(const tagParserProperty* property) override;
  // Push only: index 0 gives 1, others 3.
  int32_t GetInputMode(int32_t pin, int32_t index, int32_t* mode) override;
  int32_t SetInputMode(int32_t pin, int32_t mode) override;
  int32_t GetOutputMode(int32_t pin, int32_t index, int32_t* mode) override;
  int32_t SetOutputMode(int32_t pin, int32_t mode) override;
  int32_t GetInputOwner(int32_t pin, tagStreamOwner* owner) override;
  int32_t SetInputOwner(int32_t pin, const tagStreamOwner* owner) override;
  int32_t GetOutputOwner(int32_t pin, tagStreamOwner* owner) override;
  int32_t SetOutputOwner(int32_t pin, const tagStreamOwner* owner) override;
  int32_t Prepare() override;
  int32_t Unprepare() override;
  int32_t Start() override;
  int32_t Stop() override;
  uint32_t GetFlags() override;
  // Gives the node an id in the registry's table (once per registry).
  int32_t Register(CParserRegistry* registry) override;
  const char* GetName() override { return name_; }
  int32_t GetId() override { return id_; }
  // Forwards to every input (output) pin's neighbour; the OR of the hops.
  int32_t UpstreamEvent(int32_t pin, int32_t code, intptr_t a, intptr_t b) override;
  int32_t DownstreamEvent(int32_t pin, int32_t code, intptr_t a, intptr_t b) override;
  int32_t SetNotify(CParserNotify* notify) override;

  CParserRegistry* Registry() const { return registry_; }
  CParserNotify* Notify() const { return notify_; }

 protected:
  // True when `property` is a well-formed message for this node (its name,
  // and its id unless the message's id is -1) naming `propertyName`.
  bool IsPropertyFor(const tagParserProperty* property, const char* propertyName);

 private:
  friend class CParserRegistry;
  CParserRegistry* registry_ = nullptr;
  const char* name_;
  int32_t id_ = 0;
  CParserNotify* notify_ = nullptr;
};

// One input pin, one output pin, the pin types owned for the node's life.
class CXFormParserBase : public CParserBase {
 public:
  explicit CXFormParserBase(const char* name);
  ~CXFormParserBase() override;

  int32_t GetInputPinCount(int32_t* count) override;
  int32_t GetOutputPinCount(int32_t* count) override;
  int32_t GetInputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t SetInputType(int32_t pin, const CParStrmType* type) override;
  int32_t GetOutputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t SetOutputType(int32_t pin, const CParStrmType* type) override;
  int32_t GetInputMode(int32_t pin, int32_t index, int32_t* mode) override;
  int32_t SetInputMode(int32_t pin, int32_t mode) override;
  int32_t GetOutputMode(int32_t pin, int32_t index, int32_t* mode) override;
  int32_t SetOutputMode(int32_t pin, int32_t mode) override;
  int32_t GetInputOwner(int32_t pin, tagStreamOwner* owner) override;
  int32_t SetInputOwner(int32_t pin, const tagStreamOwner* owner) override;
  int32_t GetOutputOwner(int32_t pin, tagStreamOwner* owner) override;
  int32_t SetOutputOwner(int32_t pin, const tagStreamOwner* owner) override;
  int32_t GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;

  virtual int32_t EnumInputType(int32_t index, CParStrmType** out) = 0;
  virtual int32_t CheckInputType(const CParStrmType* type) = 0;
  virtual int32_t EnumOutputType(int32_t index, CParStrmType** out) = 0;
  virtual int32_t CheckOutputType(const CParStrmType* type) = 0;

  const CParStrmType* InputType() const { return inType_; }
  const CParStrmType* OutputType() const { return outType_; }
  int32_t InputMode() const { return inMode_; }
  int32_t OutputMode() const { return outMode_; }

 protected:
  CParStrmType* inType_;
  CParStrmType* outType_;
  tagStreamOwner inOwner_{-1, -1, -1};
  tagStreamOwner outOwner_{-1, -1, -1};
  int32_t inMode_ = KAVO_MODE_NONE;
  int32_t outMode_ = KAVO_MODE_NONE;
};

// Base of nodes driven by a thread of their own.
class CThreadParserBase : public CParserBase {
 public:
  using CParserBase::CParserBase;
};

// Source nodes: one output pin, no input.
class CPushSrcParserBase : public CThreadParserBase {
 public:
  using CThreadParserBase::CThreadParserBase;

  int32_t GetInputPinCount(int32_t* count) override;
  int32_t GetOutputPinCount(int32_t* count) override;
  int32_t GetInputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t SetInputType(int32_t pin, const CParStrmType* type) override;
  int32_t ProcessInput(int32_t pin, CDatBuf* buffer) override;
  int32_t ProcessOutput(int32_t pin, CDatBuf* buffer) override;
  int32_t GetInputOwner(int32_t pin, tagStreamOwner* owner) override;
  int32_t SetInputOwner(int32_t pin, const tagStreamOwner* owner) override;
  int32_t GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t Init() override;
  int32_t Uninit() override;
  // Source driven by its own thread, outputs handed on by itself.
  uint32_t GetFlags() override;
};

// Sink nodes: one input pin, no output.
class CRndBase : public CParserBase {
 public:
  using CParserBase::CParserBase;

  int32_t GetInputPinCount(int32_t* count) override;
  int32_t GetOutputPinCount(int32_t* count) override;
  int32_t GetOutputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t SetOutputType(int32_t pin, const CParStrmType* type) override;
  int32_t ProcessOutput(int32_t pin, CDatBuf* buffer) override;
  int32_t GetOutputOwner(int32_t pin, tagStreamOwner* owner) override;
  int32_t SetOutputOwner(int32_t pin, const tagStreamOwner* owner) override;
  int32_t GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
};
