// VCodec: the one interface of every video codec of the engine, software
// or hardware, encoder or decoder. The encoder and decoder controllers own
// one codec each and serialise every call under their codec lock, so a
// codec needs no locking of its own. Every operation answers 1 for success
// and 0 for failure; Param answers 0 for a code the codec does not handle.
//
// The output function is called synchronously from Process (or later, from
// a hardware codec's own thread) with the owner pointer given to
// SetCallback: for an encoder (owner, encoded bytes, length, encode count,
// average quantiser); for a decoder (owner, one contiguous I420 picture,
// its length, frame counter, QP).
#pragma once

#include <cstdint>

// What a codec can do on this terminal: largest picture, rate figure,
// frame rate, a reserved word and the codec's class.
struct tagVCodecCapability {
  int32_t maxWidth = 0;
  int32_t maxHeight = 0;
  int32_t rate = 0;
  int32_t frameRate = 0;
  int32_t reserved = 0;
  int32_t codecClass = 0;
};

// The record a decoder's Init takes: the expected picture size in its
// second and third 32-bit fields.
struct tagVDecInitParam {
  int32_t nReserved = 0;
  int32_t nWidth = 0;
  int32_t nHeight = 0;
};

// Param codes of the decoders: width and height of the last picture (the
// answer is the value), the output-with-descriptor switch (set from
// *value) and the hardware state (1 for a hardware decoder).
enum {
  kVDecParamWidth = 15,
  kVDecParamHeight = 16,
  kVDecParamDescriptor = 26,
  kVDecParamHwState = 30,
};

using VCodecOutputFn = void (*)(void* owner, const uint8_t* data, int32_t length,
                                uint32_t counter, float qp);

class VCodec {
 public:
  virtual ~VCodec() = default;
  // Encoders take the controller's open record, decoders a record whose
  // second and third 32-bit fields are the expected width and height.
  virtual int Init(const void* param) = 0;
  virtual int Uninit() = 0;
  virtual int GetVersion() { return 11; }
  virtual void SetCallback(void* owner, VCodecOutputFn output, uintptr_t extra) = 0;
  virtual int GetCapability(tagVCodecCapability* capability) = 0;
  // An encoder takes one picture and its encode count; a decoder one
  // coded frame, its frame counter and its frame type.
  virtual int Process(const uint8_t* data, int32_t length, uint32_t counter,
                      int32_t frameType) = 0;
  virtual int Param(int32_t code, int32_t* value) = 0;
};
