/*
 * Supplies the default behaviour of stream nodes. CParserBase answers as a push-only node that
 * stores no owners, and spreads events to its neighbours through notify_. The transform base adds
 * a stored type, mode and owner for each side and passes type calls, after checking their
 * arguments, to the Enum and Check hooks of the derived class. The source and sink bases refuse
 * type, buffer and owner calls on the side they lack, and their pin count of 0 there ends events
 * travelling that way.
 */
#include "avkit/comp/libStreamFramework/CParserBase.h"

#include <cstring>

#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/CParserRegistry.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

CParserBase::~CParserBase() {
  // The registry is called here, so a registered node has to be destroyed while its registry still
  // exists.
  if (registry_ != nullptr) registry_->Remove(this);
}

int32_t CParserBase::SetProperty(const tagParserProperty*) { return KAVO_OK; }

int32_t CParserBase::GetInputMode(int32_t, int32_t index, int32_t* mode) {
  if (index != 0) return KAVO_NO_MORE_ITEM;
  if (mode == nullptr) return KAVO_NULL_POINTER;
  *mode = KAVO_MODE_PUSH;
  return KAVO_OK;
}

int32_t CParserBase::SetInputMode(int32_t, int32_t mode) {
  return mode == KAVO_MODE_PUSH ? KAVO_OK : KAVO_GENERIC_ERROR;
}

int32_t CParserBase::GetOutputMode(int32_t pin, int32_t index, int32_t* mode) {
  // The qualified call skips virtual dispatch, so a class that overrides GetInputMode alone keeps
  // push-only outputs.
  return CParserBase::GetInputMode(pin, index, mode);
}

int32_t CParserBase::SetOutputMode(int32_t pin, int32_t mode) {
  return CParserBase::SetInputMode(pin, mode);
}

// There is no storage for an owner here: setting one is accepted and dropped, asking for one
// fails.
int32_t CParserBase::GetInputOwner(int32_t, tagStreamOwner*) { return KAVO_GENERIC_ERROR; }
int32_t CParserBase::SetInputOwner(int32_t, const tagStreamOwner*) { return KAVO_OK; }
int32_t CParserBase::GetOutputOwner(int32_t, tagStreamOwner*) { return KAVO_GENERIC_ERROR; }
int32_t CParserBase::SetOutputOwner(int32_t, const tagStreamOwner*) { return KAVO_OK; }
int32_t CParserBase::Prepare() { return KAVO_OK; }
int32_t CParserBase::Unprepare() { return KAVO_OK; }
int32_t CParserBase::Start() { return KAVO_OK; }
int32_t CParserBase::Stop() { return KAVO_OK; }
uint32_t CParserBase::GetFlags() { return 0; }

int32_t CParserBase::Register(CParserRegistry* registry) {
  registry_ = registry;
  if (registry == nullptr) return KAVO_OK;
  registry->Add(this);
  return KAVO_OK;
}

// Ignores the given pin and sends through each input pin. A failing pin does not stop the loop,
// and the answers are ORed: 1 and 2 come back as 3, so the result can be tested for nonzero but
// not for a particular code. Without input pins it is 0.
int32_t CParserBase::UpstreamEvent(int32_t, int32_t code, intptr_t a, intptr_t b) {
  int32_t pins = 0;
  GetInputPinCount(&pins);
  int32_t result = 0;
  for (int32_t i = 0; i < pins; ++i) {
    result |= notify_ != nullptr ? notify_->SendUpstreamEvent(i, code, a, b) : KAVO_GENERIC_ERROR;
  }
  return result;
}

// Works as UpstreamEvent does, over the output pins.
int32_t CParserBase::DownstreamEvent(int32_t, int32_t code, intptr_t a, intptr_t b) {
  int32_t pins = 0;
  GetOutputPinCount(&pins);
  int32_t result = 0;
  for (int32_t i = 0; i < pins; ++i) {
    result |=
        notify_ != nullptr ? notify_->SendDownstreamEvent(i, code, a, b) : KAVO_GENERIC_ERROR;
  }
  return result;
}

int32_t CParserBase::SetNotify(CParserNotify* notify) {
  notify_ = notify;
  return KAVO_OK;
}

bool CParserBase::IsPropertyFor(const tagParserProperty* property, const char* propertyName) {
  if (property == nullptr || propertyName == nullptr) return false;
  // A message of another size is refused before its names are read.
  if (property->size != static_cast<int32_t>(sizeof(tagParserProperty))) return false;
  char target[kParserNameSize];
  std::memcpy(target, property->targetName, sizeof(target));
  // The array in the message may lack a terminator, which strcmp needs, so the copy gets one. At
  // most 259 characters are compared.
  target[kParserNameSize - 1] = '\0';
  if (name_ == nullptr || std::strcmp(target, name_) != 0) return false;
  // A node with id 5 takes messages for id 5 and for -1, but not for 4.
  if (property->targetId != -1 && property->targetId != id_) return false;
  char name[kParserNameSize];
  std::memcpy(name, property->propertyName, sizeof(name));
  name[kParserNameSize - 1] = '\0';
  return std::strcmp(name, propertyName) == 0;
}

