// The one formatter through which all audio engine code writes its log
// lines (the graph, the nodes, later the engine object and the devices).
// Messages carry their own "[INFO]" / "[WARNING]" / "[ERROR]" tags; the
// level decides whether the line is written at all (level 0 never is).
#pragma once

void KAVOLogPrint(int level, const char* sourcePath, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
