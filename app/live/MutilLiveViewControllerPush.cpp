// The teacher's room: the stream push and the cloud recording through the
// IM kit's bridge, the course start and minute report on the server, and
// the event recording with its clock and its uploads.
#include <cmath>
#include <mutex>

#include "app/account/LoginMgr.h"
#include "app/core/BugMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/LogUtil.h"
#include "app/core/TimeUtil.h"
#include "app/course/CourseExtModel.h"
#include "app/live/BaseRecord.h"
#include "app/live/IMMsgRecord.h"
#include "app/live/LiveAnchorView.h"
#include "app/live/LiveCommonChatView.h"
#include "app/live/LiveCurRecordModel.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveMsgObj.h"
#include "app/live/LiveRecorder.h"
#include "app/live/LiveRoomLink.h"
#include "app/live/LiveUtil.h"
#include "app/live/LiveViewBox.h"
#include "app/live/MutilLiveViewController.h"
#include "app/ui/NSStringUtils.h"
#include "app/viewcontroller/live/AVpair/QUtil.h"
#include "app/whiteboard/RoomMsg.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXRoom.h"
#include "platform/Clock.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toast.h"

namespace {
namespace mutillivepush {

constexpr const char* kClassName = "MutilLiveViewController";
constexpr const char* kTable = "demvo";
constexpr const char* kPushFailedKey = "tesk_push_failed";
constexpr double kRetrySeconds = 5.0;
constexpr double kFlvStartSeconds = 1.0;
constexpr double kStartSeconds = 15.0;
constexpr double kReportSeconds = 60.0;
constexpr double kEndDelaySeconds = 0.5;
constexpr double kClockTickSeconds = 0.2;
// The same 0.2 s step as kClockTickSeconds, in milliseconds. calcTime adds this amount per tick
// and doesn't measure real time, so the two constants must change together or the recording clock
// runs fast or slow.
constexpr int64_t kClockTickMs = 200;
constexpr double kResumeClearSeconds = 20.0;
constexpr int64_t kChannelTitleLength = 64;
constexpr int64_t kCourseEndedCode = 503;
constexpr int64_t kToastMs = 6000;
constexpr double kLabelHeight = 20;
constexpr double kLabelLeft = 15;
constexpr double kLabelFontSize = 12;
constexpr const char* kRecordTag = "tags";
constexpr uint32_t kRecordClassId = 1;
// A push answer without a play address is a failed push.
constexpr int kPushNoUrlCode = -1;
constexpr const char* kPushNoUrlText = "no play url";

// One upload at a time among all teacher rooms.
std::mutex& uploadLock() {
  // One mutex for the whole process, built on first use. It is held only while an upload queue and
  // its flag are touched, not while a request is on its way; the room's isLockUpload_ covers that
  // longer span.
  static std::mutex lock;
  return lock;
}

void report(const std::string& text) { BugMgr::sharedInstance().bugInfo(text, kClassName); }

std::string courseIdOf(const std::shared_ptr<LiveModel>& model) { return model ? model->course_id : std::string(); }

int64_t nowMs() { return plat::Clock::current().unixMillis(); }

// Reads the room from the shared context anew on each call, so a room entered again is picked up
// with its current id. Without a context or a room the id is 0, and callers send that 0 on as it
// is.
OMAVRoomInfo roomInfoOf(int64_t relationId) {
  OMAVRoomInfo info;
  auto context = QUtil::sharedContext();
  auto room = context ? context->room() : nullptr;
  info.roomId = room ? static_cast<uint32_t>(room->roomId()) : 0;
  info.relationId = static_cast<uint32_t>(relationId);
  return info;
}

}  // namespace mutillivepush
}  // namespace

// ---- Push ----

