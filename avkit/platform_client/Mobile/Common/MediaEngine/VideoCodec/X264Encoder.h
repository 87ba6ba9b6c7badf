// CX264Encoder: the thin wrapper over the x264 library behind H264Enc. It
// fills the library's configuration from the codec's settings, opens and
// closes the library encoder and encodes one I420 picture at a time, one
// output per picture (no B-frames, no lookahead, one thread).
//
// Frame types (of the video packet header): 0 is an IDR with its parameter
// sets in front, every other type a P picture. The layered temporal modes
// are realised with the library's reference invalidation: a type-2 picture
// is forgotten as a reference right after it is encoded, and the encoder
// references one picture only, so every picture references the newest
// key, type-1 or type-3 picture before it. The decoded picture buffer is
// kept three pictures deep, which the three-layer mode needs to keep its
// last type-3 picture while two type-2 pictures follow it.
//
// One owner, no lock (the encoder controller serialises the calls).
#pragma once

#include <cstdint>

struct x264_t;
struct x264_param_t;

struct tagX264Config {
  int32_t nWidth = 0;
  int32_t nHeight = 0;
  int32_t nGop1 = 0;
  int32_t nBitrate = 0;
  int32_t nFps = 0;
  int32_t nGop2 = 0;
  int32_t nGop3 = 0;
  int32_t nMinQp = 0;
  int32_t nMaxQp = 51;
  int32_t nTransform = 2;  // 1: no 8x8 transform
  int32_t nSpeedLevel = 0;  // 0 to 2
  int32_t nMode = 4;
  int32_t nRcVbvRate = 30;
};

class CX264Encoder {
 public:
  static constexpr int kRefSlots = 4;
  static constexpr int kDpbSize = 3;

  // The result of one Encode.
  struct Output {
    const uint8_t* pData = nullptr;
    int32_t nLength = 0;  // 0: the library gave no output for the picture
    float fQp = 0.0f;     // average quantiser of the picture
  };

  CX264Encoder() = default;
  ~CX264Encoder();
  CX264Encoder(const CX264Encoder&) = delete;
  CX264Encoder& operator=(const CX264Encoder&) = delete;

  // Opens at `config` (closing first when open); false when the library
  // refuses the configuration.
  bool Open(const tagX264Config& config);
  // The library configuration Open uses for `config`.
  static void BuildLibraryParam(const tagX264Config& config, x264_param_t* param);
  void Close();
  bool IsOpen() const { return m_pEncoder != nullptr; }

  // Hands changed rate-control values to the open encoder; false when the
  // library refuses them.
  bool Reconfigure(const tagX264Config& config);
  // Takes the three GOP-structure values.
  void SetGopStructure(int32_t gop1, int32_t gop2, int32_t gop3);
  // Changes the picture size (the library is reopened at it).
  bool Resize(int32_t width, int32_t height);

  // Encodes one I420 picture of the configured size as `frameType` (0 to
  // 4). False on a library error.
  bool Encode(const uint8_t* i420, int32_t frameType, Output* out);

  const tagX264Config& Config() const { return m_config; }
  int32_t RefSlot(int index) const { return m_refSlots[index]; }
  // How many times the library encoder was opened (tests).
  uint32_t OpenCount() const { return m_uOpenCount; }
  // How many times rate-control values were handed over (tests).
  uint32_t ReconfigureCount() const { return m_uReconfigureCount; }

 private:
  bool OpenLibrary();

  tagX264Config m_config;
  x264_t* m_pEncoder = nullptr;
  int64_t m_nPts = 0;
  int32_t m_refSlots[kRefSlots] = {2, 2, 2, 2};
  uint32_t m_uOpenCount = 0;
  uint32_t m_uReconfigureCount = 0;
};
