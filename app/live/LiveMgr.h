// LiveMgr: the live-class requests of the application server (courses,
// their rooms, the viewers' joins, rewards, barrage, bills, reports, share
// pages and the teacher's event uploads) and the values of the live room
// open now: its chat-room group, whether its teacher opened it, its owner.
// It also keeps the stream addresses by encode type and the small video-key
// list of the documents folder. Each request answers in one of five styles
// (README); the signed-in user's login fields go with every request.
// Process-wide; main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/CommonBusinessMgr.h"

class LiveModel;

inline constexpr const char* kLiveCourseSearchApi = "multilive/course/search";
inline constexpr const char* kLiveCourseSubmitApi = "multilive/course/submit";
inline constexpr const char* kLiveCourseListApi = "multilive/course/list";
inline constexpr const char* kLiveCourseModifyApi = "multilive/course/modify";
inline constexpr const char* kLiveCourseStartApi = "multilive/course/start";
inline constexpr const char* kLiveCourseStopApi = "v2/multilive/course/stop";
inline constexpr const char* kLiveCourseReportApi = "multilive/course/report";
inline constexpr const char* kLiveCourseRoomIdApi = "multilive/course/getRoomId";
inline constexpr const char* kLiveCourseInfoApi = "v2/multilive/course/getInfo";
inline constexpr const char* kLiveCourseSubscribeApi = "multilive/course/subscribe";
inline constexpr const char* kLiveCourseCancelSubscribeApi = "multilive/course/cancelSubscribe";
inline constexpr const char* kLiveCourseBillsApi = "v2/multilive/course/getBills";
inline constexpr const char* kLiveOnlineStudentListApi = "v2/multilive/course/onlineStudentList";
inline constexpr const char* kLiveOnlineStudentCountApi = "v2/multilive/course/onlineStudentCount";
inline constexpr const char* kLiveRecordJoinApi = "v2/multilive/record/join";
inline constexpr const char* kLiveStudentReportApi = "v3/multilive/record/studentReport";
inline constexpr const char* kLiveRecordQuitApi = "v2/multilive/record/quit";
inline constexpr const char* kLiveSendBarrageApi = "multilive/record/sendBarrage";
inline constexpr const char* kLiveBuyPlayBackApi = "v2/multilive/record/buyPlayBack";
inline constexpr const char* kLiveSectionRecordListApi = "v2/multilive/record/sectionRecordList";
inline constexpr const char* kLiveJoinInPlaybackApi = "v2/multilive/record/joinInPlayback";
inline constexpr const char* kLiveRewardTeacherApi = "v2/multilive/record/rewardTeacher";
inline constexpr const char* kLiveRewardInPlaybackApi = "v2/multilive/record/rewardTeacherInPlayback";
inline constexpr const char* kLiveReportTagsApi = "multilive/report/loadTag";
inline constexpr const char* kLiveReportUserApi = "multilive/report/oprate";
inline constexpr const char* kLiveShareApi = "/base/share/createStaticLive";
inline constexpr const char* kLiveUploadEventApi = "multilive/playback/uploadPlayEvent";

// Posted with no object: a course was started, stopped or subscribed (the
// lists reload); a course was subscribed ({"course_id"}).
inline constexpr const char* kNotificationLiveListReload = "40001";
inline constexpr const char* kNotificationLiveSubscribed = "40002";

// Encode types of the stream-address table; any other is HLS.
inline constexpr int kLiveEncodeRaw = 4;
inline constexpr int kLiveEncodeRtmp = 5;

// Server codes the live screens act on.
inline constexpr int kLiveCodeNotEnoughCoins = 306;
inline constexpr int kLiveCodeCourseEnded = 503;
inline constexpr int kLiveCodeArrearsLimit = 507;
inline constexpr int kLiveCodeArrearsNear = 508;

