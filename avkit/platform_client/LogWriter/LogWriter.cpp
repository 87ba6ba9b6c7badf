/*
 * Turns one printf-style call into a fixed-column line and sends it to the day's file, the console
 * and a callback. VPrint drops lines above the threshold, lets checkDay roll the file over when
 * the local date has changed, then builds the line in a stack buffer. configMutex_ covers the
 * settings and the roll-over, fileMutex_ the open file; where both are needed, configMutex_ is
 * taken first. The methods ending in Locked expect configMutex_ to be held already, and
 * closeFileHeld expects fileMutex_.
 */
#include "avkit/platform_client/LogWriter/LogWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "avkit/XPlatform/xputil/xpthread.h"
#include "avkit/platform_client/Mobile/Common/TerminalInfo/TerminalInfo.h"
#include "platform/CalendarTimeZone.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"

namespace logwriter_detail {

constexpr const char* kFileNameFormat = "RURIRI_%04d%02d%02d.log";
constexpr const char* kStartLine = "Start to print log. Process ID[%d]\n";
constexpr const char* kHeaderLine =
    "Time                    | L | Thread       | Module  | Source File:Line:Function                                          | Content\n";
// Indexed by the level, so 4 prints E and 5 prints D; a level outside 0 to 5 prints a question
// mark.
constexpr const char* kLevelLetters = "UIFAED";
constexpr int kBannerStars = 144;
constexpr size_t kTimeWidth = 23;
constexpr size_t kThreadWidth = 12;
constexpr size_t kModuleWidth = 7;
constexpr size_t kSourceWidth = 66;
// A function text without "::" that does not fit keeps this many of its
// last characters.
constexpr size_t kFunctionTail = 29;
constexpr size_t kDirBufferSize = 256;

// Read by every logging thread while a context's end or a test clears or
// sets it.
std::atomic<LogWriter*> g_instance{nullptr};

struct LocalMoment {
  struct tm fields {};
  int millis = 0;
};

// Adds the zone's offset to the Unix seconds and splits the sum with gmtime_r, which gives local
// fields without the C library's own time zone.
LocalMoment localNow() {
  int64_t ms = plat::Clock::current().unixMillis();
  int64_t seconds = ms / 1000;
  int millis = static_cast<int>(ms % 1000);
  // Division rounds toward zero, so a time before 1970 needs a borrow: -1 ms gives second 0 and -1
  // ms, corrected to second -1 and 999 ms.
  if (millis < 0) {
    millis += 1000;
    seconds -= 1;
  }
  int64_t local = seconds + plat::TimeZone::defaultTimeZone().secondsFromGmt(seconds);
  time_t t = static_cast<time_t>(local);
  LocalMoment out;
  gmtime_r(&t, &out.fields);
  out.millis = millis;
  return out;
}

std::string fileNameOf(int year, int month, int day) {
  char name[64];
  snprintf(name, sizeof name, kFileNameFormat, year, month, day);
  return name;
}

std::string joinPath(const std::string& directory, const std::string& name) {
  if (directory.empty() || directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

std::string defaultDirectory() {
  char buffer[kDirBufferSize];
  memset(buffer, 0, sizeof buffer);
  GetDocumentDir(buffer);
  return buffer;
}

// Copies up to `width` characters of `text` to `out` (the rest stays the
// spaces the buffer was filled with).
void putField(char* out, const char* text, size_t width) {
  // Reads at most width characters and copies no terminator, so a longer text is cut and the next
  // column stays intact.
  size_t n = strnlen(text, width);
  memcpy(out, text, n);
}

const char* lastComponent(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// "file:line:function", the function shortened when it does not fit.
void formatSource(char* out, const char* file, int line, const char* function) {
  char prefix[kSourceWidth * 2 + 32];
  int prefixLength = snprintf(prefix, sizeof prefix, "%s:%d:", lastComponent(file), line);
  if (prefixLength < 0) prefixLength = 0;
  size_t used = static_cast<size_t>(prefixLength) < sizeof prefix
                    ? static_cast<size_t>(prefixLength)
                    : sizeof prefix - 1;
  // What the 66-character column leaves for the function: "LogWriter:78:" takes 13, so 53 remain.
  size_t room = used < kSourceWidth ? kSourceWidth - used : 0;
  const char* shown = function;
  size_t functionLength = strlen(function);
  if (functionLength > room) {
    const char* scope = nullptr;
    // Ends on the last "::", so a too long "a::b::c" is shown as "c".
    for (const char* p = strstr(function, "::"); p; p = strstr(p + 2, "::")) scope = p;
    if (scope) {
      shown = scope + 2;
    } else if (functionLength > kFunctionTail) {
      shown = function + (functionLength - kFunctionTail);
    }
  }
  char source[kSourceWidth + 1];
  // A name that is still too long is cut here at 66 characters.
  snprintf(source, sizeof source, "%.*s%s", static_cast<int>(used), prefix, shown);
  putField(out, source, kSourceWidth);
}

}  // namespace logwriter_detail

LogWriter::LogWriter() { resetFields(); }

// Leaves file_ and its counters alone, so an open file must be closed first, as resetForTesting
// does. With saved_ equal to current_, the next line causes no roll-over.
void LogWriter::resetFields() {
  namespace d = logwriter_detail;
  directory_ = d::defaultDirectory();
  d::LocalMoment now = d::localNow();
  current_ = {now.fields.tm_year + 1900, now.fields.tm_mon + 1, now.fields.tm_mday,
              now.fields.tm_hour};
  saved_ = current_;
  path_ = d::joinPath(directory_, d::fileNameOf(current_.year, current_.month, current_.day));
  enabled_ = false;
  console_ = false;
  fileOpen_ = false;
  callback_ = nullptr;
  threshold_ = kDefaultThreshold;
}

LogWriter* LogWriter::GetInstance() {
  static LogWriter* const instance = [] {
    auto* made = new LogWriter();
    logwriter_detail::g_instance = made;
    return made;
  }();
  // A request after Destroy makes the writer available again, as a new
  // writer would be (a context made after an earlier one went logs again).
  LogWriter* expected = nullptr;
  // Stores the instance only where the pointer is null, that is, after Destroy; otherwise the
  // exchange changes nothing.
  logwriter_detail::g_instance.compare_exchange_strong(expected, instance);
  return instance;
}

LogWriter* LogWriter::Instance() { return logwriter_detail::g_instance; }

void LogWriter::Destroy() {
  LogWriter* writer = Instance();
  // Logged while the pointer is still set. The object and its open file stay, and a later
  // GetInstance returns the same writer with its settings.
  Print(writer, 4, "unnamed", "platform_client/LogWriter/LogWriter", 78, "Destroy",
        "LogWriter::Destroy()");
  logwriter_detail::g_instance = nullptr;
}

void LogWriter::resetForTesting() {
  LogWriter* writer = GetInstance();
  {
    std::lock_guard<std::mutex> config(writer->configMutex_);
    writer->closeFile();
    writer->resetFields();
  }
  logwriter_detail::g_instance = writer;
}

void LogWriter::SetLogLevel(int level) { threshold_ = level; }
int LogWriter::GetLogLevel() const { return threshold_; }

void LogWriter::GetLogDir(char* buffer) {
  if (!buffer) return;
  // Clears the full 256 bytes, so a smaller buffer would be overrun.
  memset(buffer, 0, logwriter_detail::kDirBufferSize);
  GetDocumentDir(buffer);
  printf("LogWriter logDir = %s.\n", buffer);
}

std::string LogWriter::GetDir() {
  std::lock_guard<std::mutex> config(configMutex_);
  return directory_;
}

bool LogWriter::SetLogParam(bool enable, bool console, const char* directory,
                            PrintCallback callback) {
  std::lock_guard<std::mutex> config(configMutex_);
  callback_ = callback;
  return configureLocked(enable, console, directory);
}

bool LogWriter::configureLocked(bool enable, bool console, const char* directory) {
  namespace d = logwriter_detail;
  // Off while already off returns before any setting changes here; on while already on closes the
  // file and goes on to open one anew.
  if (enable == enabled_) {
    if (!enable) {
      return true;
    }
    closeFile();
  }
  enabled_ = enable;
  console_ = console;
  if (!enable) {
    closeFile();
    directory_.clear();
    return true;
  }
  d::LocalMoment now = d::localNow();
  LocalDate today{now.fields.tm_year + 1900, now.fields.tm_mon + 1, now.fields.tm_mday,
                  now.fields.tm_hour};
  saved_ = today;
  current_ = today;
  std::string todayName = d::fileNameOf(today.year, today.month, today.day);
  printf("logFileName: %s\n", todayName.c_str());
  if (directory && *directory) {
    directory_ = directory;
  } else if (path_.empty()) {
    directory_ = d::defaultDirectory();
  } else {
    // The present path's directory stays, with today's file name.
    size_t slash = path_.rfind('/');
    // Keeps the trailing slash: "/a/b/x.log" gives "/a/b/", which joinPath extends without adding
    // another.
    directory_ = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
  }
  {
    // The file's reopening on another thread reads the path under this lock.
    std::lock_guard<std::mutex> lock(fileMutex_);
    path_ = d::joinPath(directory_, todayName);
  }
  deleteOldFiles(today);
  // Takes fileMutex_ itself, and std::mutex is not recursive, so the path's lock has to end with
  // the block above. On failure file logging goes off, while console_ and callback_ keep their new
  // values.
  if (!openFileLocked("a", true)) {
    enabled_ = false;
    directory_.clear();
    return false;
  }
  return true;
}

// Works by name, without listing the directory: on 10 March it removes 1 to 7 March and then every
// February name. A remove that finds no file fails without effect.
void LogWriter::deleteOldFiles(const LocalDate& today) {
  namespace d = logwriter_detail;
  // Today and the two days before it stay.
  for (int day = 1; day <= today.day - 3; ++day) {
    remove(d::joinPath(directory_, d::fileNameOf(today.year, today.month, day)).c_str());
  }
  // January looks back to December of the year before.
  int lastYear = today.month == 1 ? today.year - 1 : today.year;
  int lastMonth = today.month == 1 ? 12 : today.month - 1;
  // Day 31 is tried for every month, since a name that does not exist costs only a failed remove.
  for (int day = 1; day <= 31; ++day) {
    remove(d::joinPath(directory_, d::fileNameOf(lastYear, lastMonth, day)).c_str());
  }
}

bool LogWriter::openFileLocked(const char* mode, bool banner) {
  namespace d = logwriter_detail;
  std::lock_guard<std::mutex> lock(fileMutex_);
  closeFileHeld();
  // Never through a link left in the file's place.
  file_ = plat::FileManager::openStream(path_, mode);
  if (!file_) return false;
  fileOpen_ = true;
  if (banner) {
    std::string stars(d::kBannerStars, '*');
    fprintf(file_, "\n%s\n", stars.c_str());
    fprintf(file_, d::kStartLine, static_cast<int>(getpid()));
    fputs(d::kHeaderLine, file_);
    fflush(file_);
    // Appending puts the position behind the old content, so the size limit counts what earlier
    // runs wrote to the same file.
    fileSize_ = static_cast<int32_t>(ftell(file_));
  }
  return true;
}

void LogWriter::closeFile() {
  std::lock_guard<std::mutex> lock(fileMutex_);
  closeFileHeld();
}

void LogWriter::closeFileHeld() {
  if (file_) {
    fclose(file_);
    file_ = nullptr;
  }
  fileOpen_ = false;
  fileSize_ = 0;
  lineCount_ = 0;
}

int LogWriter::writeToFile(const char* line, size_t length) {
  std::unique_lock<std::mutex> lock(fileMutex_);
  if (!file_) return 0;
  size_t written = fwrite(line, 1, length, file_);
  // Adds the missing newline, which then counts in the answer too.
  if (length == 0 || line[length - 1] != '\n') written += fwrite("\n", 1, 1, file_);
  fflush(file_);
  long position = ftell(file_);
  fileSize_ = position > 0 ? static_cast<int32_t>(position > INT32_MAX ? INT32_MAX : position) : 0;
  lineCount_ += 1;
  const char* mode = nullptr;
  if (fileSize_ > kMaxFileSize) {
    mode = "w";
  } else if (lineCount_ % kReopenLines == 0) {
    mode = "a";
  }
  if (mode) {
    int32_t keptCount = lineCount_;
    fclose(file_);
    // Never through a link left in the file's place.
  file_ = plat::FileManager::openStream(path_, mode);
    // When the reopening fails, file_ is null and later lines return 0 above until a new
    // configuration opens a file.
    fileOpen_ = file_ != nullptr;
    if (mode[0] == 'w') {
      fileSize_ = 0;
      lineCount_ = 0;
    } else {
      lineCount_ = keptCount;
    }
  }
  return static_cast<int>(written);
}

void LogWriter::checkDay(const LocalDate& now, bool* enabled, bool* console,
                         PrintCallback* callback) {
  // Copying the three settings out under this lock lets VPrint write and call the callback with
  // configMutex_ released.
  std::lock_guard<std::mutex> config(configMutex_);
  current_ = now;
  // The hour is stored but not compared, so only a new date rolls the file over.
  if (now.year != saved_.year || now.month != saved_.month || now.day != saved_.day) {
    saved_ = now;
    // Only a file in use rolls over to the new day's name; logging that is
    // off stays off.
    if (enabled_) {
      // Both values are saved first because turning logging off clears directory_ and the call
      // below sets console_ to true.
      std::string directory = directory_;
      bool keptConsole = console_;
      configureLocked(false, true, "");
      configureLocked(true, keptConsole, directory.c_str());
    }
  }
  *enabled = enabled_;
  *console = console_;
  *callback = callback_;
}

int LogWriter::Print(LogWriter* writer, int level, const char* module, const char* file, int line,
                     const char* function, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = VPrint(writer, level, module, file, line, function, format, args);
  va_end(args);
  return result;
}

int LogWriter::VPrint(LogWriter* writer, int level, const char* module, const char* file,
                      int line, const char* function, const char* format, va_list args) {
  namespace d = logwriter_detail;
  if (!writer || !module || !file || !function || !format) return 0;
  // Tested before the clock and any mutex, so a dropped line costs little.
  if (level > writer->threshold_.load()) return 0;

  d::LocalMoment now = d::localNow();
  bool enabled = false;
  bool console = false;
  PrintCallback callback = nullptr;
  writer->checkDay({now.fields.tm_year + 1900, now.fields.tm_mon + 1, now.fields.tm_mday,
                    now.fields.tm_hour},
                   &enabled, &console, &callback);

  // Filled with spaces, so short fields come out padded. The columns and separators take 124
  // characters, which leaves 898 of the 1022 for the message.
  char buffer[kMaxLineLength + 2];
  memset(buffer, ' ', sizeof buffer - 1);
  buffer[sizeof buffer - 1] = '\0';
  char* out = buffer;

  char timeText[40];
  size_t timeLength = strftime(timeText, sizeof timeText, "%Y/%m/%d %H:%M:%S", &now.fields);
  // The date and time take 19 characters and the milliseconds 4, which fills the 23-character
  // column exactly.
  snprintf(timeText + timeLength, sizeof timeText - timeLength, ".%03d", now.millis);
  d::putField(out, timeText, d::kTimeWidth);
  out += d::kTimeWidth;

  memcpy(out, " | ", 3);
  out += 3;
  *out++ = level >= 0 && level <= 5 ? d::kLevelLetters[level] : '?';

  memcpy(out, " | ", 3);
  out += 3;
  char threadText[32];
  // The 12-character column holds "Thread:" and five digits, so id 1234567 appears as 12345.
  snprintf(threadText, sizeof threadText, "Thread:%u",
           static_cast<unsigned>(xpthread_selfid() & 0xFFFFFFFFu));
  d::putField(out, threadText, d::kThreadWidth);
  out += d::kThreadWidth;

  memcpy(out, " | ", 3);
  out += 3;
  d::putField(out, module, d::kModuleWidth);
  out += d::kModuleWidth;

  memcpy(out, " | ", 3);
  out += 3;
  d::formatSource(out, file, line, function);
  out += d::kSourceWidth;

  memcpy(out, " | ", 3);
  out += 3;
  size_t used = static_cast<size_t>(out - buffer);
  // At most kMaxLineLength characters in the whole line.
  vsnprintf(out, static_cast<size_t>(kMaxLineLength) - used + 1, format, args);
  size_t length = strlen(buffer);

  int result = 0;
  if (enabled) result = writer->writeToFile(buffer, length);
  if (console) {
    bool ends = length > 0 && buffer[length - 1] == '\n';
    result = printf(ends ? "%s" : "%s\n", buffer);
  }
  // Runs even when file and console are off, and its answer replaces the result of the steps
  // before.
  if (callback) result = callback(buffer, level);
  return result;
}