// Both objects are plain CParStrmType, so a PCM pin type carries no frame figures; PinAllocInfo
// derives them on request. The destructor drops the references taken here.
CXFormParserBase::CXFormParserBase(const char* name)
    : CParserBase(name), inType_(new CParStrmType()), outType_(new CParStrmType()) {
  inType_->AddRef();
  outType_->AddRef();
}

CXFormParserBase::~CXFormParserBase() {
  KavoSafeRelease(inType_);
  KavoSafeRelease(outType_);
}

int32_t CXFormParserBase::GetInputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_INVALID_ARG;
  *count = 1;
  return KAVO_OK;
}

int32_t CXFormParserBase::GetOutputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_INVALID_ARG;
  *count = 1;
  return KAVO_OK;
}

int32_t CXFormParserBase::GetInputType(int32_t pin, int32_t index, CParStrmType** out) {
  if (pin != 0 || out == nullptr) return KAVO_INVALID_ARG;
  // The hook gets a non-null out but an unchecked index, so the derived class decides where its
  // list ends.
  return EnumInputType(index, out);
}

int32_t CXFormParserBase::SetInputType(int32_t pin, const CParStrmType* type) {
  if (pin != 0) return KAVO_INVALID_ARG;
  // The hook sees null as well, so a pin can be cleared only if the derived class accepts null. A
  // refusal leaves the former type in place.
  const int32_t checked = CheckInputType(type);
  if (checked != KAVO_OK) return checked;
  if (type != nullptr) {
    // Copies into the node's own object, so a pointer obtained from InputType stays valid and
    // shows the new type.
    inType_->CopyFrom(type);
  } else {
    inType_->Reset();
  }
  return KAVO_OK;
}

int32_t CXFormParserBase::GetOutputType(int32_t pin, int32_t index, CParStrmType** out) {
  if (pin != 0 || out == nullptr) return KAVO_INVALID_ARG;
  return EnumOutputType(index, out);
}

int32_t CXFormParserBase::SetOutputType(int32_t pin, const CParStrmType* type) {
  if (pin != 0) return KAVO_INVALID_ARG;
  // As for the input, outType_ changes only after the hook has agreed.
  const int32_t checked = CheckOutputType(type);
  if (checked != KAVO_OK) return checked;
  if (type != nullptr) {
    outType_->CopyFrom(type);
  } else {
    outType_->Reset();
  }
  return KAVO_OK;
}

namespace xform_detail {

// The modes a pin offers: the other side's mode once that is recorded,
// else push, then pull.
int32_t OfferMode(int32_t pin, int32_t index, int32_t* mode, int32_t otherSide) {
  if (mode == nullptr) return KAVO_NULL_POINTER;
  if (pin != 0) return KAVO_INVALID_ARG;
  // With pull recorded on the output, the input offers pull at index 0 and KAVO_NO_MORE_ITEM at
  // index 1, which steers both pins to one transport.
  if (otherSide != KAVO_MODE_NONE) {
    if (index != 0) return KAVO_NO_MORE_ITEM;
    *mode = otherSide;
    return KAVO_OK;
  }
  if (index == 0) {
    *mode = KAVO_MODE_PUSH;
  } else if (index == 1) {
    *mode = KAVO_MODE_PULL;
  } else {
    return KAVO_NO_MORE_ITEM;
  }
  return KAVO_OK;
}

// Serves getters and setters alike, with the node's field as source or as target. A getter called
// before any setter succeeds and yields -1 in all three words.
int32_t CopyOwner(int32_t pin, const tagStreamOwner* from, tagStreamOwner* to) {
  if (pin != 0 || from == nullptr || to == nullptr) return KAVO_INVALID_ARG;
  *to = *from;
  return KAVO_OK;
}

int32_t PinAllocInfo(int32_t pin, const CParStrmType* type, tagPinAllocInfo* info) {
  if (pin != 0 || info == nullptr) return KAVO_INVALID_ARG;
  info->count = 1;
  info->size = 1024;
  info->reserved = 0;
  // Other types keep the 1024 bytes. For PCM, CopyFrom on the temporary computes the figures and
  // the size is one exact frame: 16000 Hz, mono, 16 bits and 20 ms give 640 bytes. A duration of 0
  // gives size 0.
  if (type->IsPCM()) {
    CPCMStrmType pcm;
    pcm.CopyFrom(type);
    info->size = pcm.FrameSize();
  }
  return KAVO_OK;
}

}  // namespace xform_detail