void MutilLiveViewController::push(int encodeType) {
  namespace mp = mutillivepush;
  const OMAVRoomInfo room = mutillivepush::roomInfoOf(roomID_);
  // isStartPush marks a start request that has not been answered yet. Both answers clear it, so it
  // does not tell whether a stream is running.
  if (isStartPush) {
    mp::report("正在推流中...... 不能重复推流");
    return;
  }
  isStartPush = true;
  AVStreamInfo stream;
  stream.encodeType = encodeType;
  LVBChannelInfo channel;
  const std::string title = NSStringUtils::cutWithLen(liveinfo_ ? liveinfo_->course_title : std::string(),
                                                      mp::kChannelTitleLength);
  channel.channelName = title;
  channel.channelDescribe = title;
  stream.channelInfo = channel;
  // The callbacks can outlive the room, so they hold it weakly and do nothing once it is gone.
  std::weak_ptr<MutilLiveViewController> weak = self();
  auto failed = [weak](int code, const std::string& text) {
    auto me = weak.lock();
    if (!me) return;
    // Cleared before the retry is set up; if it stayed true, rePush would be turned away at the
    // guard on top of push.
    me->isStartPush = false;
    ++me->pushErrorNum_;
    me->handlerPushError();
    mp::report(plat::text::format("推流失败: code %d,  err : %s", code, text.c_str()));
    // The old timer is dropped first, so one retry at most is pending. The new one fires once, and
    // a further failure arms the next, which keeps the room trying about every five seconds.
    me->timerRePush_.invalidate();
    me->timerRePush_ = plat::Timer(plat::seconds(mp::kRetrySeconds), false, [weak] {
      if (auto room = weak.lock()) room->rePush();
    });
  };
  LiveRoomLink::shared().streamerStart(
      room, stream,
      [weak, failed](const std::optional<AVStreamerResp>& resp) {
        auto me = weak.lock();
        if (!me) return;
        // An answer with no response, no addresses or an empty first play address takes the same
        // path as an error from the bridge, including the count and the retry.
        if (!resp || resp->urls.empty() || resp->urls.front().playUrl.empty()) {
          failed(mp::kPushNoUrlCode, mp::kPushNoUrlText);
          return;
        }
        me->isStartPush = false;
        // The addresses must be stored before delayStartLive, because startLive later reads
        // playbackUrls_ and live_url to announce the course.
        me->updateLiveUrls(resp->urls, resp->channelID);
        me->delayStartLive();
      },
      failed);
}

void MutilLiveViewController::rePush() { push(kPushEncodeType); }

// Keeps what later calls need: the channel id for stopPushStreamer and the full list for
// startLive. The first address also becomes the course's live_url; with an empty list the earlier
// live_url stays.
void MutilLiveViewController::updateLiveUrls(const std::vector<AVLiveUrl>& urls, uint64_t changeId) {
  channelID_ = changeId;
  playbackUrls_ = urls;
  if (liveinfo_ && !urls.empty()) liveinfo_->live_url = urls.front().playUrl;
}

void MutilLiveViewController::handlerPushError() {
  namespace mp = mutillivepush;
  // The count is raised before this call, so 1 means the first failure. The teacher is told then,
  // and failures two, three and so on in a row of retries stay silent.
  if (pushErrorNum_ != 1) return;
  const std::string text = LangUtil::langForKey(mp::kPushFailedKey, mp::kTable);
  // With a chat view the notice appears among the chat messages, with the teacher's own login id
  // in both id arguments. The toast is the fallback when no chat view exists.
  if (commonChatView_) {
    const std::string me = LoginMgr::sharedInstance().getLoginId();
    commonChatView_->addSystemMsg(text, me, me, kLiveSysToOne);
    return;
  }
  auto toast = plat::ui::Toast::makeText(text);
  toast->setDurationMs(mp::kToastMs);
  toast->show();
}

// Runs after a push was accepted. The course start on the server waits one second with FLV and
// fifteen otherwise, while the minute report begins at once, so the first report goes out before
// startLive.
void MutilLiveViewController::delayStartLive() {
  namespace mp = mutillivepush;
  const double delay = DeviceMgr::sharedInstance().isUseFlv() ? mp::kFlvStartSeconds : mp::kStartSeconds;
  std::weak_ptr<MutilLiveViewController> weak = self();
  TimeUtil::delayCall(static_cast<float>(delay), [weak] {
    if (auto room = weak.lock()) room->startLive();
  });
  reportTime();
}

// Tells the server that the course has begun, with the main address on its own and the whole list
// as compact JSON. Two addresses give an array of two objects with type, playUrl and rateType.
void MutilLiveViewController::startLive() {
  Json::Value urls(Json::arrayValue);
  for (const AVLiveUrl& url : playbackUrls_) {
    Json::Value item(Json::objectValue);
    item["type"] = static_cast<Json::Int64>(url.type);
    item["playUrl"] = url.playUrl;
    item["rateType"] = static_cast<Json::Int64>(url.rateType);
    urls.append(item);
  }
  // No addresses give an empty string here, not the text of an empty array.
  const std::string ext = playbackUrls_.empty() ? std::string() : plat::json::write(urls, plat::json::Style::kCompact);
  const std::string groupId = commonChatView_ ? commonChatView_->getIMGroupID() : std::string();
  const std::string innerRoom = plat::text::format("%u", mutillivepush::roomInfoOf(roomID_).roomId);
  std::weak_ptr<MutilLiveViewController> weak = self();
  LiveMgr::sharedInstance().startCourseWithCourseID(
      mutillivepush::courseIdOf(liveinfo_), liveinfo_ ? liveinfo_->live_url : std::string(), "", groupId, innerRoom,
      ext, [weak](const Json::Value&) {
        auto room = weak.lock();
        // The restart message goes out only for a room that was created again, and only after the
        // server has answered the start, so members hear of it once the new address has been
        // handed over.
        if (room && room->isReCreateRoom_) room->sendRoomMessage(static_cast<int>(kLiveMsgVideoRestart), "1");
      });
}

