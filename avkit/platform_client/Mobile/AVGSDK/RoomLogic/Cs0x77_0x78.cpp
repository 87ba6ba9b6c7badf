/*
 * Builds the body of command 0x77 and unpacks the item list of reply 0x78. A job fills a send
 * record through NewDataSend and hands it to SendCmdData; the codec writes that record and later
 * fills the reply record item by item. Callback then passes the reply's slots and mask to the
 * listener, which the job lets go of first.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x77_0x78.h"

#include <cstring>

#include "avkit/XPlatform/xputil/CBIPack.h"

namespace Cs0x77_0x78 {

namespace {
uint32_t maskBitOf(uint16_t number) {
  if (number == 1) return kMaskItem1;
  if (number == 2) return kMaskItem2;
  // Items 4 and 5 share a bit, so 0x10 alone does not tell which of them arrived.
  if (number == 4 || number == 5) return kMaskItem4And5;
  return 0;
}

// One item's payload, read inside its own bytes: value, text length, text.
void readItemPayload(const unsigned char* bytes, uint32_t length, tagItem& item) {
  CBIPack pack;
  if (bytes && length) pack.SetUnpackBuf(bytes, length, true);
  // Each early return keeps what was read so far: a payload that ends after the value leaves the
  // value set and the text empty.
  if (!bicodec::ReadField(pack, item.dwValue)) return;
  uint32_t textLength = 0;
  if (!bicodec::ReadField(pack, textLength)) return;
  if (textLength == 0) return;
  const unsigned char* text = nullptr;
  if (!pack.GetBufPtr(&text, textLength)) {
    PrintBrokenCodecFail();
    return;
  }
  if (!Utf8ToBIStrU16(reinterpret_cast<const char*>(text), textLength, item.strText))
    item.strText.Clear();
}
}  // namespace

bool CCmdCodec::EncodeBody() {
  return m_pEncPack->AddDWord(m_pSend->dwMicValue, true) &&
         m_pEncPack->AddBuf(m_pSend->cData1, kBlockBytes) &&
         m_pEncPack->AddBuf(m_pSend->cData2, kBlockBytes);
}

void CCmdCodec::DecodeBody(tag_st_obj*) {
  uint16_t count = 0;
  if (!Read(count)) return;
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t number = 0;
    uint16_t length = 0;
    if (!Read(number) || !Read(length)) return;
    const unsigned char* payload = nullptr;
    // Taking the declared length here keeps the list aligned whatever the item holds: with length
    // 12, the next number is read 12 bytes on, even if the item's text ends sooner.
    if (length && !m_pDecPack->GetBufPtr(&payload, length)) {
      PrintBrokenCodecFail();
      return;
    }
    // Unknown numbers are skipped only after their payload has been consumed.
    if (number < 1 || number > kItemSlots) continue;
    tagItem& slot = m_pReply->items[number - 1];
    // A repeated number overwrites its slot, so the earlier value and text are cleared first.
    slot.dwValue = 0;
    slot.strText.Clear();
    readItemPayload(payload, length, slot);
    m_pReply->dwMask |= maskBitOf(number);
  }
}

tagDataSend* MicSetDataJop::NewDataSend(int32_t micValue, const uint8_t (&data)[32]) {
  tagDataSend* send = new tagDataSend();
  send->dwMicValue = static_cast<uint32_t>(micValue);
  std::memcpy(send->cData1, data, kBlockBytes);
  std::memcpy(send->cData2, data + kBlockBytes, kBlockBytes);
  return send;
}

bool MicSetDataJop::SetData(int32_t micValue, const uint8_t (&data)[32]) {
  tagDataSend* send = NewDataSend(micValue, data);
  const bool sent = SendCmdData(send, 1);
  // Gives back the reference from NewDataSend, whether or not the send succeeded.
  send->Release();
  return sent;
}

bool MicSetDataJop::MicChangeData(int32_t micValue, const uint8_t (&data)[32],
                                  IAVMicChangeDataCallback* callback) {
  tagDataSend* send = NewDataSend(micValue, data);
  const bool sent = SendCmdData(send, 1, callback);
  send->Release();
  return sent;
}

void MicSetDataJop::Callback(int32_t result, tagDataSend*, tagDataReply* reply) {
  IAVMicChangeDataCallback* callback = GetCallback();
  if (!callback) return;
  // This reference keeps the listener alive once SetCallback(nullptr) has dropped the job's hold
  // on it.
  callback->AddRef();
  SetCallback(nullptr);
  // Lets the listener index five slots even when there is no reply.
  static const tagItem kNoItems[kItemSlots];
  callback->OnMicChangeData(result, reply, reply ? reply->items : kNoItems,
                            reply ? reply->dwMask : 0);
  callback->Release();
}

}  // namespace Cs0x77_0x78