class LiveMgr : public CommonBusinessMgr {
 public:
  using Courses = std::vector<std::shared_ptr<LiveModel>>;
  using CoursesBlock = std::function<void(const Courses& courses)>;
  // The envelope or its "content", as the request's style says.
  using JsonBlock = std::function<void(const Json::Value& value)>;
  using TextBlock = std::function<void(const std::string& text)>;

  static LiveMgr& sharedInstance();

  // ---- Courses ----
  RequestHandle submitCourse(const Json::Value& params, JsonBlock succ, FaildBlock faild);
  // Multipart form: the three arrays pair a file's type, name and bytes.
  RequestHandle createLiveWithparams(const Json::Value& params, const std::vector<std::string>& types,
                                     const std::vector<std::string>& fileNames,
                                     const std::vector<std::vector<uint8_t>>& files, JsonBlock completeBlock,
                                     FaildBlock failedBlock);
  // Nothing is sent (nil) while no user is signed in.
  RequestHandle liveListWithStatus(int32_t status, const std::string& courseTime, int32_t pageSize,
                                   CoursesBlock succ, FaildBlock faild);
  void searchWithKey(const std::string& key, CoursesBlock succ, FaildBlock faild);
  // The optional fields go only when given and not empty.
  RequestHandle modifyCourseWithCourseID(const std::string& courseId, const std::optional<std::string>& liveUrl,
                                         const std::optional<std::string>& playBackUrl,
                                         const std::optional<std::string>& imRoomId,
                                         const std::optional<std::string>& innerRoomId,
                                         const std::optional<std::string>& courseExt, JsonBlock completeBlock,
                                         FaildBlock faild);
  RequestHandle startCourseWithCourseID(const std::string& courseId, const std::string& liveUrl,
                                        const std::string& playBackUrl, const std::string& imRoomId,
                                        const std::string& innerRoomId, const std::optional<std::string>& liveUrlExt,
                                        JsonBlock succ);
  RequestHandle courseStop(const std::string& courseId, JsonBlock succ, FaildBlock faild);
  RequestHandle courseReport(const std::string& courseId, JsonBlock succ, FaildBlock faild);
  RequestHandle courseGetRoomIdSucc(JsonBlock succ);
  RequestHandle getLiveInfoWithCourseID(const std::string& courseId, bool wait, JsonBlock completionBlock,
                                        FaildBlock faildBlock);
  RequestHandle courseSubScribeCourseID(const std::string& courseId, JsonBlock succ, TextBlock faild);
  RequestHandle courseCancelSubScribeCourseID(const std::string& courseId, JsonBlock succ, TextBlock faild);
  RequestHandle courseGetBillsCourseID(const std::string& courseId, int32_t type, JsonBlock succ, TextBlock faild);
  RequestHandle courseOnlineStudentListWithCourseID(const std::string& courseId, const std::string& createTime,
                                                    JsonBlock succ, TextBlock faild);
  RequestHandle courseOnlineStudentCountWithCourseID(const std::string& courseId, JsonBlock succ, TextBlock faild);

  // ---- Viewers ----
  RequestHandle recordJoinCourseID(const std::string& courseId, JsonBlock succ);
  RequestHandle recordStudentReport(const std::string& courseId, const std::string& recordSectionId, JsonBlock succ);
  RequestHandle recordQuitCourseID(const std::string& courseId, JsonBlock succ, TextBlock faild);
  // Code 306 shows the not-enough-coins toast.
  RequestHandle recordSendBarrageCourseID(const std::string& courseId, JsonBlock succ);
  RequestHandle asyncRecordBuyPlayBackWithCourseID(const std::string& courseId, JsonBlock succ, FaildBlock faild);
  RequestHandle recordSectionRecordList(const std::string& courseId, JsonBlock succ, TextBlock faild);
  RequestHandle recordJoinInPlayback(const std::string& courseId, JsonBlock succ);
  // Any answer with "content" sets the wallet's available money to its
  // "balance".
  RequestHandle rewardTeacherWithCourseID(const std::string& courseId, int64_t rewardAmound, JsonBlock succ,
                                          TextBlock faildHandler);
  RequestHandle rewardTeacherInPlaybackWithCourseID(const std::string& courseId, int64_t rewardAmound,
                                                    JsonBlock succ, TextBlock faildHandler);
  // A reward's answer: code 0 to `succ`, another code's "msg" to `faild`;
  // then a "balance" in an object "content" becomes the cached balance.
  static void takeRewardAnswer(const Json::Value& envelope, const JsonBlock& succ, const TextBlock& faild);

