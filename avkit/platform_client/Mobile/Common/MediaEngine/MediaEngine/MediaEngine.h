// The AV kit's multimedia engine as the room layer calls it: created by
// CreateMultiMediaEngine with one reference, fed received packets and the
// members' net states, asked for the device ability and its status, and
// given four encoder settings by the screen-share strategy.
//
// This engine captures, encodes and plays nothing: it keeps what it is
// handed (for the tests of its callers), reports the host's CPU in its
// device ability and answers its status as an engine that has not started
// its audio. The engine is used on the room's task thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/xprefcount.h"

// Receives the engine's events and outgoing packets (the session).
class IMediaEngineSink {
 public:
  virtual ~IMediaEngineSink() = default;
  // One outgoing packet (byte 4 is its media type); the sender's answer.
  virtual int32_t OnSendData(const uint8_t* data, uint32_t length) = 0;
  // An engine event (MEEvt_ ids); `param` depends on the event.
  virtual int32_t OnMEEvent(int32_t source, int32_t eventId, int32_t reserved, void* param) = 0;
  // A decoded picture for a view (format kind 0 or 3).
  virtual int32_t OnRecvVideoFrame(uint32_t viewIndex, uint32_t kind, const unsigned char* pixels, uint32_t width,
                                   uint32_t height, uint8_t extra) = 0;
  virtual int32_t GetEngineFlag(int32_t* out) = 0;
  virtual int32_t PullMediaPCM(void* a, void* b, void* c, void* d, void* e) = 0;
};

// Engine events the session acts on.
inline constexpr int32_t MEEvt_MemberSpeeking = 13;
inline constexpr int32_t MEEvt_SelfSpeeking = 14;
inline constexpr int32_t MEEvt_AudioDataNull = 19;
inline constexpr int32_t MEEvt_AudioDataLess = 20;

// The detected abilities of the device.
struct tagMediaDeviceAbility {
  uint32_t uiCpuCount = 0;
  // MHz, 0 when the host does not tell it.
  uint32_t uiCpuMhz = 0;
  std::string strMachine;
};

// One member's net-state value as the room hands it on.
struct tagMediaNetStateValue {
  uint64_t uTinyId = 0;
  uint32_t uValue = 0;
};

class IMultiMediaEngine : public CRefCountSafe {
 public:
  virtual void SetSink(IMediaEngineSink* sink) = 0;
  virtual void SetSelfUin(uint64_t tinyId) = 0;
  virtual void ReceiveNetData(uint32_t viewIndex, uint64_t senderUin, uint32_t frameSeq,
                              const unsigned char* data, int32_t length) = 0;
  virtual void OnUserNetState(const std::vector<tagMediaNetStateValue>& states) = 0;
  virtual bool GetDeviceAbility(tagMediaDeviceAbility* out) = 0;
  virtual int GetEngineStatus(uint32_t* word1, uint32_t* word2, uint32_t* word3,
                              uint32_t* word4) = 0;
  virtual void GetAudioQualityWord(uint64_t* out) = 0;
  virtual void GetAudioShares(uint8_t first[7], uint8_t second[7]) = 0;
  virtual void SetEncoderOptionA(uint8_t value) = 0;
  virtual void EnableEncoderOptionB() = 0;
  virtual void SetEncoderOptionC(bool value) = 0;
  virtual void SetEncoderOptionD(int32_t value) = 0;
};

class CMultiMediaEngine : public IMultiMediaEngine {
 public:
  // What the engine was handed, for its callers' tests.
  struct Received {
    uint32_t viewIndex;
    uint64_t senderUin;
    uint32_t frameSeq;
    std::vector<unsigned char> body;
  };

  explicit CMultiMediaEngine(const tag_bi_stru16& dataDir, int audioCategory);

  void SetSink(IMediaEngineSink* sink) override;
  void SetSelfUin(uint64_t tinyId) override;
  void ReceiveNetData(uint32_t viewIndex, uint64_t senderUin, uint32_t frameSeq,
                      const unsigned char* data, int32_t length) override;
  void OnUserNetState(const std::vector<tagMediaNetStateValue>& states) override;
  bool GetDeviceAbility(tagMediaDeviceAbility* out) override;
  int GetEngineStatus(uint32_t* word1, uint32_t* word2, uint32_t* word3,
                      uint32_t* word4) override;
  void GetAudioQualityWord(uint64_t* out) override;
  void GetAudioShares(uint8_t first[7], uint8_t second[7]) override;
  void SetEncoderOptionA(uint8_t value) override;
  void EnableEncoderOptionB() override;
  void SetEncoderOptionC(bool value) override;
  void SetEncoderOptionD(int32_t value) override;

  IMediaEngineSink* sink();
  uint64_t selfUin();
  std::vector<Received> received();
  // The sum of the net-state values handed on, and how many there were.
  uint64_t netStateSum();
  uint32_t netStateCount();
  uint8_t encoderOptionA();
  bool encoderOptionBSet();
  bool encoderOptionC();
  bool encoderOptionD();
  int audioCategory() const { return audioCategory_; }
  // What GetAudioQualityWord answers from now on (0 until set).
  void SetAudioQualityWord(uint64_t word);
  const tag_bi_stru16& dataDir() const { return dataDir_; }

 private:
  std::mutex mutex_;
  tag_bi_stru16 dataDir_;
  int audioCategory_ = 0;
  IMediaEngineSink* sink_ = nullptr;
  uint64_t selfUin_ = 0;
  uint64_t qualityWord_ = 0;
  std::vector<Received> received_;
  uint64_t netStateSum_ = 0;
  uint32_t netStateCount_ = 0;
  uint8_t optionA_ = 0;
  bool optionB_ = false;
  bool optionC_ = false;
  bool optionD_ = false;
};

// Creates the engine with one reference into *out; false for a null out.
bool CreateMultiMediaEngine(const tag_bi_stru16& dataDir, IMultiMediaEngine** out,
                            int audioCategory);
