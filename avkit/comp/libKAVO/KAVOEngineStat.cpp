/*
 * Turns the status board's fields into a multi-line text report and keeps the single board that
 * the process shares. Writers store into the public fields directly, and a report reads them
 * without a lock, so the numbers in one report need not belong to the same instant.
 * GetEngineStatStr first refreshes the switches held by the attached nodes, then builds the whole
 * text in the board's own buffer, and only then copies it to the caller. Enable must have run for
 * a report to carry text, and Disable ends that.
 */
#include "avkit/comp/libKAVO/KAVOEngineStat.h"

#include <cstdio>
#include <cstring>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libKAVO/KavoEngineStatics.h"
#include "platform/Clock.h"

namespace kavo_engine_stat {

struct StreamTypeName {
  int32_t code;
  const char* name;
};

constexpr StreamTypeName kStreamTypeNames[] = {
    {0x1000, "AUDIO"},     {0x1001, "PCM"},     {0x1002, "SPEEX_MONO"},  {0x1003, "CELT_0_11_1"},
    {0x1004, "SPEEX_ST"},  {0x1005, "SPEEX_IS"}, {0x1006, "SILK"},       {0x1007, "CELT_AUDIO"},
    {0x1008, "G711_A"},    {0x1009, "G711_U"},  {0x100A, "AAC"},         {0x100B, "AAC_ELD"},
    {0x100C, "AAC_LC"},    {0x2000, "VIDEO"},   {0x3000, "MUX"},         {0x3001, "QTALK"},
    {0x3002, "RR_INTERNAL"}, {0x4000, "SUB"},   {0x5000, "MISC"},
};

constexpr int kTextChars = 1023;
constexpr int kDecoderLineChars = 255;
constexpr int kMaxDecoderLines = 6;

// Keeps the low 32 bits of the wall clock, which wrap about every 49.7 days. Differences must
// therefore be taken in uint32_t: from 0xFFFFFF00 to 0x00000300 is 0x400, or 1024 ms.
uint32_t NowMs() { return static_cast<uint32_t>(plat::Clock::current().unixMillis()); }

const char* OnOff(uint8_t flag) { return flag != 0 ? "ON" : "OFF"; }

}  // namespace kavo_engine_stat

CKAVOEngineStat::CKAVOEngineStat() : startTime(kavo_engine_stat::NowMs()), mode(KavoEngineMode()) {}

void CKAVOEngineStat::Enable() {
  startTime = kavo_engine_stat::NowMs();
  enabled = 1;
  KAVOLogPrint(1, __FILE__, __LINE__, "[%s] state: %s", "EnableEngineStatReport", "OPEN");
}

// The node pointers are not owned, so they are dropped here and no later report calls through
// them. They stay null after another Enable until someone sets them again.
void CKAVOEngineStat::Disable() {
  enabled = 0;
  prepNode = nullptr;
  echoNode = nullptr;
  KAVOLogPrint(1, __FILE__, __LINE__, "[%s] state: %s", "EnableEngineStatReport", "CLOSE");
}

// A linear search; the -1 of a field not yet set matches no entry and gives "UNKNOWN".
const char* CKAVOEngineStat::StreamTypeName(int32_t streamType) {
  for (const auto& entry : kavo_engine_stat::kStreamTypeNames) {
    if (entry.code == streamType) return entry.name;
  }
  return "UNKNOWN";
}

