/*
 * Replaces encoder parameters with numbers from an optional text file of key=value lines in the
 * document directory. Each line is cut at its first equals sign and its key looked up in two
 * tables that map names to struct members. Parameters the file does not name keep the caller's
 * values.
 */
#include "avkit/platform_client/AVGSDK/Common/AVGEncoderOverride.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "avkit/platform_client/Mobile/Common/TerminalInfo/TerminalInfo.h"

namespace avgencoverride_detail {

// A longer line is read in pieces, each taken as a line.
constexpr int kLineBuffer = 256;
// Lines shorter than this, their line feed counted, carry no setting.
constexpr size_t kMinLine = 3;

// Pairing a key with a member pointer lets one loop set any field; a new setting needs only a
// table row.
struct MainKey {
  const char* key;
  int32_t tagAVGMainEncParam::*field;
};
struct MiniKey {
  const char* key;
  int32_t tagAVGMiniEncParam::*field;
};

constexpr MainKey kMainKeys[] = {
    {"Codec", &tagAVGMainEncParam::Codec},   {"Width", &tagAVGMainEncParam::Width},
    {"Height", &tagAVGMainEncParam::Height}, {"BR", &tagAVGMainEncParam::BR},
    {"FPS", &tagAVGMainEncParam::FPS},       {"GopType", &tagAVGMainEncParam::GopType},
    {"GOP", &tagAVGMainEncParam::GOP},       {"Revuz", &tagAVGMainEncParam::Revuz},
    {"HwEnc", &tagAVGMainEncParam::HwEnc},   {"MINQP", &tagAVGMainEncParam::MINQP},
    {"MAXQP", &tagAVGMainEncParam::MAXQP},   {"RcVbvRate", &tagAVGMainEncParam::RcVbvRate},
};

constexpr MiniKey kMiniKeys[] = {
    {"MINIWidth", &tagAVGMiniEncParam::Width},     {"MINIHeight", &tagAVGMiniEncParam::Height},
    {"MINIBR", &tagAVGMiniEncParam::BR},           {"MINIFPS", &tagAVGMiniEncParam::FPS},
    {"MINIGopType", &tagAVGMiniEncParam::GopType}, {"MINIHwEnc", &tagAVGMiniEncParam::HwEnc},
};

// Edits the line in place. Keys must match exactly, so "Width =640" sets nothing, and a key given
// twice ends with its later value.
void applyLine(const tagAVGEncParamSet& set, char* line) {
  size_t length = strlen(line);
  if (length < kMinLine) return;
  if (line[length - 1] == '\n') line[length - 1] = '\0';
  char* equals = strchr(line, '=');
  if (!equals) return;
  *equals = '\0';
  const char* key = line;
  // Parsing stops at the first non-digit: "BR=800k" stores 800, and a value with no number stores
  // 0.
  long parsed = strtol(equals + 1, nullptr, 10);
  // Matters where long has 64 bits: 3000000000 becomes 2147483647 instead of wrapping to a
  // negative.
  if (parsed > INT32_MAX) parsed = INT32_MAX;
  if (parsed < INT32_MIN) parsed = INT32_MIN;
  int32_t value = static_cast<int32_t>(parsed);
  if (set.pMain) {
    for (const MainKey& entry : kMainKeys) {
      if (strcmp(key, entry.key) == 0) set.pMain->*entry.field = value;
    }
  }
  if (set.pMini) {
    for (const MiniKey& entry : kMiniKeys) {
      if (strcmp(key, entry.key) == 0) set.pMini->*entry.field = value;
    }
  }
}

}  // namespace avgencoverride_detail

int ApplyEncoderOverrideFile(const tagAVGEncParamSet& set) {
  namespace d = avgencoverride_detail;
  char dir[256];
  memset(dir, 0, sizeof dir);
  GetDocumentDir(dir);
  std::string path = std::string(dir) + "/" + kEncoderOverrideFileName;
  FILE* file = fopen(path.c_str(), "r");
  // No file is the normal case and gives the same result as an applied one.
  if (!file) return 1;
  char line[d::kLineBuffer];
  while (fgets(line, sizeof line, file)) d::applyLine(set, line);
  fclose(file);
  return 1;
}
