/*
 * Converts 16-bit PCM between mono and stereo and keeps each conversion beside the size arithmetic
 * that belongs to it. KavoChannelRoutines picks the set, and KavoConvertChannelsToFit uses its
 * size routines to shorten the input before converting.
 */
#include "avkit/comp/libSpeechEngine/KavoChannelConvert.h"

namespace channel_convert_detail {

// Dividing first drops a trailing part sample: 7 bytes hold 3 samples and give 12 bytes, not 14.
int32_t MonoToStereoOut(int32_t inBytes) { return inBytes / 2 * 4; }
int32_t MonoToStereoIn(int32_t outBytes) { return outBytes / 2; }
int32_t StereoToMonoOut(int32_t inBytes) { return inBytes / 4 * 2; }
int32_t StereoToMonoIn(int32_t outBytes) { return outBytes * 2; }

const tagChannelRoutines kMonoToStereo{KavoMonoToStereo, MonoToStereoOut, MonoToStereoIn};
const tagChannelRoutines kStereoToMono{KavoStereoToMono, StereoToMonoOut, StereoToMonoIn};

}  // namespace channel_convert_detail

int32_t KavoMonoToStereo(const int16_t* in, int32_t inBytes, int16_t* out) {
  if (in == nullptr || out == nullptr || inBytes <= 0) return 0;
  const int32_t samples = inBytes / 2;
  // From the end, so that the output may overlay the input.
  for (int32_t i = samples - 1; i >= 0; --i) {
    const int16_t s = in[i];
    out[2 * i] = s;
    out[2 * i + 1] = s;
  }
  return samples * 4;
}

int32_t KavoStereoToMono(const int16_t* in, int32_t inBytes, int16_t* out) {
  if (in == nullptr || out == nullptr || inBytes <= 0) return 0;
  const int32_t frames = inBytes / 4;
  // Running forwards also works in place: output i lands no later than input 2 * i, which has been
  // read by then.
  for (int32_t i = 0; i < frames; ++i) {
    // Integer division truncates toward zero: (-1000 - 1001) / 2 is -1000.
    out[i] = static_cast<int16_t>((static_cast<int32_t>(in[2 * i]) + in[2 * i + 1]) / 2);
  }
  return frames * 2;
}

int32_t KavoConvertChannelsToFit(const tagChannelRoutines& routines, const int16_t* in, int32_t inBytes,
                                 int16_t* out, int32_t outCapacity) {
  if (outCapacity <= 0) return 0;
  // Mono to stereo with 8 bytes in and room for 10: 16 would not fit, so the input is cut to 5
  // bytes, of which 2 samples convert into 8 bytes.
  if (routines.outBytesFor(inBytes) > outCapacity) inBytes = routines.inBytesFor(outCapacity);
  return routines.convert(in, inBytes, out);
}

const tagChannelRoutines* KavoChannelRoutines(int32_t from, int32_t to) {
  if (from == 1 && to == 2) return &channel_convert_detail::kMonoToStereo;
  if (from == 2 && to == 1) return &channel_convert_detail::kStereoToMono;
  return nullptr;
}
