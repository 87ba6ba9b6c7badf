/*
 * Carries a live class's events in both directions. While a class is recorded, append() turns an
 * event into a record, which joins recordSet_ and is serialised into the in-memory buffer
 * currentData_. For replay, numbered event files are downloaded one after another and parsed into
 * that same recordSet_, and next() hands the records out in order as the caller's clock reaches
 * them. beginRecord() must come before append() for events to be kept, and beginPlay() or
 * replayRecordWithPlayIndex() before next() returns anything. Progress of the current recording is
 * kept in the user defaults, so the same course can be taken up again.
 */
#include "app/live/LiveRecorder.h"

#include <cstring>

#include "app/account/LoginMgr.h"
#include "app/core/AppServerMgr.h"
#include "app/core/CacheHelper.h"
#include "app/core/DeviceMgr.h"
#include "app/core/FileHelper.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/live/IMMsgRecord.h"
#include "app/live/LiveCurRecordModel.h"
#include "app/live/LiveMgr.h"
#include "app/whiteboard/RoomMsg.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"

namespace liverecorder {

// Not owned; whoever installs the recorder keeps it alive and passes null to return to the
// built-in one.
LiveRecorder* gInstalled = nullptr;

constexpr char kHeader[] = "BQL_100_";
// The array above is nine bytes long with its closing NUL; only the eight characters belong to the
// file format.
constexpr size_t kHeaderSize = 8;
// A record's type and length fields.
constexpr size_t kRecordHead = 8;

// Files of versions 0 and 100 open with the header; other versions start directly with a record. 0
// is also what a file name without a readable version yields.
bool hasHeader(uint64_t version) { return version == 0 || version == 100; }

// Reads little-endian byte by byte, so neither the alignment of the pointer nor the host's byte
// order matters: 05 01 00 00 gives 5 + 256 = 261.
int32_t readInt32(const uint8_t* at) {
  return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                              static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}

}  // namespace liverecorder

// Download and delay callbacks hold this token weakly and check it before they touch the recorder,
// which may be gone by then.
LiveRecorder::LiveRecorder() : alive_(std::make_shared<bool>(true)) {}

LiveRecorder::~LiveRecorder() { *alive_ = false; }

LiveRecorder& LiveRecorder::sharedInstance() {
  // Allocated once and never deleted, so late callbacks at process exit still find it.
  static LiveRecorder* recorder = new LiveRecorder();
  return liverecorder::gInstalled ? *liverecorder::gInstalled : *recorder;
}

void LiveRecorder::setSharedInstanceForTesting(LiveRecorder* recorder) { liverecorder::gInstalled = recorder; }

// ---- Recording ----

std::string LiveRecorder::getLiveRecorderPath() const {
  return FileHelper::sharedInstance().getDocumentPath() + CacheHelper::kFolder + kLiveRecorderFileName;
}

// Starts an empty file, making its folder first. heldPath_ is set only once the write succeeded,
// so an empty heldPath_ means no file is held.
void LiveRecorder::create(const std::optional<std::string>& path) {
  heldPath_.reset();
  heldOffset_ = 0;
  const std::string file = path.value_or(getLiveRecorderPath());
  const size_t slash = file.rfind('/');
  if (slash != std::string::npos && slash > 0) plat::FileManager::createDirectory(file.substr(0, slash), true);
  if (plat::FileManager::writeAtomically(file, std::string_view())) heldPath_ = file;
}

// The key contains the login id, so accounts on one device keep separate recording states.
std::string LiveRecorder::recordInfoKey() const {
  return plat::text::format(kLiveRecordInfoKeyFormat, LoginMgr::sharedInstance().getLoginUserInfo().login_uid.c_str());
}

