// The reliable-UDP settings that the room's QoS pushes carry: the block of
// the binary QoS push read into sender and receiver parameters, and the
// calls that hand such parameters to the command processor.
#pragma once

#include <cstdint>

class ICoreCsProcessor;
struct tagUDTRecvParams;
struct tagUDTSendParams;
namespace Sc0x11B_0x11C {
struct tagUDTParam;
}

// The block is at least this long, else it is ignored.
inline constexpr uint32_t kAVGUDTParamBlockMin = 17;

// Reads the block (big-endian; enable u8, then u16 queue period, minimum
// and maximum resend, RTT delta, first re-get time, data request interval,
// receiver spare value, timeline delta maximum, maximum resend count; a
// field past the bytes stays 0). False, leaving the records untouched,
// when the block is too short or its enable byte is 0.
bool AVGReadUDTParamBlock(const uint8_t* bytes, uint32_t length, tagUDTSendParams* send,
                          tagUDTRecvParams* recv);

// Reliable UDP on, its sender started, version 2 when `udtVersion` is above
// 0, then the parameters, in that order.
void AVGApplyUDTParams(ICoreCsProcessor* processor, int32_t udtVersion, const tagUDTSendParams& send,
                       const tagUDTRecvParams& recv);

// The reliable-UDP parameters of the protobuf QoS push, split into the
// sender's and receiver's records (each value taken as 16 bits).
// `timelineDelta` is the room's UDT limits timeline, 1500 without limits.
// False, leaving both untouched, when the push does not enable them.
bool AVGUDTParamsFromQosPush(const Sc0x11B_0x11C::tagUDTParam& param, uint32_t timelineDelta,
                             tagUDTSendParams* send, tagUDTRecvParams* recv);
