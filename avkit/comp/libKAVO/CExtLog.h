// The audio engine's log sink: every finished engine log line ends here and
// goes either to the log callback that the host application installed or,
// without one, to the platform's console log. Also the path helper of the
// nodes that write diagnostic dump files.
#pragma once

// A log line receiver.
class CLog {
 public:
  virtual ~CLog() = default;
  virtual void Print(const char* line) = 0;
};

// Forwards a line unchanged to the installed callback (under the sink's
// reader lock, so any number of threads print at once), else writes it to
// the console log after releasing the lock.
class CExtLog : public CLog {
 public:
  void Print(const char* line) override;
};

using KavoLogCallback = void (*)(const char* line);

// Installs the process-wide log callback (null removes it); waits for the
// calls in progress. Returns 0.
int SetLogCallback(KavoLogCallback callback);

// The size of the out buffer that BuildDumpFilePath fills.
inline constexpr int kKavoDumpPathBytes = 1024;

// Writes into `outPath` (kKavoDumpPathBytes bytes) the path of `fileName`
// inside the folder "KAVO_DBG_DUMP" of the Documents folder, creating the
// folder (or using Documents itself when it cannot be made). A path that
// would not fit leaves the buffer empty; so does a null name.
void BuildDumpFilePath(const char* fileName, char* outPath);