  // ---- Reports and sharing ----
  RequestHandle reportLoadTagSucc(JsonBlock succ, TextBlock faild);
  RequestHandle reportOprateCourse_id(const std::string& courseId, const std::string& targetUid,
                                      const std::string& content, JsonBlock succ, TextBlock faild);
  // The share page's address: the resource base, "/" and the answer.
  RequestHandle shareLiveWithCourseID(const std::string& courseId, TextBlock succ, FaildBlock faild);

  // ---- Event data of a recorded class ----
  RequestHandle uploadPlayEventWithCourseID(const std::string& courseId, const std::vector<uint8_t>& data,
                                            JsonBlock succ, FaildBlock faild);
  static std::string getRecordEventDataPathWithCourseID(const std::string& courseId);
  std::string getHttpFullRecordEvnetDataPathWithCourseID(const std::string& courseId) const;
  RequestHandle downloadRecordEventDataWithCourseID(const std::string& courseId,
                                                    std::function<void(const std::string& path)> succ,
                                                    FaildBlock faild);
  std::optional<std::vector<uint8_t>> loadRecordEventDataWithCourseID(const std::string& courseId) const;
  // The course's pending-event file; empty for an id that is no plain name.
  std::string getUnUploadEventDataNameWithCourseID(const std::string& courseId) const;
  bool saveUnUploadEventData(const std::string& courseId, const std::vector<uint8_t>& data) const;
  // The names found in the response cache's folder (nothing is sent).
  std::vector<std::string> checkAndUploadUnUploadEventData() const;

  // ---- Stream addresses ----
  static std::string getLiveUrlKeyWithAVEncodeType(int type);
  void setLiveUrlWithType(int type, const std::string& url);
  std::optional<std::string> getLiveUrlWithType(int type) const;
  const Json::Value& liveUrlDic() const { return liveUrlDic_; }

  // ---- Video-key list ----
  std::string getCurCachePath() const;
  void loadCache();
  void saveCache();
  const std::vector<std::string>& getVideoList() const { return videoList_; }
  // Orders the keys of a video-key table by their values, largest first.
  static std::vector<std::string> videoListOf(const Json::Value& table);
  // The courses of an answer: one per element of "content" (none when it is
  // not a list).
  static Courses coursesFromEnvelope(const Json::Value& envelope);
  void saveLiveInfo(const std::shared_ptr<LiveModel>&) {}

  // ---- The room open now ----
  const std::string& im_room_id() const { return im_room_id_; }
  void setIm_room_id(const std::string& v) { im_room_id_ = v; }
  bool im_room_is_gm() const { return im_room_is_gm_; }
  void setIm_room_is_gm(bool v) { im_room_is_gm_ = v; }
  const std::string& im_room_liveId() const { return im_room_liveId_; }
  void setIm_room_liveId(const std::string& v) { im_room_liveId_ = v; }

  // The room values, the stream table and the video list back at their
  // start (the list read again from the documents folder).
  void resetForTesting();

 private:
  LiveMgr();
  // The request's parameters with the signed-in user's login fields.
  static Json::Value loginParams();
  static Json::Value courseParams(const std::string& courseId);

  std::string im_room_id_;
  bool im_room_is_gm_ = false;
  std::string im_room_liveId_;
  Json::Value liveUrlDic_;
  std::vector<std::string> videoList_;
  Json::Value videoTable_;
};
