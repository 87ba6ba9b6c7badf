/*
 * A pass-through encoder and decoder: both directions are one bounded memcpy from the held input
 * into the caller's buffer. A call gives the held input back whether or not bytes were copied, so
 * one input yields at most one output.
 */
#include "avkit/comp/libSpeechEngine/PCMCodec.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "avkit/comp/libStreamFramework/CDatBuf.h"

CEncBase* CPCMEnc::Create(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  // The packet is the frame as it is: nothing of the format to keep.
  return new (std::nothrow) CPCMEnc();
}

int32_t CPCMEnc::MaxEncodedSize(int32_t rate, int32_t, int32_t, int32_t, int32_t, int32_t) { return rate / 25; }

int32_t CPCMEnc::GetEncoded(uint8_t* out, int32_t capacity) {
  if (input_ == nullptr) return 0;
  const uint8_t* in = input_->Payload();
  // The smaller size wins: a short buffer cuts the frame, and a negative capacity ends in the n <=
  // 0 exit below.
  const int32_t n = std::min(capacity, input_->length);
  if (in == nullptr || out == nullptr || n <= 0) {
    ReleaseInput();
    return 0;
  }
  std::memcpy(out, in, static_cast<size_t>(n));
  ReleaseInput();
  return n;
}

int32_t CPCMEnc::Reset() {
  ReleaseInput();
  return 0;
}

CDecBase* CPCMDec::Create(int32_t, int32_t, int32_t, int32_t) { return new (std::nothrow) CPCMDec(); }

int32_t CPCMDec::GetFrame(uint8_t* pcmOut, int32_t capacity, DecodeStatus* status) {
  if (status != nullptr) {
    status->lost = 0;
    status->more = 0;
  }
  int32_t length = 0;
  const uint8_t* packet = HeldPacket(&length);
  const int32_t n = std::min(capacity, length);
  // A missing packet is only flagged as lost; no substitute samples are written and 0 is returned.
  if (packet == nullptr) {
    if (status != nullptr) status->lost = 1;
  } else if (pcmOut != nullptr && n > 0) {
    std::memcpy(pcmOut, packet, static_cast<size_t>(n));
  }
  ReleaseInput();
  return packet != nullptr && pcmOut != nullptr && n > 0 ? n : 0;
}

int32_t CPCMDec::Reset() {
  ReleaseInput();
  return 0;
}
