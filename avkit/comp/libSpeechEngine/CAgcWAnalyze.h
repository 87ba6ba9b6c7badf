// CAgcWAnalyze ("CAgcWAnalyze"): the gain analysis node of the wide-band
// gain control pair (see CAgcW.h).
#pragma once

#include "avkit/comp/libSpeechEngine/CAgcW.h"

class CAgcWAnalyze : public CAgcWParser {
 public:
  explicit CAgcWAnalyze(CAgcW* agc) : CAgcWParser("CAgcWAnalyze", agc) {}
};
