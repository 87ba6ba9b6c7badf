// corvane::av::AVContextIOS: the context the public layer creates. It adds
// nothing to AVContextImpl but its destructor, which runs the base's.
#pragma once

#include "avkit/client/AVContextImpl.h"

namespace corvane::av {

class AVContextIOS : public AVContextImpl {
 public:
  explicit AVContextIOS(const Config& config);
  ~AVContextIOS() override;
};

}  // namespace corvane::av
