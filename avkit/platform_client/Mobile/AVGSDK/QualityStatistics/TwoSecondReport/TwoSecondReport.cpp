/*
 * Turns payloads into Base64 text lines, collects them in memory and appends them to a daily file.
 * A caller sets the directory and the user, runs DoReport to prune old files and choose the file
 * name, then calls AddReport for each payload. SaveData flushes and releases the buffers, after
 * which SetUin must run again before more lines are accepted. The first AddReport of a run notes
 * where that run's line begins in the all-time file, and a successful flush is followed by a
 * rewrite of that line.
 */
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/TwoSecondReport/TwoSecondReport.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/Base64.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"

namespace {

constexpr const char* kModule = "AVGSDK";
constexpr const char* kSource = "platform_client/Mobile/AVGSDK/QualityStatistics/TwoSecondReport/TwoSecondReport";
constexpr const char* kReportMark = "RURIRI2S";
constexpr const char* kAllTimeMark = "RURIRI2S_ALL";
constexpr const char* kAllTimePrefix = "RURIRI2S_ALL_";

// A macro rather than a function, so that __LINE__ is the line of the call.
#define TWOSECOND_LOG(function, ...) \
  LogWriter::Print(LogWriter::Instance(), 4, kModule, kSource, __LINE__, function, __VA_ARGS__)

// Allocated once and never freed, so the mutex still exists while static objects are destroyed at
// exit.
std::mutex& instanceLock() {
  static std::mutex* lock = new std::mutex();
  return *lock;
}
// Returns a reference so that GetInstance and DestroyInstance can change the pointer itself; both
// hold instanceLock while they do.
TwoSecondReport*& instanceSlot() {
  static TwoSecondReport* instance = nullptr;
  return instance;
}

// The local time of the platform clock and its milliseconds.
struct LocalNow {
  std::tm parts{};
  int millis = 0;
};

LocalNow localNow() {
  const auto since = plat::Clock::current().wallNow().time_since_epoch();
  const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  LocalNow now;
  now.millis = static_cast<int>(ms % 1000);
  // Before 1970 the remainder is negative: -1 ms gives 0 seconds and -1 ms, corrected here to
  // second -1 and 999 ms.
  if (now.millis < 0) {
    now.millis += 1000;
    seconds -= 1;
  }
  localtime_r(&seconds, &now.parts);
  return now;
}

// For a four-digit year the date and time take 19 characters and the milliseconds 4. This constant
// width is what lets saveAllFileData overwrite a line in place.
std::string stampOf(const LocalNow& now) {
  char text[64];
  const size_t n = std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &now.parts);
  std::snprintf(text + n, sizeof text - n, ".%03d", now.millis);
  return text;
}

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Day of the year (January 1 is 1), 0 for a date that does not exist.
int dayOfYear(int year, int month, int day) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return 0;
  const int inMonth = kDays[month - 1] + (month == 2 && isLeap(year) ? 1 : 0);
  if (day > inMonth) return 0;
  int total = day;
  // Adds the full months before this one: 1 March 2024 is 1 + 31 + 29 = 61.
  for (int m = 1; m < month; ++m) total += kDays[m - 1] + (m == 2 && isLeap(year) ? 1 : 0);
  return total;
}

struct FileDate {
  int year = 0;
  int day = 0;  // of the year
};

// Eight digits YYYYMMDD at `text`; false when they are not a date.
bool readDate(const char* text, FileDate& out) {
  // Text after the eighth digit, such as ".log", is ignored.
  if (std::strlen(text) < 8) return false;
  int v[8];
  for (int i = 0; i < 8; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v[i] = text[i] - '0';
  }
  const int year = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
  const int day = dayOfYear(year, v[4] * 10 + v[5], v[6] * 10 + v[7]);
  if (day == 0) return false;
  out.year = year;
  out.day = day;
  return true;
}

// Days from the file's date to today; -1 when the file is stale (more than
// two days old, or dated after today).
int ageOf(const FileDate& file, const FileDate& today) {
  if (file.year == today.year) {
    if (file.day > today.day || today.day - file.day > 2) return -1;
    return today.day - file.day;
  }
  if (file.year > today.year || today.year - file.year > 1) return -1;
  // Across New Year the length of the file's year is added: 31 December 2024 is day 366, so on 1
  // January 2025 the age is 1 + 365 + 1 - 366 = 1.
  const int age = today.day + 365 + (isLeap(file.year) ? 1 : 0) - file.day;
  return age > 2 ? -1 : age;
}

bool isRegularFile(const std::string& path, int64_t* size) {
  struct stat st {};
  // lstat does not follow symbolic links, so a link counts as not regular and DoReport leaves it
  // alone.
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (size) *size = static_cast<int64_t>(st.st_size);
  return true;
}