void LiveRecorder::beginRecord(const std::string& courseId) {
  courseId_ = courseId;
  recording_ = true;
  {
    std::lock_guard<std::mutex> lock(dataLock_);
    // Present but empty: getCurrentFileData() can then tell a started recording from a cleared
    // one, which gives nullopt.
    currentData_ = std::vector<uint8_t>();
  }
  const auto info = getCurRecordInfo();
  // A stored state of the same course with a begin time means the recording was interrupted; its
  // begin time and offset are carried on instead of starting from zero.
  if (info && info->course_id == courseId && info->recordBeginTime > 0) {
    recordBeginTime_ = info->recordBeginTime;
    recordOffsetTime_ = info->recordOffsetTime;
    return;
  }
  recordBeginTime_ = plat::Clock::current().unixMillis();
  recordOffsetTime_ = 0;
  LiveCurRecordModel fresh;
  fresh.course_id = courseId;
  fresh.recordBeginTime = recordBeginTime_;
  saveCurRecordInfo(fresh);
}

void LiveRecorder::saveLiveCurRecordOffsetTime(int64_t) {
  auto info = getCurRecordInfo();
  if (!info) return;
  info->recordOffsetTime = recordOffsetTime_;
  saveCurRecordInfo(info);
}

// Builds the record for the type, stamped with recordOffsetTime_. The record is returned even when
// appendRecord() declined to keep it; null means only that the type is unknown.
std::shared_ptr<BaseRecord> LiveRecorder::append(uint64_t type, int64_t, const uint8_t* data, int64_t datalen) {
  const int64_t at = recordOffsetTime_;
  std::shared_ptr<BaseRecord> record;
  switch (type) {
    case kLiveRecordPause: {
      int64_t pauseMs = 0;
      // The pause length is eight bytes in host order, copied because data may be unaligned; a
      // shorter or missing body counts as 0 ms.
      if (data && datalen >= 8) std::memcpy(&pauseMs, data, sizeof(pauseMs));
      record = std::make_shared<PauseRecord>(at, pauseMs);
      break;
    }
    case kLiveRecordResume: record = std::make_shared<ResumeRecord>(at); break;
    case kLiveRecordPlayVideo: {
      // The URL's bytes up to their NUL, never beyond the given length.
      std::string url;
      if (data && datalen > 0) {
        const auto* nul = static_cast<const uint8_t*>(std::memchr(data, 0, static_cast<size_t>(datalen)));
        url.assign(reinterpret_cast<const char*>(data), nul ? nul - data : datalen);
      }
      record = std::make_shared<PlayVideoRecord>(at, url.c_str());
      break;
    }
    case kLiveRecordOpenSketchpad: record = std::make_shared<OpenSketchpadRecord>(at); break;
    case kLiveRecordCloseSketchpad: record = std::make_shared<CloseSketchpadRecord>(at); break;
    case kLiveRecordWhiteBoard: record = std::make_shared<WBDrawRecord>(at, data, datalen); break;
    case kLiveRecordChat: record = std::make_shared<IMMsgRecord>(at, data, datalen); break;
    case kLiveRecordEnd: record = std::make_shared<EndRecord>(at); break;
    default: return nullptr;
  }
  appendRecord(record);
  return record;
}

void LiveRecorder::appendRecord(const std::shared_ptr<BaseRecord>& record) {
  if (!DeviceMgr::sharedInstance().isCollectEvent() || !record || !recording_) return;
  recordSet_.push_back(record);
  // A record that yields no bytes stays in recordSet_ but adds nothing to the buffer.
  const auto bytes = record->serials();
  if (!bytes) return;
  // dataLock_ guards currentData_ only, here and in the other methods that use it.
  std::lock_guard<std::mutex> lock(dataLock_);
  if (!currentData_) currentData_ = std::vector<uint8_t>();
  currentData_->insert(currentData_->end(), bytes->begin(), bytes->end());
}

std::optional<std::vector<uint8_t>> LiveRecorder::getCurrentFileData() const {
  std::lock_guard<std::mutex> lock(dataLock_);
  return currentData_;
}

