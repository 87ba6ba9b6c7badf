// The factory of the iOS AV context, which the public context's start
// calls with its configuration. The context itself comes with its own
// work; until then the factory makes none.
#pragma once

namespace corvane::av {

class AVContext;
struct AVContextConfig;

// A new context for `config`, owned by the caller; null while the kit has
// no context to make.
AVContext* AVContextIOS(const AVContextConfig& config);

}  // namespace corvane::av
