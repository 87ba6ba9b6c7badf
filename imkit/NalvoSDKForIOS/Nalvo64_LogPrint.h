// Nalvo64_LogPrint: the login kit's log lines, written into the access
// layer's log with the tag "SGN" as "[file][line]function message".
#pragma once

#include <cstdint>
#include <string>

void Nalvo64_LogPrint(int32_t level, const char* file, uint32_t line, const char* function,
                      const std::string& message);

#define NALVO64_LOG(level, message) Nalvo64_LogPrint(level, __FILE__, __LINE__, __func__, message)