// ---- Minute report ----

void MutilLiveViewController::reportTime() {
  // Every accepted push comes through here, also after a retry. Without this line's stop of the
  // old timer, reports could run side by side.
  timerCourse_.invalidate();
  std::weak_ptr<MutilLiveViewController> weak = self();
  timerCourse_ = plat::Timer(plat::seconds(mutillivepush::kReportSeconds), true, [weak] {
    if (auto room = weak.lock()) room->courseReport();
  });
  // The repeating timer first fires after a full minute, so the first report is sent by hand.
  courseReport();
}

void MutilLiveViewController::courseReport() {
  namespace mp = mutillivepush;
  // A paused room's report waits for the resume.
  if (timersHeld_) return;
  const std::string courseId = mp::courseIdOf(liveinfo_);
  std::weak_ptr<MutilLiveViewController> weak = self();
  LiveMgr::sharedInstance().courseReport(
      courseId,
      [weak, courseId](const Json::Value& answer) {
        auto room = weak.lock();
        if (!room) return;
        const Json::Value* code = plat::json::find(answer, "code");
        // An answer without a code, or with another code than 503, changes nothing. isShowLiveEnd_
        // keeps a room that already shows its end from being closed again by a late report.
        if (!code || plat::json::integerValue(*code) != mp::kCourseEndedCode || room->isShowLiveEnd_) return;
        TimeUtil::delayCall(static_cast<float>(mp::kEndDelaySeconds), [weak] {
          if (auto r = weak.lock()) r->exitEnter();
        });
        mp::report(plat::text::format(" 课程：%s,  后端返回503,结束直播 上一次报告时间：%ld ", courseId.c_str(),
                                      static_cast<long>(room->lastReportTime_)));
        room->lastReportTime_ = static_cast<int64_t>(std::floor(plat::Clock::current().unixSeconds()));
      },
      nullptr);
  // Runs without waiting for the report's answer. calcTime calls the same upload every five
  // recorded seconds; the isLockUpload_ flag keeps the two callers from sending at once.
  reportRecordEvnet();
}

// ---- Push stop and cloud recording ----

void MutilLiveViewController::stopPushStreamer() {
  std::vector<uint64_t> channels;
  // A channel id of 0 means no push has supplied one, so the stop request then carries an empty
  // list.
  if (channelID_ != 0) channels.push_back(channelID_);
  std::weak_ptr<MutilLiveViewController> weak = self();
  LiveRoomLink::shared().streamerStop(
      mutillivepush::roomInfoOf(roomID_), channels,
      [weak] {
        if (auto room = weak.lock()) room->isStartPush = false;
      },
      [](int code, const std::string& text) {
        LogUtil::e(plat::text::format("断流失败: code %d,  err : %s", code, text.c_str()));
      });
}

void MutilLiveViewController::recVideo() {
  namespace mp = mutillivepush;
  // isStartReco is set only when the bridge confirms the start, so the retry below passes this
  // guard after a failure, and a call after success does nothing.
  if (isStartReco) return;
  AVRecordInfo record;
  record.fileName = mp::courseIdOf(liveinfo_);
  record.tags = {mp::kRecordTag};
  record.classId = mp::kRecordClassId;
  record.avSdkType = 0;
  record.isTransCode = DeviceMgr::sharedInstance().isTranCode();
  record.isScreenShot = false;
  record.isWaterMark = false;
  std::weak_ptr<MutilLiveViewController> weak = self();
  LiveRoomLink::shared().recorderStart(
      mutillivepush::roomInfoOf(roomID_), record,
      [weak] {
        auto room = weak.lock();
        if (!room) return;
        room->isStartReco = true;
        // The event recording starts only once the cloud recording is confirmed, so no events are
        // recorded for a video that has not begun.
        room->startRecEvent();
      },
      [weak](int code, const std::string& text) {
        mp::report(plat::text::format("录制失败: code %d,  err : %s", code, text.c_str()));
        // Tries again after five seconds, for as long as the room exists and the start keeps
        // failing.
        TimeUtil::delayCall(static_cast<float>(mp::kRetrySeconds), [weak] {
          if (auto room = weak.lock()) room->recVideo();
        });
      });
}