// The index between the first and second "_" of a daily file name and the
// date after the second; false when either cannot be read.
bool readDailyName(const char* name, int32_t& index, FileDate& date) {
  const char* first = std::strchr(name, '_');
  if (!first) return false;
  const char* second = std::strchr(first + 1, '_');
  // Allows one to nine digits, so the index stays at or below 999999999 and DoReport can add 1
  // without overflow. "RURIRI2S_12_20240105.log" gives index 12 and 5 January 2024.
  if (!second || second == first + 1 || second - first > 10) return false;
  int64_t value = 0;
  for (const char* p = first + 1; p < second; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + (*p - '0');
  }
  if (value > INT32_MAX - 1) return false;
  index = static_cast<int32_t>(value);
  return readDate(second + 1, date);
}

bool writeAll(std::FILE* file, const char* bytes, size_t length) {
  return length == 0 || std::fwrite(bytes, 1, length, file) == length;
}

}  // namespace

TwoSecondReport* TwoSecondReport::GetInstance() {
  std::lock_guard<std::mutex> lock(instanceLock());
  TwoSecondReport*& instance = instanceSlot();
  if (!instance) {
    TWOSECOND_LOG("GetInstance", "TwoSecondReport::GetInstance(), new TwoSecondReport()");
    instance = new TwoSecondReport();
  }
  return instance;
}

// Deleting the object does not flush it, so lines still buffered are lost unless SaveData ran
// first. Pointers handed out by GetInstance are invalid afterwards.
void TwoSecondReport::DestroyInstance() {
  std::lock_guard<std::mutex> lock(instanceLock());
  delete instanceSlot();
  instanceSlot() = nullptr;
}

void TwoSecondReport::SetLogDir(const char* directory) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_strLogDir = directory ? directory : "";
  m_bInitialised = false;
}

void TwoSecondReport::SetUin(uint64_t uin) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_u64Uin = uin;
  // Replacing the buffer discards lines not yet written. If an allocation fails the pointer is
  // null, and AddReport then returns false.
  m_pLineBuffer.reset(new (std::nothrow) char[kLineBufferBytes]);
  m_nLineBytes = 0;
  m_pEncodeBuffer.reset(new (std::nothrow) char[kEncodeBufferBytes]);
  m_nEncodeBytes = m_pEncodeBuffer ? kEncodeBufferBytes : 0;
}

std::string TwoSecondReport::pathOf(const std::string& name) const {
  // Without a directory there is no file: "/" + name would land in the
  // root of the file system.
  if (m_strLogDir.empty()) return std::string();
  std::string path = m_strLogDir;
  if (path.empty() || path.back() != '/') path += '/';
  return path + name;
}

// Runs with m_lock held, from the first AddReport of a run. It fixes the start stamp and the place
// of this run's line in the all-time file.
void TwoSecondReport::InitialData() {
  const LocalNow now = localNow();
  char name[64];
  std::snprintf(name, sizeof name, "RURIRI2S_ALL_%04d%02d%02d.log", now.parts.tm_year + 1900, now.parts.tm_mon + 1,
                now.parts.tm_mday);
  m_AllTimeLogFilePath = pathOf(name);
  std::printf("GenAllTimeLogFileName: %s\n", m_AllTimeLogFilePath.c_str());
  m_strStartStamp = stampOf(now);
  // Append mode creates a missing file and keeps the lines of earlier runs.
  std::FILE* file = plat::FileManager::openStream(m_AllTimeLogFilePath, "ab");
  if (!file) {
    TWOSECOND_LOG("InitialData", "TwoSecondReport::saveAllFileData, m_AllTimeLogFilePath = %d", m_nAllTimeOffset);
    return;
  }
  // The initial position of an append stream depends on the C library, hence the seek before
  // ftell. With one earlier 49-byte line in the file, this run's line starts at offset 49.
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long end = std::ftell(file);
    if (end >= 0 && end <= INT32_MAX) m_nAllTimeOffset = static_cast<int32_t>(end);
  }
  std::fclose(file);
}

