// The process-wide trace of the room's protocol payloads: each payload (a
// hello request or reply, a quality-control push, an ability record) becomes
// one line "user,type,stamp,length,base64" CR LF in a daily file of the log
// directory ("RURIRI2S_<index>_<yyyymmdd>.log"); a second file of the day
// ("RURIRI2S_ALL_<yyyymmdd>.log") keeps, for each run, one fixed-size line
// "run start|last save" CR LF rewritten in place. Lines are buffered and
// written out when the buffer fills, at a save, and when a day's byte budget
// runs out (the daily file then starts over). DoReport prunes stale and
// oversized report files and picks the day's next file index.
//
// Owned by the AV context (directory, user number, start and stop) and the
// room (SaveData on leaving); payload lines come from the room's task
// threads. Every operation holds the instance's lock. Dates are local dates
// of the platform clock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// Payload types of the trace lines.
inline constexpr uint32_t kTwoSecondReportHelloRequest = 1;
inline constexpr uint32_t kTwoSecondReportHelloReply = 2;
inline constexpr uint32_t kTwoSecondReportQualityPush = 3;
inline constexpr uint32_t kTwoSecondReportAbility = 4;
// The name the callers pass (not used).
inline constexpr const char* kTwoSecondReportName = "test";

class TwoSecondReport {
 public:
  static constexpr int32_t kLineBufferBytes = 8192;
  // Buffered lines are written out once a new line would bring the buffer
  // to this many bytes.
  static constexpr int32_t kFlushThreshold = 7936;
  static constexpr int32_t kEncodeBufferBytes = 65536;
  static constexpr int32_t kDailyBudgetBytes = 10485760;
  static constexpr int32_t kMaxDailyFiles = 501;
  // "yyyy/mm/dd hh:mm:ss.mmm"
  static constexpr size_t kStampLength = 23;
  // Two stamps, "|" and CR LF.
  static constexpr size_t kAllTimeLineLength = 2 * kStampLength + 3;

  // The instance, made on first call.
  static TwoSecondReport* GetInstance();
  static void DestroyInstance();

  // The log directory; the next line starts a new run.
  void SetLogDir(const char* directory);
  // The user number; fresh, empty buffers.
  void SetUin(uint64_t uin);
  // Prunes the directory and picks the current daily file.
  void DoReport();
  // One line of `length` payload bytes; false before SetUin, after
  // SaveData, for an empty payload or when the daily file cannot be
  // written. `name` is not used.
  bool AddReport(const char* name, uint32_t type, const void* payload, int32_t length);
  // Writes the buffered lines, updates the run's all-time line and
  // releases the buffers.
  void SaveData();

  std::string GetLogDir() const;
  uint64_t GetUin() const;
  // The current daily file ("" before DoReport) and the bytes today's
  // files may still take.
  std::string GetLogFilePath() const;
  int32_t GetRemainBudget() const;

 private:
  TwoSecondReport() = default;

  void InitialData();
  void saveAllFileData();
  // Appends the buffered lines to the daily file; false when it cannot be
  // opened (the lines stay buffered).
  bool flushBuffer();
  // `name` in the log directory; "" while no directory is set.
  std::string pathOf(const std::string& name) const;

  std::string m_logFilePath;
  std::string m_AllTimeLogFilePath;
  int32_t m_nAllTimeOffset = -2;
  std::string m_strStartStamp;
  bool m_bInitialised = false;

  mutable std::mutex m_lock;
  std::unique_ptr<char[]> m_pLineBuffer;
  int32_t m_nLineBytes = 0;
  std::unique_ptr<char[]> m_pEncodeBuffer;
  int32_t m_nEncodeBytes = 0;
  uint64_t m_u64Uin = 0;
  std::string m_strLogDir;
  int32_t m_nFileIndex = 0;
  int32_t m_nRemainBudget = kDailyBudgetBytes;
};
