#include "avkit/client/AVContextIOS.h"

namespace corvane::av {

AVContextIOS::AVContextIOS(const Config& config) : AVContextImpl(config) {}

AVContextIOS::~AVContextIOS() = default;

}  // namespace corvane::av
