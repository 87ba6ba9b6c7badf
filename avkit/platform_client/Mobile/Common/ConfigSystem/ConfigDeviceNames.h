// The model names of the configuration system's Apple device codes (the
// codes the AV context's own model detection gives), sent as the device
// name of the client-info request.
#pragma once

#include <cstdint>

// The model name of `code`; "" for a code without one.
const char* GetAppleDeviceName(uint32_t code);
