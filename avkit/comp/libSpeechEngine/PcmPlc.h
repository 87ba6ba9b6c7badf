// PcmPlc: packet-loss concealment of decoded speech for the adaptive PCM
// jitter buffer. The buffer feeds it every good 10 ms frame of one channel
// (AddToHistory) and asks it for a frame whenever one is missing (Conceal).
//
// A lost frame is replaced by repeating the last pitch period of the
// history (pitch found by normalised cross-correlation), joined by
// overlap-add; from the second lost frame on more periods are repeated and
// the signal falls by 20 % per 10 ms, and after 60 ms it is silence. The
// first good frame after a loss is cross-faded in from the concealment
// signal. Every frame, good or concealed, leaves delayed by a quarter of the
// longest pitch (30, 60 or 180 samples), which makes room for that
// cross-fade.
//
// Rates 8000, 16000 and 48000 Hz, each with its own parameters and its own
// state (history, pitch buffer, last quarter wave, loss run), so a change of
// rate never reads another rate's samples; a loss run does not span a change
// of rate. Frames at any other rate pass through unchanged. Owned by one
// jitter buffer and used on its thread only.
#pragma once

#include <cstdint>
#include <memory>

class PcmPlc {
 public:
  PcmPlc();
  ~PcmPlc();
  PcmPlc(const PcmPlc&) = delete;
  PcmPlc& operator=(const PcmPlc&) = delete;

  // A good frame of rate / 100 samples; rewritten in place with the delayed
  // output (cross-faded after a loss).
  void AddToHistory(int16_t* frame, int32_t rate);
  // Writes rate / 100 samples that replace a lost frame.
  void Conceal(int16_t* frame, int32_t rate);

  // The rate whose parameters are loaded (0 before the first frame).
  int32_t Rate() const;
  // Consecutive concealed frames of the current rate, and the pitch (in
  // samples) the last loss run repeats.
  int32_t ErasureCount() const;
  int32_t Pitch() const;

  // The output delay at a rate in samples, 0 for an unsupported rate.
  static int32_t DelaySamples(int32_t rate);

  // A rate's parameters and its state (defined with the code).
  struct Params;
  struct Channel;

 private:

  bool Select(int32_t rate);
  void SaveSpeech(int16_t* frame);
  void GetFeSpeech(int16_t* out, int32_t count);
  int32_t FindPitch();
  void ScaleSpeech(int16_t* frame) const;
  void OverlapAddAtEnd(int16_t* good, const int16_t* concealed, int32_t count) const;

  const Params* params_ = nullptr;
  Channel* channel_ = nullptr;
  std::unique_ptr<Channel> channels_[3];
};