// The list in the answer is not used. A failed stop is logged and, unlike a failed start, not
// tried again.
void MutilLiveViewController::endRec() {
  LiveRoomLink::shared().recorderStop(
      mutillivepush::roomInfoOf(roomID_), [](const std::optional<std::vector<std::string>>&) {},
      [](int code, const std::string& text) {
        LogUtil::e(plat::text::format("停止录制: code %d,  err : %s", code, text.c_str()));
      });
}

// ---- Event recording ----

void MutilLiveViewController::startRecEvent() {
  namespace mp = mutillivepush;
  LiveRecorder& recorder = LiveRecorder::sharedInstance();
  // Fetched before beginRecord, so the comparison below is with the record as it stood before this
  // start.
  const std::optional<LiveCurRecordModel> saved = recorder.getCurRecordInfo();
  const std::string courseId = mp::courseIdOf(liveinfo_);
  recorder.beginRecord(courseId);
  startCalcTime();
  // The same course id means the teacher is going on with an earlier recording. That case returns
  // without a new play event; a different course, or no saved record, gets the play event at the
  // end.
  if (saved && saved->course_id == courseId) {
    const double away = plat::Clock::current().unixSeconds() - static_cast<double>(enterBackgroupTime_);
    // A clear frame for the whiteboard is added when no background time is noted or the absence
    // was at most 20 seconds. An absence of 12 seconds adds it, one of 35 does not.
    if (enterBackgroupTime_ == 0 || away <= mp::kResumeClearSeconds) {
      const auto clear = NewClearMsg();
      const std::vector<uint8_t> frame = clear ? clear->serialize() : std::vector<uint8_t>();
      if (!frame.empty()) {
        recorder.append(kLiveRecordWhiteBoard, mp::nowMs(), frame.data(), static_cast<int64_t>(frame.size()));
      }
    }
    return;
  }
  // The play event has no payload. The byte only provides a valid address to go with the length of
  // 0.
  static const uint8_t kNothing = 0;
  recorder.append(kLiveRecordPlayVideo, mp::nowMs(), &kNothing, 0);
}

void MutilLiveViewController::startCalcTime() {
  namespace ui = plat::ui;
  namespace mp = mutillivepush;
  // The clock goes on from the recorder's offset: a stored 125000 ms continues at 00:02:05 and not
  // at zero.
  recordOffsetTime_ = LiveRecorder::sharedInstance().getRecordOffsetTime();
  const ui::Size preview = LiveUtil::sharedInstance().getPreviewSize();
  // The label is made once and kept, while the timer and the position below are set up again on
  // each call.
  if (!labTime_) {
    const double top = anchorView_ ? anchorView_->frame().maxY() : 0;
    labTime_ = std::make_shared<ui::Label>(ui::Rect(mp::kLabelLeft, top, preview.width, mp::kLabelHeight));
    labTime_->setTextColor(ui::Color::whiteColor());
    labTime_->setFont(ui::Font::systemFontOfSize(mp::kLabelFontSize));
    labTime_->setShadowColor(ui::Color::blackColor());
    labTime_->setShadowOffset(ui::Size{1, 1});
    labTime_->setTextAlignment(ui::TextAlignment::Center);
    if (viewBox_) viewBox_->addSubview(labTime_);
  }
  std::weak_ptr<MutilLiveViewController> weak = self();
  // Two running timers would each add 200 ms per tick and make the clock run at double speed.
  timerCaleTime_.invalidate();
  timerCaleTime_ = plat::Timer(plat::seconds(mp::kClockTickSeconds), true, [weak] {
    if (auto room = weak.lock()) room->calcTime();
  });
  const auto ext = liveinfo_ ? CourseExtModel::fromJsonText(liveinfo_->course_ext) : std::nullopt;
  ui::Rect frame = labTime_->frame();
  // With an active whiteboard status the label moves to the height of the preview; otherwise it
  // keeps its vertical place.
  if (ext && ext->wb_status > 0) frame.origin.y = preview.height;
  frame.origin.x = mp::kLabelLeft;
  labTime_->setFrame(frame);
}

