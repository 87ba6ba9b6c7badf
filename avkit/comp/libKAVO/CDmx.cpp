/*
 * Sorts packets from one input pin onto output channels, one channel per source key. ProcessInput
 * parses a packet, finds or assigns its channel and keeps the buffer there as `pending`;
 * ProcessOutput, called per pin, hands it on. A channel whose stream ended, timed out or was
 * displaced has newStream set, and its pin first delivers an empty end-of-stream buffer. Enter and
 * Leave report changes to the registry, its event sink and the statistics board.
 */
#include "avkit/comp/libKAVO/CDmx.h"

#include "avkit/comp/libKAVO/CQTPacket.h"
#include "avkit/comp/libKAVO/KAVOEngineStat.h"
#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/CParserRegistry.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/Clock.h"

namespace {
// Sent to the event sink for entering and leaving alike; kDmxEventSenderLeft goes through the
// registry's notification and only for leaving.
constexpr int32_t kDmxEventChannel = 3000;
constexpr int32_t kDmxEventSenderLeft = 3002;
// ProcessInput: taken, the graph drives the output pins.
constexpr int32_t kDmxDriveOutputs = 5;
constexpr int32_t kDmxAllocSize = 10;
const char* const kDmxEnter = "Enter";
const char* const kDmxLeave = "Leave";

int32_t DmxStreamType(CParStrmType** out) {
  if (out == nullptr) return KAVO_INVALID_ARG;
  return CParStrmType::CreatePacketType(out);
}
}  // namespace

CDmx::CDmx() : CParserBase("dmx") { channels_.resize(kDefaultChannels); }

CDmx::~CDmx() {
  for (Channel& c : channels_) KavoSafeRelease(c.pending);
}

int32_t CDmx::SetChannelCount(int32_t count) {
  if (count <= 0) return KAVO_INVALID_ARG;
  // The references must be given up before assign overwrites the channels that hold them.
  for (Channel& c : channels_) KavoSafeRelease(c.pending);
  channels_.assign(static_cast<size_t>(count), Channel{});
  // The old position could lie outside a smaller channel list.
  searchStart_ = 0;
  lastChannel_ = -1;
  return KAVO_OK;
}

int32_t CDmx::ChannelStateOf(int32_t channel) const {
  if (channel < 0 || channel >= ChannelCount()) return -1;
  return channels_[channel].state;
}

uint64_t CDmx::ChannelSource(int32_t channel) const {
  if (channel < 0 || channel >= ChannelCount()) return 0;
  return channels_[channel].source;
}

void CDmx::UpdateBoardChannel(int32_t channel, uint64_t key, bool inUse) {
  // The board has its own fixed size. A channel beyond it still carries packets; only its
  // statistics are skipped, with a log line.
  if (channel < 0 || channel >= kBoardChannels) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[%s], WRONG nChIdex!!,nChIdex: %d", "addDeleteDecChannel", channel);
    return;
  }
  KavoDecoderStatSlot& slot = KavoEngineStat().decoders[channel];
  slot.reserved = inUse ? static_cast<int32_t>(key & 0xFFFFFFFFu) : 0;
  slot.active = inUse ? 1 : 0;
}

void CDmx::RaiseChannelEvent(uint64_t key, int32_t entered) {
  CParserRegistry* registry = Registry();
  if (registry != nullptr && registry->EventSink() != nullptr) {
    registry->EventSink()->OnEngineEvent(kDmxEventChannel, static_cast<int32_t>(key), entered);
  }
}

// Only reports: state, newStream and pending are left to the caller. It reads the key from the
// channel, so it has to run before Enter stores a new one.
void CDmx::Leave(int32_t channel) {
  const uint64_t key = channels_[channel].source;
  KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] Dmx -- Channel Changed [%ld] [%s]\n", static_cast<long>(key),
               kDmxLeave);
  RaiseChannelEvent(key, 0);
  if (CParserRegistry* registry = Registry()) {
    // The 64-bit key travels as its low and high halves: 0x200000005 is sent as 5 and 2.
    registry->NotifyEvent(kDmxEventSenderLeft, static_cast<int32_t>(key & 0xFFFFFFFFu),
                          static_cast<int32_t>(key >> 32));
  }
  UpdateBoardChannel(channel, key, false);
}

