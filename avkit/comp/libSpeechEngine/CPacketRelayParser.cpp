/*
 * Passes one packet at a time from input to output by sharing its buffer attributes. ProcessInput
 * holds the packet, ProcessOutput transfers it and lets it go, so the two are called in turn. Both
 * pins use the same type and allocation answers.
 */
#include "avkit/comp/libSpeechEngine/CPacketRelayParser.h"

#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

CPacketRelayParser::~CPacketRelayParser() { KavoSafeRelease(held_); }

int32_t CPacketRelayParser::EnumInputType(int32_t index, CParStrmType** out) {
  if (index != 0) return KAVO_NO_MORE_ITEM;
  return CParStrmType::CreatePacketType(out);
}

int32_t CPacketRelayParser::CheckInputType(const CParStrmType* type) {
  return type == nullptr || CParStrmType::IsPacketType(type) ? KAVO_OK : KAVO_GENERIC_ERROR;
}

int32_t CPacketRelayParser::EnumOutputType(int32_t index, CParStrmType** out) { return EnumInputType(index, out); }

int32_t CPacketRelayParser::CheckOutputType(const CParStrmType* type) { return CheckInputType(type); }

int32_t CPacketRelayParser::GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin != 0 || info == nullptr) return KAVO_INVALID_ARG;
  *info = {1, kBlockBytes, 0};
  return KAVO_OK;
}

int32_t CPacketRelayParser::GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  return GetInputAllocInfo(pin, info);
}

int32_t CPacketRelayParser::ProcessInput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (buffer == nullptr) {
    errors_.fetch_or(kErrorNullInput);
    return KAVO_TAKEN_NO_OUTPUT;
  }
  // A packet still held is replaced, so one that was not fetched is lost and not counted as
  // relayed.
  KavoAssignRef(held_, buffer);
  return KAVO_OK;
}

int32_t CPacketRelayParser::ProcessOutput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (held_ == nullptr) return KAVO_NEED_INPUT;
  // The held packet stays, so the call can be repeated with a buffer.
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  CDatBuf::CopyAttr(held_, buffer);
  // Set on its own after CopyAttr, so the word travels on whatever that call covers.
  buffer->redundancyWord1 = held_->redundancyWord1;
  KavoSafeRelease(held_);
  relayed_.fetch_add(1);
  // One output for each input: a further call answers KAVO_NEED_INPUT until the next ProcessInput.
  return KAVO_NO_MORE_ITEM;
}

int32_t CPacketRelayParser::Uninit() {
  KavoSafeRelease(held_);
  return KAVO_OK;
}