void MutilLiveViewController::calcTime() {
  namespace mp = mutillivepush;
  // The recording time stands still while the room is paused.
  if (timersHeld_) return;
  // Five ticks make one second, and only the tick that enters a new second does the work below.
  // From 2800 to 3000 the second changes from 2 to 3, so the offset is saved; from 2600 to 2800 it
  // stays 2 and the method returns early.
  const int64_t before = recordOffsetTime_ / 1000;
  recordOffsetTime_ += mp::kClockTickMs;
  LiveRecorder& recorder = LiveRecorder::sharedInstance();
  recorder.setRecordOffsetTime(recordOffsetTime_);
  const int64_t s = recordOffsetTime_ / 1000;
  if (s == before) return;
  // The three intervals are independent and can meet: second 15 saves and uploads, second 120 also
  // sends the whiteboard status.
  if (s % 3 == 0) recorder.saveLiveCurRecordOffsetTime(recordOffsetTime_);
  if (s % 5 == 0) reportRecordEvnet();
  if (s % 8 == 0 && commonChatView_) {
    const LiveWbStatusModel status = liveWbStatusOfBoard(isInSk_, liveinfo_ ? liveinfo_->course_ext : std::string());
    sendRoomMessage(static_cast<int>(kLiveMsgWhiteboardStatus), status.getJsonStr());
  }
  if (labTime_) {
    const int64_t hours = s / 3600;
    const int64_t minutes = s / 60 - hours * 60;
    // Takes off the full minutes. For 3725000 ms, s is 3725, hours 1, minutes 62 - 60 = 2 and
    // seconds 3725 - 62 * 60 = 5, shown as 01:02:05.
    const int64_t seconds = s - (recordOffsetTime_ / 60000) * 60;
    labTime_->setText(plat::text::format("%02d:%02d:%02d", static_cast<int>(hours), static_cast<int>(minutes),
                                         static_cast<int>(seconds)));
  }
}

void MutilLiveViewController::reportRecordEvnet() {
  namespace mp = mutillivepush;
  LiveRecorder& recorder = LiveRecorder::sharedInstance();
  const std::optional<std::vector<uint8_t>> block = recorder.getCurrentFileData();
  // Without fresh bytes nothing is sent, so blocks left from a failed upload wait until new events
  // arrive.
  if (!block || block->empty()) return;
  std::vector<uint8_t> joined;
  {
    std::lock_guard<std::mutex> guard(mp::uploadLock());
    // Leaves the recorder's data uncleared while a request is under way, so those bytes go out
    // with a later call.
    if (isLockUpload_) return;
    isLockUpload_ = true;
    uploadTmpData_.push_back(*block);
    for (const auto& queued : uploadTmpData_) joined.insert(joined.end(), queued.begin(), queued.end());
    // Remembers how many blocks this request carries. One block left from a failure plus the new
    // one make 2, and the success answer removes just those.
    currentUploadCount_ = uploadTmpData_.size();
    // Cleared only after the block is in the queue, which from here on holds the bytes until the
    // server has taken them.
    recorder.clearCurrentData();
  }
  std::weak_ptr<MutilLiveViewController> weak = self();
  LiveMgr::sharedInstance().uploadPlayEventWithCourseID(
      mp::courseIdOf(liveinfo_), joined,
      [weak](const Json::Value&) {
        auto room = weak.lock();
        if (!room) return;
        std::lock_guard<std::mutex> guard(mp::uploadLock());
        // The smaller of the two counts keeps the erase within the queue.
        const size_t sent = std::min(room->currentUploadCount_, room->uploadTmpData_.size());
        room->uploadTmpData_.erase(room->uploadTmpData_.begin(),
                                   room->uploadTmpData_.begin() + static_cast<std::ptrdiff_t>(sent));
        room->isLockUpload_ = false;
      },
      [weak](const std::string& message) {
        if (auto room = weak.lock()) {
          std::lock_guard<std::mutex> guard(mp::uploadLock());
          // The blocks stay queued after a failure. The next call adds its block behind them and
          // sends all of them joined, so the events keep their order.
          room->isLockUpload_ = false;
        }
        mp::report(plat::text::format("上传回放记录出错 %s", message.c_str()));
      });
}

void MutilLiveViewController::addMsgRecordEventWithLiveMsgObjJson(const LiveMsgObj& msg) {
  std::vector<uint8_t> bytes;
  // Packs type, sender and text into bytes; append gets the length that strToBytes returns.
  const size_t length = IMMsgRecord::strToBytes(bytes, static_cast<int32_t>(msg.type), msg.sender, msg.text);
  LiveRecorder::sharedInstance().append(kLiveRecordChat, mutillivepush::nowMs(), bytes.data(),
                                        static_cast<int64_t>(length));
}
