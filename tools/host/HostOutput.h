// HostOutput: the host's standard output carries the host's own output
// alone: the launched window's tree, the commands' answers and the SMS
// lines. The kits print their log lines to the process's standard output
// and the system console's lines (plat::ConsoleLog) go to standard error;
// with --verbose both go to standard error, without it nowhere (the kits'
// log files in the data folder are written either way). The host's own
// report ("tavolen: ...") stays on standard error.
#pragma once

#include <string>

namespace host {

// Gives std::cout the process's standard output to itself and points what
// anything else prints there at standard error (`verbose`) or at nothing;
// the console's lines follow. Once, before the platform starts; false with
// `error` set when the output could not be moved.
bool separateOutput(bool verbose, std::string* error);

}  // namespace host
