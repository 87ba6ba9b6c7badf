/*
 * Generates the field tables by repeated doubling and shares one immutable set, whose
 * function-local static makes concurrent first callers wait until it is complete.
 */
#include "avkit/comp/libSpeechEngine/FECFieldTables.h"

void CFECFieldTables::Build(CFECFieldTables* out) {
  uint32_t value = 1;
  out->log[0] = 0;
  for (int i = 0; i < kOrder; ++i) {
    out->exp[i] = static_cast<uint8_t>(value);
    out->log[value] = static_cast<uint8_t>(i);
    value <<= 1;
    // Doubling 0x80 gives 0x100, reduced to 0x1D, so value stays a valid log index.
    if (value & 0x100) value ^= kPolynomial;
  }
}

const CFECFieldTables& CFECFieldTables::Instance() {
  static const CFECFieldTables tables = [] {
    CFECFieldTables built;
    Build(&built);
    return built;
  }();
  return tables;
}