// Leaves newStream and pending alone. A channel reused before its end of stream was delivered thus
// still sends that first, ahead of the new source's packet.
void CDmx::Enter(int32_t channel, uint64_t key) {
  Channel& c = channels_[channel];
  c.state = kActive;
  c.source = key;
  KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] Dmx -- Channel Changed [%ld] [%s]\n", static_cast<long>(key),
               kDmxEnter);
  RaiseChannelEvent(key, 1);
  UpdateBoardChannel(channel, key, true);
}

void CDmx::CheckTimeouts(int64_t now) {
  for (int32_t i = 0; i < ChannelCount(); ++i) {
    Channel& c = channels_[i];
    // A silence of exactly kTimeoutAfter still counts as active.
    if (c.state == kActive && now - c.lastTime > kTimeoutAfter) {
      Leave(i);
      c.state = kEnded;
      c.newStream = true;
    }
  }
}

int32_t CDmx::ProcessInput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (buffer == nullptr) {
    // A call without a buffer serves as a timer tick. Milliseconds times 10000 gives units of 100
    // ns, the scale on which lastTime is compared.
    CheckTimeouts(plat::Clock::current().unixMillis() * 10000);
    return kDmxDriveOutputs;
  }
  QTPacketInfo info;
  const uint8_t* data = buffer->Payload();
  // The order matters: Parse runs only on a non-null payload with a positive length. A packet that
  // fails here changes no channel.
  if (data == nullptr || buffer->length <= 0 || CQTPacket::Parse(data, buffer->length, &info) != 0) {
    return KAVO_TAKEN_NO_OUTPUT;
  }
  // The source id carried by the buffer takes precedence over the packet's sender id. The high
  // half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
  const uint64_t key = (buffer->flags & KAVO_BUF_SOURCE_ID_VALID) != 0
                           ? (static_cast<uint64_t>(buffer->sourceIdHigh) << 32) | buffer->sourceIdLow
                           : static_cast<uint64_t>(info.senderId);
  const int64_t time = buffer->arrivalTime;
  // End of stream: a version 1 packet with control code 1.
  const bool eos = info.version == 1 && info.controlCode == 1;

  const int32_t n = ChannelCount();
  int32_t firstFree = -1;
  int32_t firstEnded = -1;
  int32_t oldest = -1;
  int32_t found = -1;
  // Starts at searchStart_ and wraps round: with 4 channels and a start of 3 it visits 3, 0, 1, 2.
  // A match ends the scan early, so the free, ended and oldest candidates are used only when the
  // whole list has been searched.
  for (int32_t step = 0; step < n; ++step) {
    const int32_t i = (searchStart_ + step) % n;
    const Channel& c = channels_[i];
    if (c.state == kFree) {
      if (firstFree < 0) firstFree = i;
    } else if (c.state == kEnded) {
      if (firstEnded < 0) firstEnded = i;
    } else {
      if (c.source == key) {
        found = i;
        break;
      }
      if (oldest < 0 || c.lastTime < channels_[oldest].lastTime) oldest = i;
    }
  }
  int32_t channel = found;
  if (found >= 0) {
    if (eos) {
      Channel& c = channels_[found];
      KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] Dmx -- Recieve Eos [%ld]\n", static_cast<long>(key));
      // A packet still pending is kept; newStream makes the pin send the end of stream before it.
      // The end packet itself is not stored.
      c.state = kEnded;
      c.newStream = true;
      Leave(found);
      searchStart_ = (found + 1) % n;
      lastChannel_ = -1;
      return kDmxDriveOutputs;
    }
  } else {
    // An end from a source without a channel must not occupy one.
    if (eos) {
      lastChannel_ = -1;
      return KAVO_TAKEN_NO_OUTPUT;
    }
    if (firstFree >= 0) {
      channel = firstFree;
    } else if (firstEnded < 0) {
      // With every channel active, the one silent longest gives way only if this packet arrived
      // more than kEvictAfter after its last one. Otherwise the new source's packet is dropped,
      // and the outputs are still driven.
      if (oldest < 0 || time <= channels_[oldest].lastTime + kEvictAfter) {
        lastChannel_ = -1;
        return kDmxDriveOutputs;
      }
      Leave(oldest);
      channel = oldest;
      // Separates the two sources on this pin with an end of stream. An ended channel, chosen
      // below, had the flag set when it ended.
      channels_[channel].newStream = true;
    } else {
      channel = firstEnded;
    }
    Enter(channel, key);
  }
  // The next search begins here, so consecutive packets of one source match at the first step.
  searchStart_ = channel;
  lastChannel_ = channel;
  Channel& c = channels_[channel];
  // One buffer per channel: a packet that comes before ProcessOutput has taken the previous one
  // replaces it.
  KavoAssignRef(c.pending, buffer);
  c.lastTime = time;
  // Runs after lastTime is set, so the current channel has an age of 0 and only silent ones can
  // expire.
  CheckTimeouts(time);
  return kDmxDriveOutputs;
}