void TwoSecondReport::saveAllFileData() {
  // A negative offset means that no all-time file has been opened yet, so there is no line to
  // update.
  if (m_nAllTimeOffset < 0) return;
  const std::string line = m_strStartStamp + "|" + stampOf(localNow()) + "\r\n";
  // "r+b" allows writing at the stored offset but does not create the file; "ab" creates it but
  // would put each write at the end. Hence the two opens when the file is missing.
  std::FILE* file = plat::FileManager::openStream(m_AllTimeLogFilePath, "r+b");
  if (!file) {
    // Missing: made empty first, then opened for writing in place.
    if (std::FILE* made = plat::FileManager::openStream(m_AllTimeLogFilePath, "ab")) std::fclose(made);
    file = plat::FileManager::openStream(m_AllTimeLogFilePath, "r+b");
  }
  if (!file) {
    TWOSECOND_LOG("saveAllFileData", "TwoSecondReport::saveAllFileData, file cannot open, m_AllTimeLogFilePath = %s",
                  m_AllTimeLogFilePath.c_str());
    return;
  }
  if (std::fseek(file, m_nAllTimeOffset, SEEK_SET) == 0) writeAll(file, line.data(), line.size());
  std::fclose(file);
}

// Needs m_lock held. The byte count is cleared only after the file could be opened, so AddReport
// can try the same lines again later.
bool TwoSecondReport::flushBuffer() {
  std::FILE* file = plat::FileManager::openStream(m_logFilePath, "ab");
  if (!file) return false;
  writeAll(file, m_pLineBuffer.get(), static_cast<size_t>(m_nLineBytes));
  std::fclose(file);
  m_nLineBytes = 0;
  return true;
}

bool TwoSecondReport::AddReport(const char*, uint32_t type, const void* payload, int32_t length) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!payload || length <= 0 || !m_pLineBuffer || !m_pEncodeBuffer) return false;
  // Done lazily, so a run that reports nothing creates no all-time file.
  if (!m_bInitialised) {
    InitialData();
    m_bInitialised = true;
  }
  const std::string stamp = stampOf(localNow());

  // Base64 makes 4 characters from 3 bytes, so a payload of at most half the buffer fits with room
  // to spare: 32768 bytes become 43692 characters in 65536. A longer payload doubles the buffer,
  // once per call.
  if (length > m_nEncodeBytes / 2) {
    const int64_t grown = int64_t{m_nEncodeBytes} * 2;
    char* bigger = grown <= INT32_MAX ? new (std::nothrow) char[static_cast<size_t>(grown)] : nullptr;
    // The old contents are only scratch data and need no copy. When the allocation fails, the
    // buffer stays null and AddReport returns false until SetUin makes a new one.
    m_pEncodeBuffer.reset(bigger);
    if (!bigger) {
      m_nEncodeBytes = 0;
      return false;
    }
    m_nEncodeBytes = static_cast<int32_t>(grown);
  }
  // Passed in as the capacity and read back as the number of characters produced.
  int32_t textLength = m_nEncodeBytes;
  if (Base64Encode(static_cast<const uint8_t*>(payload), length, m_pEncodeBuffer.get(), &textLength) != 0)
    return false;

  char prefix[128];
  // The fourth field is the length of the Base64 text, not of the payload. The longest prefix is
  // 68 characters, well within the array.
  const int prefixLength = std::snprintf(prefix, sizeof prefix, "%llu,%d,%s,%d,",
                                         static_cast<unsigned long long>(m_u64Uin), static_cast<int>(type),
                                         stamp.c_str(), static_cast<int>(textLength));
  if (prefixLength <= 0 || prefixLength >= static_cast<int>(sizeof prefix)) return false;
  const int32_t lineLength = prefixLength + textLength + 2;

  // Checked before the line is copied, so a line that goes into the buffer always finds room:
  // after a flush it starts at 0, and one above 8192 bytes bypasses the buffer.
  if (m_nLineBytes + lineLength >= kFlushThreshold) {
    if (!flushBuffer()) return false;
    saveAllFileData();
  }
  // "wb" truncates the daily file, which then begins with the lines still buffered, and the full
  // budget is granted again.
  if (m_nRemainBudget <= lineLength) {
    std::FILE* file = plat::FileManager::openStream(m_logFilePath, "wb");
    if (!file) return false;
    writeAll(file, m_pLineBuffer.get(), static_cast<size_t>(m_nLineBytes));
    std::fclose(file);
    m_nLineBytes = 0;
    m_nRemainBudget = kDailyBudgetBytes;
  }
  if (lineLength > kLineBufferBytes) {
    // Too long for the buffer (which the step above emptied): the line goes
    // straight to the daily file.
    std::FILE* file = plat::FileManager::openStream(m_logFilePath, "ab");
    if (!file) return false;
    const bool written = writeAll(file, prefix, static_cast<size_t>(prefixLength)) &&
                         writeAll(file, m_pEncodeBuffer.get(), static_cast<size_t>(textLength)) &&
                         writeAll(file, "\r\n", 2);
    std::fclose(file);
    if (!written) return false;
  } else {
    char* at = m_pLineBuffer.get() + m_nLineBytes;
    std::memcpy(at, prefix, static_cast<size_t>(prefixLength));
    std::memcpy(at + prefixLength, m_pEncodeBuffer.get(), static_cast<size_t>(textLength));
    std::memcpy(at + prefixLength + textLength, "\r\n", 2);
    m_nLineBytes += lineLength;
  }
  // The budget is charged when a line is accepted, even if it is only buffered so far.
  m_nRemainBudget -= lineLength;
  return true;
}

