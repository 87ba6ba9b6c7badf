// The audio engine's status board: one process-wide record into which the
// engine, the graph and the nodes write their current settings and meters,
// and from which a short multi-line report is made. It takes no lock:
// writers store single aligned scalars from their own threads, and the
// report may mix values from different moments. Reports must not run at the
// same time (the text buffer is the board's).
#pragma once

#include <cstdint>

// The report operation that the media engine asks for.
class CKAVOEngieStatInterface {
 public:
  // Writes the report into the buffer and returns its length, or 0 (the
  // buffer zeroed) when there is nothing to report or it does not fit.
  virtual int32_t GetEngineStatStr(char* engineStatStr, int32_t maxBufLen) = 0;

 protected:
  virtual ~CKAVOEngieStatInterface() = default;
};

// What the board reads from the pre-processing node at report time.
class KavoPrepStatSwitches {
 public:
  virtual bool IsAGCEnabled() const = 0;
  virtual bool IsVADEnabled() const = 0;

 protected:
  virtual ~KavoPrepStatSwitches() = default;
};

// What the board reads from the echo node at report time.
class KavoEchoStatSwitches {
 public:
  virtual bool IsNSEnabled() const = 0;

 protected:
  virtual ~KavoEchoStatSwitches() = default;
};

struct KavoDecoderStatSlot {
  int32_t streamType = -1;
  int32_t values[2] = {-1, -1};  // output sample rate and channels
  int32_t reserved = 0;
  uint8_t zeros[8] = {};
  uint8_t active = 0;
};

inline constexpr int32_t kKavoDecoderStatSlots = 10;

class CKAVOEngineStat : public CKAVOEngieStatInterface {
 public:
  // Fields at their creation values; the version is 11532, the mode the
  // process engine mode now, the start time now.
  CKAVOEngineStat();
  ~CKAVOEngineStat() override = default;

  int32_t GetEngineStatStr(char* engineStatStr, int32_t maxBufLen) override;

  // StartEngine: enabled, clock restarted (logged "... state: OPEN").
  void Enable();
  // StopEngine: disabled, node references cleared ("... state: CLOSE").
  void Disable();

  // The name of a stream type code, "UNKNOWN" for any other.
  static const char* StreamTypeName(int32_t streamType);

  char text[1024] = {};
  uint8_t enabled = 0;
  uint32_t startTime = 0;  // wall-clock ms
  int32_t version = 11532;
  int32_t mode = 0;
  char textA[64] = {};
  char textB[64] = {};
  uint8_t aecFlag = 0;
  int32_t echoInput[2] = {-1, -1};
  int32_t echoFarEnd[2] = {-1, -1};
  int32_t echoOutput[2] = {-1, -1};
  uint8_t agcFlag = 0;
  float levels[4] = {-1.0f, -1.0f, -1.0f, -1.0f};  // G, N, M, E in dB
  uint8_t nsFlag = 0;
  uint8_t vadFlag = 0;
  int32_t mixValues[2] = {-1, -1};
  int32_t captureFormat[4] = {-1, -1, -1, -1};  // hw rate, channels, sr rate, channels
  int16_t captureMeter[5] = {};
  int32_t playbackFormat[4] = {-1, -1, -1, -1};
  int16_t playbackMeter[5] = {};
  int32_t encoderStreamType = -1;
  int32_t encoderValues[2] = {-1, -1};
  int32_t encoderBitRate = -1;
  KavoDecoderStatSlot decoders[kKavoDecoderStatSlots];
  const KavoPrepStatSwitches* prepNode = nullptr;  // not owned
  const KavoEchoStatSwitches* echoNode = nullptr;  // not owned
};

// The process-wide board, made on first use (thread-safe) and never
// destroyed.
CKAVOEngineStat& KavoEngineStat();
