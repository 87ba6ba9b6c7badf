// Result codes shared by every operation of the audio engine: 32-bit
// signed, 0 success, small positive values steer enumerations and the data
// path, negative values are failures.
#pragma once

#include <cstdint>

inline constexpr int32_t KAVO_OK = 0;
inline constexpr int32_t KAVO_FALSE = 1;
inline constexpr int32_t KAVO_MORE_ITEMS = 2;
inline constexpr int32_t KAVO_NO_MORE_ITEM = 3;
inline constexpr int32_t KAVO_NEED_INPUT = 4;
// ProcessInput: the buffer was taken and outputs are ready to be pulled.
inline constexpr int32_t KAVO_OUTPUT_READY = 5;
// ProcessInput: the buffer was taken and there is nothing to hand on now.
inline constexpr int32_t KAVO_TAKEN_NO_OUTPUT = 6;
inline constexpr int32_t KAVO_GENERIC_ERROR = -1;
inline constexpr int32_t KAVO_OUT_OF_MEMORY = static_cast<int32_t>(0x80000000u);
inline constexpr int32_t KAVO_NULL_POINTER = static_cast<int32_t>(0x80000001u);
inline constexpr int32_t KAVO_INVALID_ARG = static_cast<int32_t>(0x80000002u);
inline constexpr int32_t KAVO_ERR_BUILD_TOPO = static_cast<int32_t>(0x80000003u);
inline constexpr int32_t KAVO_ERR_START_ENGINE = static_cast<int32_t>(0x80000004u);
inline constexpr int32_t KAVO_ERR_STOP_ENGINE = static_cast<int32_t>(0x80000005u);
inline constexpr int32_t KAVO_ITEM_NOT_FOUND = static_cast<int32_t>(0x80000006u);
// ProcessOutput: nothing is queued yet; the graph stops pulling.
inline constexpr int32_t KAVO_PULL_EMPTY = static_cast<int32_t>(0x80001001u);