void LiveRecorder::clearCurrentData() {
  std::lock_guard<std::mutex> lock(dataLock_);
  currentData_.reset();
}

void LiveRecorder::pause() {
  if (recording_) pauseTime_ = plat::Clock::current().unixMillis();
}

void LiveRecorder::resume() {
  if (recording_ && pauseTime_ != 0) pauseTime_ = 0;
}

// Discards the buffer and the stored state, so getCurrentFileData() has to be read before this
// call. A later beginRecord() for the same course then starts afresh.
void LiveRecorder::endRecord() {
  recording_ = false;
  clearCurrentData();
  clearRecordInfo();
}

std::optional<LiveCurRecordModel> LiveRecorder::getCurRecordInfo() const {
  const auto text = plat::UserDefaults::standardUserDefaults().stringForKey(recordInfoKey());
  // clearRecordInfo() writes an empty string rather than removing the key, so empty counts as no
  // state.
  if (!text || text->empty()) return std::nullopt;
  return LiveCurRecordModel::initWithJsonStr(*text);
}

void LiveRecorder::saveCurRecordInfo(const std::optional<LiveCurRecordModel>& info) {
  if (!info) return;
  auto& defaults = plat::UserDefaults::standardUserDefaults();
  defaults.setObject(Json::Value(info->getJsonStr()), recordInfoKey());
  defaults.synchronize();
}

void LiveRecorder::clearRecordInfo() {
  plat::UserDefaults::standardUserDefaults().setObject(Json::Value(""), recordInfoKey());
}

// ---- Replaying ----

std::optional<std::pair<std::string, int32_t>> LiveRecorder::parseEventFiles(const std::string& eventFiles) {
  // Exactly one dot is accepted: "x_200.3" gives the base "x_200" and the count 3, while "a.b.3"
  // is refused.
  const auto parts = plat::text::componentsSeparatedByString(eventFiles, ".");
  if (parts.size() != 2) return std::nullopt;
  return std::make_pair(parts[0], plat::text::intValue(parts[1]));
}

std::string LiveRecorder::eventFileName(const std::string& base, int32_t index) {
  return base + "." + std::to_string(index);
}

std::vector<std::string> LiveRecorder::downloadQueue() const {
  std::vector<std::string> names;
  for (const QueuedFiles& run : downloadRecordFiles_) {
    // The 64-bit counter lets the loop end even if last is the largest int32_t.
    for (int64_t i = run.next; i <= run.last; ++i) names.push_back(eventFileName(run.base, static_cast<int32_t>(i)));
  }
  return names;
}

// Queues files 1 to the count, so "x_200.3" stands for x_200.1, x_200.2 and x_200.3. Only the
// download started here posts a notification; those that follow it run without callbacks.
void LiveRecorder::downloadRecordEventFiles(const std::string& eventFiles) {
  const auto files = parseEventFiles(eventFiles);
  if (!files) return;
  if (files->second >= 1) downloadRecordFiles_.push_back({files->first, 1, files->second});
  downloadOneWithSucc([] { NotificationUtil::postNotification(kNotificationDownloadFirstFileSucc); },
                      [] { NotificationUtil::postNotification(kNotificationDownloadFirstFileErr); });
}

void LiveRecorder::downloadOneWithSucc(Callback succ, Callback faild) {
  downloadHandlerWithSucc(std::move(succ), std::move(faild));
}