void TwoSecondReport::SaveData() {
  std::lock_guard<std::mutex> lock(m_lock);
  bool written = true;
  if (m_pLineBuffer && m_nLineBytes > 0 && !flushBuffer()) {
    TWOSECOND_LOG("SaveData", "TwoSecondReport::SaveData, m_logFilePath = %s", m_logFilePath.c_str());
    written = false;
  }
  // Also reached when nothing was buffered. Clearing the flag makes the next AddReport begin a new
  // run with its own all-time line.
  if (written) {
    m_bInitialised = false;
    saveAllFileData();
  }
  m_pLineBuffer.reset();
  m_nLineBytes = 0;
  m_pEncodeBuffer.reset();
  m_nEncodeBytes = 0;
}

void TwoSecondReport::DoReport() {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_strLogDir.empty()) return;
  DIR* dir = opendir(m_strLogDir.c_str());
  if (!dir) {
    TWOSECOND_LOG("DoReport", "TwoSecondReport::DoReport opendir is null");
    return;
  }
  const LocalNow now = localNow();
  // tm_yday counts from 0 while dayOfYear counts from 1, hence the + 1.
  const FileDate today{now.parts.tm_year + 1900, now.parts.tm_yday + 1};
  m_nFileIndex = 0;

  struct Group {
    std::vector<std::string> paths;
    int64_t bytes = 0;
  };
  Group groups[3];  // today, yesterday, the day before
  int32_t counted = 0;
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (!std::strstr(name, kReportMark)) continue;
    const std::string path = pathOf(name);
    int64_t size = 0;
    if (!isRegularFile(path, &size)) continue;
    FileDate date;
    // All-time names also contain kReportMark, so they are picked out first. They are pruned by
    // age alone and count toward neither the file limit nor a day's bytes.
    if (const char* all = std::strstr(name, kAllTimeMark)) {
      const char* prefix = std::strstr(all, kAllTimePrefix);
      if (prefix == all && readDate(all + std::strlen(kAllTimePrefix), date) && ageOf(date, today) < 0)
        unlink(path.c_str());
      continue;
    }
    int32_t index = 0;
    if (!readDailyName(name, index, date)) continue;
    // Counts daily names in directory order; beyond the limit a file is removed whatever its date,
    // and it affects neither index nor budget.
    if (++counted > kMaxDailyFiles) {
      unlink(path.c_str());
      continue;
    }
    const int age = ageOf(date, today);
    // Only today's files raise the index, so numbering starts over each day.
    if (age == 0 && index > m_nFileIndex) m_nFileIndex = index;
    if (age < 0) {
      unlink(path.c_str());
      continue;
    }
    Group& group = groups[age == 1 || age == 2 ? age : 0];
    group.paths.push_back(path);
    group.bytes += size;
  }
  closedir(dir);

  // An older day over the budget loses all its files, not just the excess.
  for (int age : {2, 1}) {
    if (groups[age].bytes > kDailyBudgetBytes)
      for (const std::string& path : groups[age].paths) unlink(path.c_str());
  }
  if (groups[0].bytes > kDailyBudgetBytes) {
    for (const std::string& path : groups[0].paths) unlink(path.c_str());
    m_nFileIndex = 0;
    m_nRemainBudget = kDailyBudgetBytes;
  } else {
    // The total is at most the budget here, so the cast cannot overflow. Files of 4000000 bytes
    // leave 6485760.
    m_nRemainBudget = kDailyBudgetBytes - static_cast<int32_t>(groups[0].bytes);
  }

  char name[64];
  // One above the highest index found today, so each DoReport moves on to a new file; the first of
  // a day gets index 1.
  std::snprintf(name, sizeof name, "RURIRI2S_%d_%04d%02d%02d.log", static_cast<int>(m_nFileIndex + 1),
                today.year, now.parts.tm_mon + 1, now.parts.tm_mday);
  m_logFilePath = pathOf(name);
  std::printf("GenDefaultLogFileName: %s\n", m_logFilePath.c_str());
}

std::string TwoSecondReport::GetLogDir() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_strLogDir;
}

uint64_t TwoSecondReport::GetUin() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_u64Uin;
}

std::string TwoSecondReport::GetLogFilePath() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_logFilePath;
}

int32_t TwoSecondReport::GetRemainBudget() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_nRemainBudget;
}
