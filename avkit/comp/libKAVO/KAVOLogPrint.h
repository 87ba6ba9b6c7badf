// The one formatter through which all audio engine code writes its log
// lines: "[KAVO] [level] [file:line] $ message", at most 512 characters,
// handed to the log sink CExtLog. Messages carry their own "[INFO]" /
// "[WARNING]" / "[ERROR]" tags; the level (0 DEBUG, 1 INFO, 2 WARNING,
// 3 ERROR) names the line, and level 0 is never written.
#pragma once

void KAVOLogPrint(int level, const char* sourcePath, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The base name of `path` as POSIX basename finds it, without copying: the
// last component (trailing slashes not counted), "/" for a path of slashes
// only, "." for an empty or null path.
void KavoBaseName(const char* path, const char** start, int* length);