void LiveRecorder::downloadHandlerWithSucc(Callback succ, Callback faild) {
  // With nothing queued neither callback is called; this is also where the chain of downloads
  // ends.
  if (downloadRecordFiles_.empty()) return;
  QueuedFiles& first = downloadRecordFiles_.front();
  const std::string name = eventFileName(first.base, first.next);
  // The name has to be taken before this step. In a run of 1 to 3, next moves to 2, then 3, and
  // the third call erases the run, after which first must not be used. A file leaves the queue
  // before its download is known to succeed.
  if (first.next++ >= first.last) downloadRecordFiles_.erase(downloadRecordFiles_.begin());
  const std::string url = AppServerMgr::sharedInstance().getResUrl() + name;
  const std::string path = CacheHelper::sharedInstance().getCacheDataFilePath(url);
  const uint64_t version = getServerRecordDataVersionWithUrl(name);
  FileHelper::sharedInstance().createDirectory(FileHelper::sharedInstance().getDocumentPath() + CacheHelper::kFolder);
  std::weak_ptr<bool> alive = alive_;
  // The transport answers only a whole download of status 200 as done, so
  // no error page is ever read as records.
  LiveMgr::sharedInstance().downloadFileWithUrl(
      url, path,
      [this, alive, path, version, succ](const std::string&) {
        const auto token = alive.lock();
        if (!token || !*token) return;
        // Scheduled before the file is parsed, so one that cannot be read does not stop the rest.
        // The failure callback schedules nothing.
        delayDownloadOne();
        open(path, version);
        if (succ) succ();
      },
      [alive, faild](const std::string&) {
        const auto token = alive.lock();
        if (!token || !*token) return;
        if (faild) faild();
      });
}

void LiveRecorder::delayDownloadOne() {
  std::weak_ptr<bool> alive = alive_;
  TimeUtil::delayCall(static_cast<float>(kLiveRecordDownloadGap), [this, alive] {
    const auto token = alive.lock();
    if (token && *token) downloadOneWithSucc(nullptr, nullptr);
  });
}

// Takes the number between the underscore and the dot: "x_200.1" gives 200. Names of another shape
// give 0, which is read as a file with a header.
uint64_t LiveRecorder::getServerRecordDataVersionWithUrl(const std::string& name) {
  const auto parts = plat::text::componentsSeparatedByString(name, "_");
  if (parts.size() != 2) return 0;
  const auto tail = plat::text::componentsSeparatedByString(parts[1], ".");
  if (tail.size() != 2) return 0;
  return static_cast<uint64_t>(static_cast<int64_t>(plat::text::intValue(tail[0])));
}

bool LiveRecorder::open(const std::optional<std::string>& path) { return open(path, 100); }

// Adds the file's records to recordSet_ without clearing it, so the files of one class accumulate.
// False means the file was unreadable or its header did not match.
bool LiveRecorder::open(const std::optional<std::string>& path, uint64_t dataVersion) {
  currentFileDataVersion_ = dataVersion;
  heldPath_.reset();
  heldOffset_ = 0;
  const std::string file = path.value_or(getLiveRecorderPath());
  const auto bytes = plat::FileManager::dataOfFile(file);
  if (!bytes) return false;
  // Versions without a header keep the play position, so a later file can join a replay already
  // under way.
  if (liverecorder::hasHeader(dataVersion)) currentPlayIndex_ = 0;
  size_t offset = 0;
  if (!readRecords(bytes->data(), bytes->size(), dataVersion, recordSet_, offset)) return false;
  heldPath_ = file;
  heldOffset_ = offset;
  return true;
}