int32_t CKAVOEngineStat::GetEngineStatStr(char* engineStatStr, int32_t maxBufLen) {
  if (engineStatStr == nullptr || maxBufLen <= 0) {
    KAVOLogPrint(1, __FILE__, __LINE__, "engineStatStr: %p,maxBufLen: %d", static_cast<void*>(engineStatStr),
                 maxBufLen);
    return 0;
  }
  if (enabled == 0) {
    std::memset(engineStatStr, 0, static_cast<size_t>(maxBufLen));
    return 0;
  }
  // These switches are fetched at report time; without a node the flag last stored on the board is
  // printed.
  if (prepNode != nullptr) {
    agcFlag = prepNode->IsAGCEnabled() ? 1 : 0;
    vadFlag = prepNode->IsVADEnabled() ? 1 : 0;
  }
  if (echoNode != nullptr) nsFlag = echoNode->IsNSEnabled() ? 1 : 0;

  std::memset(text, 0, sizeof(text));
  const uint32_t seconds = (kavo_engine_stat::NowMs() - startTime) / 1000;
  // Arguments pair with the format by position, so a new field must be added to both at the same
  // place. Empty labels pad the second CAP and PLAY rows into alignment.
  const int written = std::snprintf(
      text, kavo_engine_stat::kTextChars,
      "V:%d M:%d %s_%s T:%ds\n%-4s:%-3s I:%d,%d F:%d,%d O:%d,%d\n%-4s:%-3s G:%.1fdB N:%.1fdB M:%.1fdB "
      "E:%.1fdB\n%-4s:%-3s\n%-4s:%-3s\n%-4s:%-3s %d,%d\n%-4s:%-3s hw:%d,%d sr:%d,%d\n%-4s %-3s "
      "%d,%d,%d,%d,%d\n%-4s:%-3s hw:%d,%d sr:%d,%d\n%-4s %-3s %d,%d,%d,%d,%d\n%-4s:%-3s %s %d,%d B:%d\n",
      version, mode, textA, textB, static_cast<int>(seconds), "AEC", kavo_engine_stat::OnOff(aecFlag), echoInput[0],
      echoInput[1], echoFarEnd[0], echoFarEnd[1], echoOutput[0], echoOutput[1], "AGC",
      kavo_engine_stat::OnOff(agcFlag), static_cast<double>(levels[0]), static_cast<double>(levels[1]),
      static_cast<double>(levels[2]), static_cast<double>(levels[3]), "NS", kavo_engine_stat::OnOff(nsFlag), "VAD",
      kavo_engine_stat::OnOff(vadFlag), "MIX", "", mixValues[0], mixValues[1], "CAP", "", captureFormat[0],
      captureFormat[1], captureFormat[2], captureFormat[3], "", "", captureMeter[0], captureMeter[1],
      captureMeter[2], captureMeter[3], captureMeter[4], "PLAY", "", playbackFormat[0], playbackFormat[1],
      playbackFormat[2], playbackFormat[3], "", "", playbackMeter[0], playbackMeter[1], playbackMeter[2],
      playbackMeter[3], playbackMeter[4], "ENC", "", StreamTypeName(encoderStreamType), encoderValues[0],
      encoderValues[1], encoderBitRate);
  if (written < 0) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[%s] ERROR CONST_STR, nWrittenInBytes: %d", "strcatAudioEngineStat",
                 written);
    text[0] = '\0';
  } else {
    int lines = 0;
    for (int32_t index = 0; index < kKavoDecoderStatSlots && lines < kavo_engine_stat::kMaxDecoderLines; ++index) {
      const KavoDecoderStatSlot& slot = decoders[index];
      // Inactive slots don't use up the line limit, and the slot index is printed: with only 0 and
      // 8 active, the rows are DEC0 and DEC8.
      if (slot.active == 0) continue;
      char line[kavo_engine_stat::kDecoderLineChars + 1] = {};
      const int length = std::snprintf(line, sizeof(line), "%-3s%d:%-3s %s %d,%d\n", "DEC", index, "",
                                       StreamTypeName(slot.streamType), slot.values[0], slot.values[1]);
      // Measured from the text itself, because snprintf returns the length it wanted, which
      // exceeds what is stored when the head was cut.
      const int used = static_cast<int>(std::strlen(text));
      // The limit leaves room for the terminator: 1000 characters used plus a line of 23 makes
      // 1023, and the copied zero fills the last of the 1024 bytes.
      if (length < 0 || length > kavo_engine_stat::kDecoderLineChars ||
          length > kavo_engine_stat::kTextChars - used) {
        KAVOLogPrint(1, __FILE__, __LINE__, "[%s] ERROR nLen, nLen: %d", "strcatAudioEngineStat", length);
        break;
      }
      std::memcpy(text + used, line, static_cast<size_t>(length) + 1);
      ++lines;
    }
  }

  std::memset(engineStatStr, 0, static_cast<size_t>(maxBufLen));
  const int32_t textLength = static_cast<int32_t>(std::strlen(text));
  // All or nothing, with space kept for a terminator: a 300-character report needs a buffer of at
  // least 301 bytes.
  if (textLength > 0 && textLength < maxBufLen) {
    std::memcpy(engineStatStr, text, static_cast<size_t>(textLength));
    return textLength;
  }
  return 0;
}

CKAVOEngineStat& KavoEngineStat() {
  // Held through a pointer that is never deleted, so threads still writing during process exit
  // find a live board.
  static CKAVOEngineStat* board = new CKAVOEngineStat();
  return *board;
}
