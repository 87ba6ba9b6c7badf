// The room logic's carrier of small control messages between room members:
// each outgoing message is an embedded sub-command with a short big-endian
// body sent inside room command 0x73; incoming ones arrive as push 0x64,
// are handed to the push job's sink and answered with 0x65. Owned by the
// room logic, which gives it the processor holder and the sink.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessor.h"

class CBIBuffer;
class CBIPack;
class IAVEmbedCmdCallback;
class IEmbedCmdSink;
struct tagScPushPacketRecv;
namespace Cs0x73_0x74 {
class CCsCmdJob;
}
namespace Sc0x64_0x65 {
class CScPushJob;
}

// What the room logic's callers send embedded sub-commands through.
class IEmbedSubCmdSender {
 public:
  virtual ~IEmbedSubCmdSender() = default;
  virtual void SetCallback(IAVEmbedCmdCallback* callback) = 0;
  virtual void SetPushSink(IEmbedCmdSink* sink) = 0;
  virtual bool SendSubCmd6(uint64_t id, uint8_t value) = 0;
  virtual bool SendSubCmd1(uint64_t id) = 0;
  virtual bool SendSubCmd4(uint8_t value8, uint32_t value32) = 0;
  virtual bool SendSubCmd3(uint64_t id, uint8_t value8, uint32_t value32) = 0;
  virtual bool SendSubCmd2(uint64_t id, const char* text) = 0;
  virtual bool SendSubCmd9Kind1(uint64_t id, uint32_t value32) = 0;
  virtual bool SendSubCmd9Kind2(uint64_t id, const char* text, uint32_t length, uint32_t value32) = 0;
  virtual bool SendSubCmd9Kind3(uint64_t id, const char* text, uint32_t length, uint32_t value32) = 0;
  virtual bool SendSubCmd9Kind4(uint64_t id, uint32_t value32) = 0;
  virtual bool SendSubCmd8(uint64_t id, uint8_t value8, uint32_t value32) = 0;
  virtual bool SendSubCmd7(uint64_t id, uint8_t value8, uint32_t value32) = 0;
  virtual bool SendSubCmd11(uint64_t id, bool flag, uint32_t value32) = 0;
  virtual bool SendSubCmd13(uint64_t id, uint8_t value8a, uint8_t value8b, uint16_t value16) = 0;
  virtual IEmbedSubCmdSender* GetSender() = 0;
};

class CEmbedCmdHandler : public IEmbedSubCmdSender {
 public:
  CEmbedCmdHandler();
  ~CEmbedCmdHandler() override;
  CEmbedCmdHandler(const CEmbedCmdHandler&) = delete;
  CEmbedCmdHandler& operator=(const CEmbedCmdHandler&) = delete;

  void SetCallback(IAVEmbedCmdCallback* callback) override;
  void SetPushSink(IEmbedCmdSink* sink) override;
  bool SendSubCmd6(uint64_t id, uint8_t value) override;
  bool SendSubCmd1(uint64_t id) override;
  bool SendSubCmd4(uint8_t value8, uint32_t value32) override;
  bool SendSubCmd3(uint64_t id, uint8_t value8, uint32_t value32) override;
  bool SendSubCmd2(uint64_t id, const char* text) override;
  bool SendSubCmd9Kind1(uint64_t id, uint32_t value32) override;
  bool SendSubCmd9Kind2(uint64_t id, const char* text, uint32_t length, uint32_t value32) override;
  bool SendSubCmd9Kind3(uint64_t id, const char* text, uint32_t length, uint32_t value32) override;
  bool SendSubCmd9Kind4(uint64_t id, uint32_t value32) override;
  bool SendSubCmd8(uint64_t id, uint8_t value8, uint32_t value32) override;
  bool SendSubCmd7(uint64_t id, uint8_t value8, uint32_t value32) override;
  bool SendSubCmd11(uint64_t id, bool flag, uint32_t value32) override;
  bool SendSubCmd13(uint64_t id, uint8_t value8a, uint8_t value8b, uint16_t value16) override;
  IEmbedSubCmdSender* GetSender() override { return this; }

  // Gives the processor holder to both jobs.
  void SetCsProcessor(CRefObjectProxy<IAVGCsProcessor>* proxy);
  // Sends a prepared body through the 0x73 job.
  bool SendSubCmd(uint16_t subCmd, const CBIBuffer& body, IAVEmbedCmdCallback* callback);
  // Push 0x64: decoded by the push job, handed to its sink and answered
  // with 0x65; answers whether the push decoded.
  bool OnRecvEmbedPush(tagScPushPacketRecv* push);

  Cs0x73_0x74::CCsCmdJob* GetCmdJob() const { return m_pCmdJob; }
  Sc0x64_0x65::CScPushJob* GetPushJob() const { return m_pPushJob; }

 private:
  // Sends the pack's bytes as sub-command `subCmd` with the held callback.
  bool SendPacked(uint16_t subCmd, CBIPack& pack);
  // Sub-commands 9 kinds 2 and 3: the text cut at `length` and at its first
  // zero byte, with a two-byte length.
  bool SendSubCmd9Text(uint64_t id, uint8_t kind, const char* text, uint32_t length, uint32_t value32,
                       bool trailingOne);
  // Sub-commands 3, 7 and 8: id, one byte, one word.
  bool SendIdByteWord(uint16_t subCmd, uint64_t id, uint8_t value8, uint32_t value32);

  Cs0x73_0x74::CCsCmdJob* m_pCmdJob;
  Sc0x64_0x65::CScPushJob* m_pPushJob;
  IAVEmbedCmdCallback* m_pCallback = nullptr;
};
