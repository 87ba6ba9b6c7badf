// LogWriter: the one log sink of the AV kit. Every AV component writes its
// lines through LogWriter::Print, which formats them (time, level letter,
// thread, module, source location, message) and hands them to the day's
// file "RURIRI_YYYYMMDD.log" in the log directory, to the console and to
// the callback that the public interface installs.
//
// One instance per process, made with `new` on first use and never
// destroyed: AV threads that are never joined may still log while the
// process's statics go away. Destroy() only clears the instance pointer
// that call sites read, after which they log nothing until the next
// GetInstance() sets it again.
//
// Dates (the day's file name, the roll-over at local midnight, the deletion
// of old files) are local time of plat::Clock in the platform's default
// time zone. Thread-safe: Print is called from every AV thread.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

class LogWriter {
 public:
  // Receives every written line with its level; its answer is Print's.
  using PrintCallback = int (*)(const char* line, int level);

  // The file is truncated and rewritten from the start past this size.
  static constexpr int32_t kMaxFileSize = 52428800;
  // The file is closed and reopened every this many lines.
  static constexpr int32_t kReopenLines = 100;
  // A formatted line holds at most this many characters.
  static constexpr int kMaxLineLength = 1022;
  static constexpr int kDefaultThreshold = 4;

  // The instance (made on first call); the instance pointer is set by the
  // first call and by the first call after Destroy.
  static LogWriter* GetInstance();
  // The pointer that call sites read: null before the first GetInstance
  // and from Destroy to the next GetInstance.
  static LogWriter* Instance();

  // Writes one line through `writer` (nothing for a null writer, a null
  // module, file, function or format, or a level above the threshold).
  // Answers the callback's answer when a callback is set, else the result
  // of the last output step (bytes written, or the console's printf
  // result), 0 when nothing was written.
  static int Print(LogWriter* writer, int level, const char* module, const char* file, int line,
                   const char* function, const char* format, ...)
      __attribute__((format(printf, 7, 8)));
  static int VPrint(LogWriter* writer, int level, const char* module, const char* file, int line,
                    const char* function, const char* format, va_list args)
      __attribute__((format(printf, 7, 0)));

  // Stores the callback, then turns file logging on or off: with enable
  // on, old files of the directory are deleted and the day's file is
  // opened for appending with its banner. False when that file cannot be
  // opened (file logging stays off; console and callback still work).
  bool SetLogParam(bool enable, bool console, const char* directory, PrintCallback callback);
  // Fills a 256-byte buffer with the default directory (the documents
  // directory); a null buffer does nothing.
  void GetLogDir(char* buffer);
  // The log directory in force (empty while file logging is off).
  std::string GetDir();
  // Lines with a level above this are dropped.
  void SetLogLevel(int level);
  int GetLogLevel() const;

  // Logs "LogWriter::Destroy()" and clears the instance pointer.
  static void Destroy();

  // Tests: closes the file and puts the instance back as made (default
  // directory, flags off, no callback, threshold 4, dates of now) and the
  // instance pointer back in place.
  static void resetForTesting();

 private:
  LogWriter();
  ~LogWriter() = delete;

  struct LocalDate {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
  };

  void resetFields();
  bool configureLocked(bool enable, bool console, const char* directory);
  void deleteOldFiles(const LocalDate& today);
  bool openFileLocked(const char* mode, bool banner);
  void closeFile();
  // The same, for a caller that holds fileMutex_.
  void closeFileHeld();
  int writeToFile(const char* line, size_t length);
  // Runs the day check; copies what the line's output needs.
  void checkDay(const LocalDate& now, bool* enabled, bool* console, PrintCallback* callback);

  // Serialises configuration changes and the day check with its re-open.
  std::mutex configMutex_;
  // Guards the file, its size and its line count.
  std::mutex fileMutex_;

  std::string path_;
  std::string directory_;
  bool enabled_ = false;
  bool console_ = false;
  bool fileOpen_ = false;
  PrintCallback callback_ = nullptr;
  FILE* file_ = nullptr;
  int32_t fileSize_ = 0;
  int32_t lineCount_ = 0;
  LocalDate current_;
  LocalDate saved_;
  std::atomic<int> threshold_{kDefaultThreshold};
};