int32_t CDmx::ProcessOutput(int32_t pin, CDatBuf* buffer) {
  if (pin < 0 || pin >= ChannelCount()) return KAVO_INVALID_ARG;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  Channel& c = channels_[pin];
  // Sent once, as an empty buffer. KAVO_MORE_ITEMS tells the caller to ask this pin again when a
  // packet is waiting behind it.
  if (c.newStream) {
    c.newStream = false;
    buffer->flags = KAVO_BUF_END_OF_STREAM;
    buffer->length = 0;
    return c.pending != nullptr ? KAVO_MORE_ITEMS : KAVO_NO_MORE_ITEM;
  }
  // The usual answer for a pin that got nothing in this round; the caller's buffer is left
  // untouched.
  if (c.pending == nullptr) return KAVO_GENERIC_ERROR;
  CDatBuf::CopyAttr(c.pending, buffer);
  // Has to follow CopyAttr, which still reads the pending buffer.
  KavoSafeRelease(c.pending);
  return KAVO_NO_MORE_ITEM;
}

int32_t CDmx::GetInputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_INVALID_ARG;
  *count = 1;
  return KAVO_OK;
}

int32_t CDmx::GetOutputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_INVALID_ARG;
  *count = ChannelCount();
  return KAVO_OK;
}

int32_t CDmx::GetInputType(int32_t pin, int32_t index, CParStrmType** out) {
  if (pin != 0) return KAVO_INVALID_ARG;
  // One type is offered per pin; any other index ends the enumeration.
  if (index != 0) return KAVO_NO_MORE_ITEM;
  return DmxStreamType(out);
}

// The type itself is not examined, only the pin number.
int32_t CDmx::SetInputType(int32_t pin, const CParStrmType*) { return pin == 0 ? KAVO_OK : KAVO_INVALID_ARG; }

int32_t CDmx::GetOutputType(int32_t pin, int32_t index, CParStrmType** out) {
  if (pin < 0 || pin >= ChannelCount()) return KAVO_INVALID_ARG;
  if (index != 0) return KAVO_NO_MORE_ITEM;
  return DmxStreamType(out);
}

int32_t CDmx::SetOutputType(int32_t pin, const CParStrmType*) {
  return pin >= 0 && pin < ChannelCount() ? KAVO_OK : KAVO_INVALID_ARG;
}

int32_t CDmx::GetInputAllocInfo(int32_t, tagPinAllocInfo* info) {
  if (info == nullptr) return KAVO_INVALID_ARG;
  *info = {1, kDmxAllocSize, 0};
  return KAVO_OK;
}

int32_t CDmx::GetOutputAllocInfo(int32_t, tagPinAllocInfo* info) {
  if (info == nullptr) return KAVO_INVALID_ARG;
  *info = {1, kDmxAllocSize, 0};
  return KAVO_OK;
}

// Keeps the number of channels, so searchStart_ stays within range. The release comes first
// because the assignment would overwrite the pointer.
void CDmx::ResetChannels() {
  for (Channel& c : channels_) {
    KavoSafeRelease(c.pending);
    c = Channel{};
  }
}

int32_t CDmx::Init() {
  ResetChannels();
  // Subscribes the listener to the event that Leave sends. Both the listener and the registry have
  // to be set before Init, or no subscription is made.
  if (listener_ != nullptr && Registry() != nullptr) Registry()->AddEventNotify(kDmxEventSenderLeft, listener_);
  return KAVO_OK;
}

int32_t CDmx::Uninit() {
  ResetChannels();
  return KAVO_OK;
}
