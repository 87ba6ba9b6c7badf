// CAgcWProcess ("CAgcWProcess"): the gain processing node of the wide-band
// gain control pair (see CAgcW.h).
#pragma once

#include "avkit/comp/libSpeechEngine/CAgcW.h"

class CAgcWProcess : public CAgcWParser {
 public:
  explicit CAgcWProcess(CAgcW* agc) : CAgcWParser("CAgcWProcess", agc) {}
};
