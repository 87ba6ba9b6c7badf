/*
 * Answers null for every configuration, so callers receive no context.
 */
#include "avkit/client/Config/AVContextIOS.h"

namespace corvane::av {

AVContext* AVContextIOS(const AVContextConfig& config) {
  (void)config;
  return nullptr;
}

}  // namespace corvane::av
