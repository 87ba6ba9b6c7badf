// Nalvo64_LogPrint: the login kit's log lines, written into the access
// layer's log with the tag "SGN" as "[file][line]function message", and
// echoed to the console when their level is at most the console level.
#pragma once

#include <cstdint>
#include <string>

void Nalvo64_LogPrint(int32_t level, const char* file, uint32_t line, const char* function,
                      const std::string& message);

// 0 (the start) echoes nothing; process-wide.
void Nalvo64_SetConsoleLogLevel(int32_t level);

#define NALVO64_LOG(level, message) Nalvo64_LogPrint(level, __FILE__, __LINE__, __func__, message)
