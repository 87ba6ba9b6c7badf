/*
 * Fans one input out to several outputs by queueing the same buffer, with one more reference, on
 * each output's queue. ProcessInput fills the queues and ProcessOutput empties one of them, so a
 * slow consumer loses its own oldest buffers without holding up the others. Format negotiation
 * rests on a cached list of types common to the consumers, rebuilt from what they report
 * downstream. Modes depend on each other: the input pulls as soon as one output pulls, so output
 * modes are to be settled before the input mode.
 */
#include "avkit/comp/libStreamFramework/CTee.h"

#include <cstring>
#include <vector>

#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

namespace {
constexpr int32_t kTeeAllocSize = 512;
}  // namespace

CTee::CTee() : CParserBase("tee") {}

CTee::~CTee() {
  ReleaseCommonTypes();
  KavoSafeRelease(inputType_);
  for (Output& o : outputs_) {
    o.queue.Clear();
    KavoSafeRelease(o.type);
  }
}

// A null on either side never matches, so an unset type is not a wildcard. Video descriptions are
// compared byte for byte, so a difference in any field of tagAudioInfo counts.
bool CTee::TypesMatch(const CParStrmType* a, const CParStrmType* b) {
  if (a == nullptr || b == nullptr) return false;
  if (a->GetCategory() != b->GetCategory() || a->GetSubtype() != b->GetSubtype()) return false;
  const tagAudioInfo* x = a->AudioInfo();
  const tagAudioInfo* y = b->AudioInfo();
  if (a->GetCategory() == CAT_VIDEO) return std::memcmp(x, y, sizeof(tagAudioInfo)) == 0;
  if (a->GetCategory() == CAT_AUDIO) {
    return x->sampleRate == y->sampleRate && x->bitsPerSample == y->bitsPerSample &&
           x->channels == y->channels;
  }
  return true;
}

int32_t CTee::QueuedOn(int32_t pin) const {
  if (pin < 0 || pin >= outputCount_) return 0;
  return outputs_[pin].queue.Size();
}

void CTee::ReleaseCommonTypes() {
  for (int32_t i = 0; i < commonCount_; ++i) KavoSafeRelease(common_[i]);
  commonCount_ = 0;
}

// Recomputes common_ as the intersection of the consumers' type lists. Without force it does so
// only when the number of typed outputs has changed since the last rebuild, which spares repeated
// downstream queries while a caller walks the indexes. Swapping one output's type for another
// leaves that number alone, so SetOutputType forces the rebuild.
void CTee::RebuildCommonTypes(bool force) {
  int32_t typed = 0;
  for (int32_t d = 0; d < outputCount_; ++d) {
    if (outputs_[d].type != nullptr) ++typed;
  }
  if (!force && typed == typedAtRebuild_) return;
  typedAtRebuild_ = typed;
  CParserNotify* notify = Notify();
  // Without a notifier the consumers cannot be asked, and the previous list stays in place.
  if (notify == nullptr) return;
  ReleaseCommonTypes();
  std::vector<std::vector<CParStrmType*>> lists(static_cast<size_t>(outputCount_));
  for (int32_t d = 0; d < outputCount_; ++d) {
    // Asks by rising index until the consumer has no more types, at most kMaxCommonTypes each.
    // Every type kept in lists carries a reference that the last loop releases.
    for (int32_t i = 0; i < kMaxCommonTypes; ++i) {
      CParStrmType* t = nullptr;
      if (notify->GetDownstreamInputType(d, i, &t) != KAVO_OK || t == nullptr) {
        KavoSafeRelease(t);
        break;
      }
      lists[d].push_back(t);
    }
  }
  // Candidates and their order come from output 0. If it reports A, B, C and output 1 reports C,
  // A, the result is A, C; if output 1 reports nothing it sets no limit and the result is A, B, C.
  for (CParStrmType* t : lists[0]) {
    bool all = true;
    for (int32_t d = 1; d < outputCount_ && all; ++d) {
      if (lists[d].empty()) continue;
      bool found = false;
      for (CParStrmType* u : lists[d]) {
        if (TypesMatch(t, u)) {
          found = true;
          break;
        }
      }
      all = found;
    }
    if (all && commonCount_ < kMaxCommonTypes) {
      // The common list needs its own reference, as the one held through lists is dropped below.
      t->AddRef();
      common_[commonCount_++] = t;
    }
  }
  for (auto& list : lists) {
    for (CParStrmType* t : list) t->Release();
  }
}

