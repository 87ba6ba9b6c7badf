// LiveRecorder: the process-wide keeper of a live class's event records
// (BaseRecord.h). On the teacher's device it records: it stamps every
// record it is handed with its recording clock, collects the serialised
// bytes until the room takes them for upload, and keeps the clock of the
// course in the user defaults ("KEY_LIVE_RECORD_INFO_<login uid>") so that
// a broadcast started again continues it. On a viewer's device it replays:
// it downloads a course's event files one after another (the next 3 s after
// the last), reads them into one list and hands the records out as the
// playback clock reaches them, up to 3 s early.
//
// The held event file is a path and a read offset. Only the pending bytes
// are guarded by a lock (a download's completion may run elsewhere);
// everything else is main thread. Tests may install their own recorder in
// the shared place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/live/BaseRecord.h"

class LiveCurRecordModel;

// Posted with no object: the first event file was downloaded and read; its
// download failed.
inline constexpr const char* kNotificationDownloadFirstFileSucc = "DOWNLOAD_FIRST_FILE_SUCC";
inline constexpr const char* kNotificationDownloadFirstFileErr = "DOWNLOAD_FIRST_FILE_ERR";
// The user-defaults key of the resume information, with the login uid.
inline constexpr const char* kLiveRecordInfoKeyFormat = "KEY_LIVE_RECORD_INFO_%s";
// The recorder's own file, under "<documents>/mirandel/Data/".
inline constexpr const char* kLiveRecorderFileName = "_live_Recorder";
// The seconds between two downloads of a course's event files.
inline constexpr double kLiveRecordDownloadGap = 3.0;
// How early a record is handed out (ms).
inline constexpr double kLiveRecordEarlyMs = 3000;

class LiveRecorder {
 public:
  using Records = std::vector<std::shared_ptr<BaseRecord>>;
  using Callback = std::function<void()>;

  LiveRecorder();
  virtual ~LiveRecorder();
  LiveRecorder(const LiveRecorder&) = delete;
  LiveRecorder& operator=(const LiveRecorder&) = delete;

  // The installed recorder, else the process's own.
  static LiveRecorder& sharedInstance();
  // Installs `recorder` in the shared place (none: the process's own); the
  // caller keeps it alive while installed.
  static void setSharedInstanceForTesting(LiveRecorder* recorder);

  // ---- Recording ----
  // Creates the file empty (none: the recorder's own) and holds it; no
  // file is held when it cannot be created.
  void create(const std::optional<std::string>& path);
  void beginRecord(const std::string& courseId);
  void setRecordOffsetTime(int64_t ms) { recordOffsetTime_ = ms; }
  int64_t getRecordOffsetTime() const { return recordOffsetTime_; }
  // Stores the clock into the resume information, if there is any.
  void saveLiveCurRecordOffsetTime(int64_t unused);
  // The record of `type` (1 to 8) stamped with the clock, offered to
  // append(record); none for another type. `time` is not used. Data by
  // type: 1 an int64 pause length, 3 a NUL-ended URL, 6 a whiteboard frame,
  // 7 a chat blob (IMMsgRecord::strToBytes); the others take none.
  virtual std::shared_ptr<BaseRecord> append(uint64_t type, int64_t time, const uint8_t* data, int64_t datalen);
  // Kept and serialised while recording with event collection on.
  void appendRecord(const std::shared_ptr<BaseRecord>& record);
  // A copy of the pending bytes, or none.
  std::optional<std::vector<uint8_t>> getCurrentFileData() const;
  void clearCurrentData();
  void pause();
  void resume();
  void endRecord();
  bool isRecording() const { return recording_; }
  std::optional<LiveCurRecordModel> getCurRecordInfo() const;
  // Stores the JSON and writes the defaults through; none stores nothing.
  void saveCurRecordInfo(const std::optional<LiveCurRecordModel>& info);
  void clearRecordInfo();
  std::string getLiveRecorderPath() const;