// Returns false only for a bad header; a truncated tail still counts as success. offset ends after
// the last whole record: with 30 bytes, a header of 8 and a record of 8 + 4, it reaches 20, and a
// following record claiming 5 body bytes stops there because only 2 are left.
bool LiveRecorder::readRecords(const uint8_t* bytes, size_t size, uint64_t dataVersion, Records& into,
                               size_t& offset) {
  // Keeps the unsigned subtractions below from wrapping.
  if (offset > size) return true;
  if (liverecorder::hasHeader(dataVersion) && offset == 0) {
    if (size < liverecorder::kHeaderSize || std::memcmp(bytes, liverecorder::kHeader, liverecorder::kHeaderSize) != 0) {
      return false;
    }
    offset = liverecorder::kHeaderSize;
  }
  while (size - offset >= liverecorder::kRecordHead) {
    const uint8_t* at = bytes + offset;
    const int32_t type = liverecorder::readInt32(at);
    const int32_t length = liverecorder::readInt32(at + 4);
    // A negative length or a body the file does not hold whole ends reading
    // as a truncated record does.
    if (length < 0 || static_cast<size_t>(length) > size - offset - liverecorder::kRecordHead) return true;
    const uint8_t* body = at + liverecorder::kRecordHead;
    // Moved on before the checks below, so a skipped record cannot be read again endlessly.
    offset += liverecorder::kRecordHead + static_cast<size_t>(length);
    // A body above the reader's buffer is passed over unread.
    if (static_cast<size_t>(length) > kLiveRecordMaxCustomData) continue;
    auto record = LiveRecordOfType(type < 0 ? 0 : static_cast<uint64_t>(type));
    if (!record || !record->parseData(body, length)) continue;
    if (record->type() == kLiveRecordPlayVideo) {
      // Video records go to the front so that next() meets them before timed events; of several,
      // the one read last comes first.
      into.insert(into.begin(), std::move(record));
    } else {
      into.push_back(std::move(record));
    }
  }
  return true;
}

// Versions 0, 100 and 200 store seconds, the others milliseconds: a time of 12 becomes 12000 under
// version 200 and stays 12 under 300.
int64_t LiveRecorder::getMillisecondBeginMs(int64_t time) const {
  const uint64_t v = currentFileDataVersion_;
  return v == 0 || v == 100 || v == 200 ? time * 1000 : time;
}

void LiveRecorder::beginPlay() {
  playing_ = true;
  currentPlayIndex_ = 0;
}

// Hands out at most one record per call, so a caller repeats it until null to catch up. A record
// not yet due holds back those behind it.
std::shared_ptr<BaseRecord> LiveRecorder::next(double ms) {
  if (pauseTime_ != 0 || !playing_) return nullptr;
  if (currentPlayIndex_ < 0 || static_cast<size_t>(currentPlayIndex_) >= recordSet_.size()) return nullptr;
  const auto& record = recordSet_[static_cast<size_t>(currentPlayIndex_)];
  // Video records are due at once; others are released up to kLiveRecordEarlyMs before their time.
  if (record->type() != kLiveRecordPlayVideo &&
      static_cast<double>(getMillisecondBeginMs(record->beginMS())) - kLiveRecordEarlyMs > ms) {
    return nullptr;
  }
  ++currentPlayIndex_;
  return record;
}

// Jumps to a position, for instance after a seek. An index outside recordSet_ is accepted, and
// next() then returns null.
void LiveRecorder::replayRecordWithPlayIndex(int32_t index) {
  playing_ = true;
  currentPlayIndex_ = index;
}

std::optional<std::string> LiveRecorder::getWbBgUrlWithMsg(const std::vector<uint8_t>& frame) {
  // Guards the size subtraction below, which would wrap for a frame shorter than the header.
  if (frame.size() < RoomMsgHeaderSize()) return std::nullopt;
  const auto msg = ParseRoomMsg(frame.data() + RoomMsgHeaderSize(), frame.size() - RoomMsgHeaderSize());
  const auto* background = dynamic_cast<const Room_Change_Bkg_Msg*>(msg.get());
  // The cast gives null both for an unparsed message and for one of another kind.
  if (!background || !background->path()) return std::nullopt;
  return *background->path();
}

void LiveRecorder::close() {
  heldPath_.reset();
  heldOffset_ = 0;
  recording_ = false;
  playing_ = false;
  currentPlayIndex_ = 0;
  recordSet_.clear();
  // A delayed download still pending finds the queue empty and does nothing.
  downloadRecordFiles_.clear();
}

// Replaces out and counts the closing NUL: "abc" gives 4, an empty text 1.
size_t LiveRecorder::charToBytesWithStr(const std::string& text, std::vector<uint8_t>& out) {
  out.assign(text.begin(), text.end());
  out.push_back(0);
  return out.size();
}