int32_t CTee::GetInputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_INVALID_ARG;
  *count = 1;
  return KAVO_OK;
}

int32_t CTee::GetOutputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_INVALID_ARG;
  *count = outputCount_;
  return KAVO_OK;
}

int32_t CTee::GetInputType(int32_t pin, int32_t index, CParStrmType** out) {
  if (pin != 0 || out == nullptr) return KAVO_INVALID_ARG;
  RebuildCommonTypes(false);
  if (index < 0 || index >= commonCount_) return KAVO_NO_MORE_ITEM;
  return common_[index]->Clone(out);
}

// The old type is dropped before the new one is checked, so a refused type leaves the input
// untyped. Null just clears it. A type is accepted only if it matches an entry of the common list.
int32_t CTee::SetInputType(int32_t pin, const CParStrmType* type) {
  if (pin != 0) return KAVO_INVALID_ARG;
  KavoSafeRelease(inputType_);
  pendingFormat_ = false;
  if (type == nullptr) return KAVO_OK;
  RebuildCommonTypes(false);
  for (int32_t i = 0; i < commonCount_; ++i) {
    if (TypesMatch(common_[i], type)) {
      const int32_t r = type->Clone(&inputType_);
      if (r != KAVO_OK) return r;
      for (int32_t d = 0; d < outputCount_; ++d) {
        // An output agreed on a different format earlier, say 44100 against a new 48000, so its
        // consumer has to learn of the change from the next buffer.
        if (outputs_[d].type != nullptr && !TypesMatch(outputs_[d].type, inputType_)) pendingFormat_ = true;
      }
      return KAVO_OK;
    }
  }
  return KAVO_GENERIC_ERROR;
}

int32_t CTee::GetOutputType(int32_t pin, int32_t index, CParStrmType** out) {
  if (pin < 0 || pin >= outputCount_ || out == nullptr) return KAVO_INVALID_ARG;
  // Once the input is typed, that type is the single choice for every output, since samples pass
  // through unconverted.
  if (inputType_ != nullptr) {
    if (index != 0) return KAVO_NO_MORE_ITEM;
    return inputType_->Clone(out);
  }
  RebuildCommonTypes(true);
  if (index < 0 || index >= commonCount_) return KAVO_NO_MORE_ITEM;
  return common_[index]->Clone(out);
}

// Clears the output's old type first, so a refusal leaves it untyped. The new type must match the
// input type, if one is set, and an entry of the common list.
int32_t CTee::SetOutputType(int32_t pin, const CParStrmType* type) {
  if (pin < 0 || pin >= outputCount_) return KAVO_INVALID_ARG;
  Output& o = outputs_[pin];
  KavoSafeRelease(o.type);
  RebuildCommonTypes(true);
  if (type == nullptr) return KAVO_OK;
  if (inputType_ != nullptr && !TypesMatch(inputType_, type)) return KAVO_GENERIC_ERROR;
  // An empty common list gives nothing to compare with, so it refuses no type.
  bool take = commonCount_ == 0;
  for (int32_t i = 0; i < commonCount_ && !take; ++i) take = TypesMatch(common_[i], type);
  if (!take) return KAVO_GENERIC_ERROR;
  const int32_t r = type->Clone(&o.type);
  if (r != KAVO_OK) return r;
  RebuildCommonTypes(true);
  return KAVO_OK;
}

int32_t CTee::GetInputMode(int32_t pin, int32_t index, int32_t* mode) {
  if (pin != 0 || mode == nullptr) return KAVO_INVALID_ARG;
  if (index != 0) return KAVO_NO_MORE_ITEM;
  *mode = KAVO_MODE_PUSH;
  for (int32_t d = 0; d < outputCount_; ++d) {
    if (outputs_[d].mode == KAVO_MODE_PULL) *mode = KAVO_MODE_PULL;
  }
  return KAVO_OK;
}

// Accepts only the mode GetInputMode derives from the outputs, or KAVO_MODE_NONE to reset. With
// one output pushing and one pulling, that is pull.
int32_t CTee::SetInputMode(int32_t pin, int32_t mode) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (mode == KAVO_MODE_NONE) {
    inputMode_ = KAVO_MODE_NONE;
    return KAVO_OK;
  }
  int32_t wanted = KAVO_MODE_PUSH;
  GetInputMode(0, 0, &wanted);
  if (mode != wanted) return KAVO_GENERIC_ERROR;
  inputMode_ = mode;
  return KAVO_OK;
}