  // ---- Replaying ----
  // Queues the files of `event_files` ("<base>.<count>") and downloads the
  // first, posting the success or failure notification; a malformed text
  // queues and posts nothing.
  void downloadRecordEventFiles(const std::string& eventFiles);
  // Downloads the first queued file (taking it off the queue) to where the
  // cache keeps its address's download; a completed download fetches the
  // next later and reads the file, a failed one ends the chain.
  void downloadOneWithSucc(Callback succ, Callback faild);
  void delayDownloadOne();
  // The base name and the count of "<base>.<count>"; none when the text
  // does not split into exactly two parts at ".".
  static std::optional<std::pair<std::string, int32_t>> parseEventFiles(const std::string& eventFiles);
  // The name of file `index` of a base: "<base>.<index>".
  static std::string eventFileName(const std::string& base, int32_t index);
  // The data version in a file name "..._<version>.<index>"; 0 otherwise.
  static uint64_t getServerRecordDataVersionWithUrl(const std::string& name);
  // Version 100.
  bool open(const std::optional<std::string>& path);
  // Reads the file's records into the list; NO when it cannot be read or
  // lacks the header its version needs.
  bool open(const std::optional<std::string>& path, uint64_t dataVersion);
  // The event time in milliseconds by the version of the file read last.
  int64_t getMillisecondBeginMs(int64_t time) const;
  void beginPlay();
  void play() { playing_ = true; }
  void endPlay() { playing_ = false; }
  bool isPlaying() const { return playing_; }
  // The next record due at playback time `ms`, at most one per call.
  std::shared_ptr<BaseRecord> next(double ms);
  void nextVideo() { ++currentPlayIndex_; }
  void replayRecord() { replayRecordWithPlayIndex(1); }
  void replayRecordWithPlayIndex(int32_t index);
  void playReset() { currentPlayIndex_ = 0; }
  int32_t getCurrentPlayIndex() const { return currentPlayIndex_; }
  const Records& recordSet() const { return recordSet_; }
  void setRecordSet(Records records) { recordSet_ = std::move(records); }
  // The background path of a change-background frame; none otherwise.
  static std::optional<std::string> getWbBgUrlWithMsg(const std::vector<uint8_t>& frame);
  // Lets go of the file; recording and playing off, list and queue dropped.
  void close();

  // The string's UTF-8 bytes and a NUL into `out`; their count.
  static size_t charToBytesWithStr(const std::string& text, std::vector<uint8_t>& out);

  // Reads the records of an event file's bytes from `offset` (0 for a
  // whole file) into `into`; `offset` ends after the last whole record.
  // NO, reading nothing, for a version-0 or version-100 file without its
  // header.
  static bool readRecords(const uint8_t* bytes, size_t size, uint64_t dataVersion, Records& into, size_t& offset);

  // The held file and the offset read to, for tests.
  const std::optional<std::string>& heldPath() const { return heldPath_; }
  size_t heldOffset() const { return heldOffset_; }
  // The queued names, first first.
  std::vector<std::string> downloadQueue() const;

 private:
  void downloadHandlerWithSucc(Callback succ, Callback faild);
  std::string recordInfoKey() const;

  std::optional<std::string> heldPath_;
  size_t heldOffset_ = 0;
  int32_t currentPlayIndex_ = 0;
  int64_t recordBeginTime_ = 0;
  int64_t recordOffsetTime_ = 0;
  bool recording_ = false;
  bool playing_ = false;
  int64_t pauseTime_ = 0;
  mutable std::mutex dataLock_;
  std::optional<std::vector<uint8_t>> currentData_;
  // The names still to download, as runs of one base's indexes, so that a
  // course naming very many files queues them without making every name.
  struct QueuedFiles {
    std::string base;
    int32_t next = 1;
    int32_t last = 0;
  };
  std::vector<QueuedFiles> downloadRecordFiles_;
  uint64_t currentFileDataVersion_ = 0;
  Records recordSet_;
  std::string courseId_;
  // Lets a late download know the recorder is gone.
  std::shared_ptr<bool> alive_;
};
