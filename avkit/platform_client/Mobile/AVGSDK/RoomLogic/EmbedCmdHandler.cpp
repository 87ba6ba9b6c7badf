/*
 * Packs small control messages and sends them through one command job, while a push job takes the
 * incoming ones. Each SendSubCmd method with a number in its name lays out its own body in a
 * CBIPack, and SendPacked turns that into a buffer and sends it with the callback held at that
 * moment. SetCsProcessor has to supply both jobs with the processor holder, and SetCallback has to
 * come before the sends whose outcome the caller wants to hear.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/EmbedCmdHandler.h"

#include <cstring>
#include <string>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/CBIPack.h"
#include "avkit/platform_client/AVGSDK/Common/AVGEnvParam.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRefAssign.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x73_0x74.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x64_0x65.h"

CEmbedCmdHandler::CEmbedCmdHandler()
    : m_pCmdJob(new Cs0x73_0x74::CCsCmdJob()), m_pPushJob(new Sc0x64_0x65::CScPushJob()) {}

CEmbedCmdHandler::~CEmbedCmdHandler() {
  // Lets go of the held callback; the two releases below give back the references the constructor
  // got from new.
  SetCallback(nullptr);
  m_pPushJob->Release();
  m_pCmdJob->Release();
}

void CEmbedCmdHandler::SetCallback(IAVEmbedCmdCallback* callback) { AVGRefAssign(m_pCallback, callback); }

void CEmbedCmdHandler::SetPushSink(IEmbedCmdSink* sink) { m_pPushJob->SetSink(sink); }

void CEmbedCmdHandler::SetCsProcessor(CRefObjectProxy<IAVGCsProcessor>* proxy) {
  m_pCmdJob->SetProcessorProxy(proxy);
  m_pPushJob->SetProcessorProxy(proxy);
}

bool CEmbedCmdHandler::SendSubCmd(uint16_t subCmd, const CBIBuffer& body, IAVEmbedCmdCallback* callback) {
  // The callback is the caller's own here; the held one is used only by way of SendPacked.
  return m_pCmdJob->SendEmbedCmd(subCmd, body, callback);
}

bool CEmbedCmdHandler::SendPacked(uint16_t subCmd, CBIPack& pack) {
  CBIBuffer body;
  pack.GetPackBuf(body);
  return SendSubCmd(subCmd, body, m_pCallback);
}

bool CEmbedCmdHandler::SendSubCmd6(uint64_t id, uint8_t value) {
  CBIPack pack;
  pack.AddQWord(id, true);
  pack.AddByte(value);
  return SendPacked(6, pack);
}

bool CEmbedCmdHandler::SendSubCmd1(uint64_t id) {
  CBIPack pack;
  // This body opens with the environment's own number, and the caller's id comes last: 8 + 1 + 4 +
  // 8 = 21 bytes.
  pack.AddQWord(AVGAPI_GetEnvUin(), true);
  pack.AddByte(1);
  pack.AddDWord(1, true);
  pack.AddQWord(id, true);
  return SendPacked(1, pack);
}

bool CEmbedCmdHandler::SendSubCmd4(uint8_t value8, uint32_t value32) {
  CBIPack pack;
  // There is no id parameter: the environment's number takes the place that the id has in
  // sub-commands 3, 7 and 8.
  pack.AddQWord(AVGAPI_GetEnvUin(), true);
  pack.AddByte(value8);
  pack.AddDWord(value32, true);
  return SendPacked(4, pack);
}

// The body is 13 bytes, high byte first: id 5, value8 2 and value32 0x01020304 give 00 00 00 00 00
// 00 00 05, 02, 01 02 03 04.
bool CEmbedCmdHandler::SendIdByteWord(uint16_t subCmd, uint64_t id, uint8_t value8, uint32_t value32) {
  CBIPack pack;
  pack.AddQWord(id, true);
  pack.AddByte(value8);
  pack.AddDWord(value32, true);
  return SendPacked(subCmd, pack);
}

bool CEmbedCmdHandler::SendSubCmd3(uint64_t id, uint8_t value8, uint32_t value32) {
  return SendIdByteWord(3, id, value8, value32);
}

bool CEmbedCmdHandler::SendSubCmd8(uint64_t id, uint8_t value8, uint32_t value32) {
  return SendIdByteWord(8, id, value8, value32);
}

bool CEmbedCmdHandler::SendSubCmd7(uint64_t id, uint8_t value8, uint32_t value32) {
  return SendIdByteWord(7, id, value8, value32);
}

bool CEmbedCmdHandler::SendSubCmd2(uint64_t id, const char* text) {
  CBIPack pack;
  pack.AddQWord(id, true);
  // Null and empty text are sent alike, as a zero length byte, which makes a body of 9 bytes.
  if (text && *text) {
    // A text the one-byte length cannot carry is not written (its length
    // byte alone would misplace every later byte of the body).
    if (!pack.AddByteLenStr(text)) return false;
  } else {
    pack.AddByte(0);
  }
  return SendPacked(2, pack);
}

bool CEmbedCmdHandler::SendSubCmd9Text(uint64_t id, uint8_t kind, const char* text, uint32_t length,
                                       uint32_t value32, bool trailingOne) {
  CBIPack pack;
  pack.AddQWord(id, true);
  pack.AddByte(kind);
  // A null text counts as empty whatever its length, since std::string must not be built from null
  // with a length.
  if (length == 0 || !text) {
    pack.AddWord(0, true);
  } else {
    // Copied at the given length, then written up to its first zero byte.
    const std::string copy(text, length);
    if (!pack.AddWordLenStr(copy.c_str(), true)) return false;
  }
  pack.AddDWord(value32, true);
  // Kind 2 ends with this extra byte and kind 3 does not: without text the bodies are 16 and 15
  // bytes.
  if (trailingOne) pack.AddByte(1);
  return SendPacked(9, pack);
}

bool CEmbedCmdHandler::SendSubCmd9Kind1(uint64_t id, uint32_t value32) {
  CBIPack pack;
  pack.AddQWord(id, true);
  pack.AddByte(1);
  // The zero text length keeps value32 at the offset it has in a kind 2 or 3 body without text,
  // namely 11.
  pack.AddWord(0, true);
  pack.AddDWord(value32, true);
  return SendPacked(9, pack);
}

bool CEmbedCmdHandler::SendSubCmd9Kind2(uint64_t id, const char* text, uint32_t length, uint32_t value32) {
  return SendSubCmd9Text(id, 2, text, length, value32, true);
}

bool CEmbedCmdHandler::SendSubCmd9Kind3(uint64_t id, const char* text, uint32_t length, uint32_t value32) {
  return SendSubCmd9Text(id, 3, text, length, value32, false);
}

bool CEmbedCmdHandler::SendSubCmd9Kind4(uint64_t id, uint32_t value32) {
  CBIPack pack;
  pack.AddQWord(id, true);
  pack.AddByte(4);
  pack.AddWord(0, true);
  pack.AddDWord(value32, true);
  return SendPacked(9, pack);
}

bool CEmbedCmdHandler::SendSubCmd11(uint64_t id, bool flag, uint32_t value32) {
  CBIPack pack;
  pack.AddQWord(id, true);
  // The flag stands where sub-command 9 has its kind; the rest matches a kind 1 body, 15 bytes in
  // all.
  pack.AddByte(flag ? 1 : 0);
  pack.AddWord(0, true);
  pack.AddDWord(value32, true);
  return SendPacked(11, pack);
}

bool CEmbedCmdHandler::SendSubCmd13(uint64_t id, uint8_t value8a, uint8_t value8b, uint16_t value16) {
  CBIPack pack;
  pack.AddQWord(id, true);
  pack.AddByte(value8a);
  pack.AddByte(value8b);
  pack.AddWord(value16, true);
  // A fixed zero word closes the body: 8 + 1 + 1 + 2 + 4 = 16 bytes.
  pack.AddDWord(0, true);
  return SendPacked(13, pack);
}

bool CEmbedCmdHandler::OnRecvEmbedPush(tagScPushPacketRecv* push) { return m_pPushJob->OnRecvScPush(push); }