int32_t CTee::GetOutputMode(int32_t pin, int32_t index, int32_t* mode) {
  if (mode == nullptr || pin < 0 || pin >= outputCount_) return KAVO_INVALID_ARG;
  if (index == 0) {
    *mode = KAVO_MODE_PUSH;
    return KAVO_OK;
  }
  // Pull is offered as a second choice only while the input has not been fixed to push; a pushed
  // input could not answer a consumer's pull.
  if (index == 1 && inputMode_ != KAVO_MODE_PUSH) {
    *mode = KAVO_MODE_PULL;
    return KAVO_OK;
  }
  return KAVO_NO_MORE_ITEM;
}

int32_t CTee::SetOutputMode(int32_t pin, int32_t mode) {
  if (pin < 0 || pin >= outputCount_) return KAVO_INVALID_ARG;
  if (mode == KAVO_MODE_NONE) {
    outputs_[pin].mode = KAVO_MODE_NONE;
    return KAVO_OK;
  }
  if (mode != KAVO_MODE_PUSH && inputMode_ == KAVO_MODE_PUSH) return KAVO_GENERIC_ERROR;
  outputs_[pin].mode = mode;
  return KAVO_OK;
}

int32_t CTee::ProcessInput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  // The mark goes on before the buffer is queued, and all outputs share that buffer, so each
  // consumer sees it. A buffer already flagged as a new format keeps its own media type. Either
  // way only one buffer is used to announce the change.
  if (pendingFormat_) {
    if ((buffer->flags & KAVO_BUF_NEW_FORMAT) == 0) {
      buffer->SetMediaType(inputType_);
      buffer->flags |= KAVO_BUF_NEW_FORMAT;
    }
    pendingFormat_ = false;
  }
  for (int32_t d = 0; d < outputCount_; ++d) {
    CSafeBufQueue& q = outputs_[d].queue;
    q.Push(buffer);
    // The eleventh waiting buffer pushes out the oldest, so the queue falls back to 10 and its 64
    // slots never need to grow.
    if (q.Size() > kQueueKeep) {
      CDatBuf* old = nullptr;
      q.Pop(&old);
      KavoSafeRelease(old);
    }
  }
  return KAVO_OK;
}

int32_t CTee::ProcessOutput(int32_t pin, CDatBuf* buffer) {
  if (pin < 0 || pin >= outputCount_) return KAVO_INVALID_ARG;
  CDatBuf* taken = nullptr;
  outputs_[pin].queue.Pop(&taken);
  if (taken == nullptr) return KAVO_NEED_INPUT;
  // Copy before the release below, which may drop the last reference to the taken buffer. A null
  // destination simply discards the oldest queued buffer.
  if (buffer != nullptr) CDatBuf::CopyAttr(taken, buffer);
  taken->Release();
  return KAVO_OK;
}

// The tee takes no part in stream ownership: all four owner calls refuse on any pin.
int32_t CTee::GetInputOwner(int32_t, tagStreamOwner*) { return KAVO_GENERIC_ERROR; }
int32_t CTee::SetInputOwner(int32_t, const tagStreamOwner*) { return KAVO_GENERIC_ERROR; }
int32_t CTee::GetOutputOwner(int32_t, tagStreamOwner*) { return KAVO_GENERIC_ERROR; }
int32_t CTee::SetOutputOwner(int32_t, const tagStreamOwner*) { return KAVO_GENERIC_ERROR; }

int32_t CTee::GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin != 0 || info == nullptr) return KAVO_INVALID_ARG;
  *info = {1, kTeeAllocSize, 0};
  return KAVO_OK;
}

int32_t CTee::GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin < 0 || pin >= outputCount_ || info == nullptr) return KAVO_INVALID_ARG;
  *info = {1, kTeeAllocSize, 0};
  return KAVO_OK;
}

int32_t CTee::Init() {
  RebuildCommonTypes(true);
  return KAVO_OK;
}

int32_t CTee::Uninit() {
  // Drops the waiting buffers but keeps the negotiated types and modes.
  for (Output& o : outputs_) o.queue.Clear();
  return KAVO_OK;
}