int32_t CXFormParserBase::GetInputMode(int32_t pin, int32_t index, int32_t* mode) {
  return xform_detail::OfferMode(pin, index, mode, outMode_);
}

int32_t CXFormParserBase::SetInputMode(int32_t, int32_t mode) {
  // From here on GetOutputMode offers this mode alone; recording KAVO_MODE_NONE opens the choice
  // again.
  inMode_ = mode;
  return KAVO_OK;
}

int32_t CXFormParserBase::GetOutputMode(int32_t pin, int32_t index, int32_t* mode) {
  return xform_detail::OfferMode(pin, index, mode, inMode_);
}

int32_t CXFormParserBase::SetOutputMode(int32_t, int32_t mode) {
  outMode_ = mode;
  // While the input has no mode, any output mode is accepted; after that it has to be the same
  // one.
  if (inMode_ != KAVO_MODE_NONE && inMode_ != mode) return KAVO_GENERIC_ERROR;
  return KAVO_OK;
}

int32_t CXFormParserBase::GetInputOwner(int32_t pin, tagStreamOwner* owner) {
  return xform_detail::CopyOwner(pin, &inOwner_, owner);
}

int32_t CXFormParserBase::SetInputOwner(int32_t pin, const tagStreamOwner* owner) {
  return xform_detail::CopyOwner(pin, owner, &inOwner_);
}

int32_t CXFormParserBase::GetOutputOwner(int32_t pin, tagStreamOwner* owner) {
  return xform_detail::CopyOwner(pin, &outOwner_, owner);
}

int32_t CXFormParserBase::SetOutputOwner(int32_t pin, const tagStreamOwner* owner) {
  return xform_detail::CopyOwner(pin, owner, &outOwner_);
}

int32_t CXFormParserBase::GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  return xform_detail::PinAllocInfo(pin, inType_, info);
}

int32_t CXFormParserBase::GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  return xform_detail::PinAllocInfo(pin, outType_, info);
}

int32_t CPushSrcParserBase::GetInputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_INVALID_ARG;
  *count = 0;
  return KAVO_OK;
}

int32_t CPushSrcParserBase::GetOutputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_INVALID_ARG;
  *count = 1;
  return KAVO_OK;
}

int32_t CPushSrcParserBase::GetInputType(int32_t, int32_t, CParStrmType**) {
  return KAVO_GENERIC_ERROR;
}
int32_t CPushSrcParserBase::SetInputType(int32_t, const CParStrmType*) {
  return KAVO_GENERIC_ERROR;
}
int32_t CPushSrcParserBase::ProcessInput(int32_t, CDatBuf*) { return KAVO_GENERIC_ERROR; }
int32_t CPushSrcParserBase::ProcessOutput(int32_t, CDatBuf*) { return KAVO_GENERIC_ERROR; }
int32_t CPushSrcParserBase::GetInputOwner(int32_t, tagStreamOwner*) { return KAVO_GENERIC_ERROR; }
// CParserBase would accept the owner and drop it; a source has no input pin, so the call is
// refused.
int32_t CPushSrcParserBase::SetInputOwner(int32_t, const tagStreamOwner*) {
  return KAVO_GENERIC_ERROR;
}
int32_t CPushSrcParserBase::GetInputAllocInfo(int32_t, tagPinAllocInfo*) {
  return KAVO_GENERIC_ERROR;
}
// CParserBase leaves Init and Uninit abstract; with these bodies a source that needs no setup can
// omit them.
int32_t CPushSrcParserBase::Init() { return KAVO_OK; }
int32_t CPushSrcParserBase::Uninit() { return KAVO_OK; }
uint32_t CPushSrcParserBase::GetFlags() { return KAVO_NODE_SOURCE | KAVO_NODE_NO_PUSH; }

int32_t CRndBase::GetInputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_INVALID_ARG;
  *count = 1;
  return KAVO_OK;
}

int32_t CRndBase::GetOutputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_INVALID_ARG;
  *count = 0;
  return KAVO_OK;
}

int32_t CRndBase::GetOutputType(int32_t, int32_t, CParStrmType**) { return KAVO_GENERIC_ERROR; }
int32_t CRndBase::SetOutputType(int32_t, const CParStrmType*) { return KAVO_GENERIC_ERROR; }
int32_t CRndBase::ProcessOutput(int32_t, CDatBuf*) { return KAVO_GENERIC_ERROR; }
int32_t CRndBase::GetOutputOwner(int32_t, tagStreamOwner*) { return KAVO_GENERIC_ERROR; }
// Refused, unlike in CParserBase. The input owner calls are not overridden, so a sink still
// accepts and drops an input owner.
int32_t CRndBase::SetOutputOwner(int32_t, const tagStreamOwner*) { return KAVO_GENERIC_ERROR; }
int32_t CRndBase::GetOutputAllocInfo(int32_t, tagPinAllocInfo*) { return KAVO_GENERIC_ERROR; }
