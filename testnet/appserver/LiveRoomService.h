// LiveRoomService: the live-room requests of the loopback application
// server over the seeded live courses (LiveCourseService) and tables of its
// own (store module "liveroom"): a course's room as its teacher sets it up
// ("multilive/course/getRoomId", "modify", "start", which makes the course
// live, and "v2/multilive/course/stop", which ends it), the course as the
// live rooms read it ("v2/multilive/course/getInfo": the course row with
// "course_id", "course_title", "course_charge", "course_duration" and
// "course_picture" from the seeded title, price, length and picture when
// the course names none, "course_unit_price" (the minute price in fen), the room's
// fields and the asking viewer's "remain_free_time" 0 and "unpay_price" 0),
// the list by state ("multilive/course/list", paged by "current_count"),
// new courses ("multilive/course/submit", form or multipart: a live course
// of the signed-in user), the viewers in the room ("v2/multilive/record/
// join", "quit", "v2/multilive/course/onlineStudentList" paged by
// "create_time", "onlineStudentCount"; viewers seeded in a room count as
// in it, and an observer hears each viewer who comes or goes), the
// viewer's report
// ("v3/multilive/record/studentReport": 503 once the course has ended;
// while it is live, a report of a viewer who is not its teacher counts a
// minute once: the one that comes a minute or more after the viewer's
// last counted minute of the class begins the next, at the course's
// minute price, debited into the viewer's live-lesson bill of the class,
// one bill a class with a course-fee entry a minute, and credited to the
// teacher's income of it, the viewer's live-class record raised by the
// price and the minute, all in one transaction with the minute's mark
// (MoneyLedger::payIntoBills); a report within that minute, from any
// device, is answered 0 and moves nothing; 306 with the balance, and
// nothing moved, when it is short; a free course's minute is counted in
// the record, once, and never paid; no arrears limit, so never 507 or
// 508),
// coins through the money ledger, each as a bill of its own kind whose row
// shows the course's teacher (the barrage charge, rewards, a playback's
// purchase: the minute price times the seeded "remain_buy_time" moved once
// per viewer, 306 when short; gifts presented live or in a playback at the price the gift
// catalogue answer ("v2/multilive/gift/list") gives times their number:
// 306 when the balance is short, the balance in "content"; all but the
// barrage are the teacher's income, in the same transaction, whose bill
// shows the viewer), the
// report reasons (texts) and reports, share pages and
// the teacher's event uploads (kept by length; "data_len" must match).
// Every request must carry a valid sign-in (else 208). Install it after
// LiveCourseService and the money service; answers run on the server's
// threads.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <json/value.h>

namespace testnet {

class AppServer;
class AppServerStore;
class LiveCourseService;
struct Answer;
struct LocalCourse;
struct RecordedRequest;
enum class MoneyMove;

class LiveRoomService {
 public:
  // The barrage charge (fen).
  static constexpr int64_t kBarrageFen = 10;
  // The first AV room id handed out.
  static constexpr int64_t kFirstRoomId = 710001;

  LiveRoomService(AppServer& server, LiveCourseService& courses) : server_(server), courses_(courses) {}

  // Creates the tables and adds the routes (signed).
  bool install(std::string* error);

  // A viewer came into a course's room or left it: the number in the room
  // after it, and the room's chat group (the room's "im_room_id"; empty
  // when it has none).
  static constexpr int kEntered = 1;
  static constexpr int kLeft = 2;
  struct MemberChange {
    std::string courseId;
    std::string teacherUid;
    std::string uid;
    int changeType = kEntered;
    int64_t total = 0;
    std::string groupId;
  };
  using MemberObserver = std::function<void(const MemberChange&)>;
  // Told of each change once (a viewer who joins again while in the room,
  // or leaves a room he is not in, changes nothing), on the server's
  // threads; set it before the server answers.
  void setMemberObserver(MemberObserver observer) { memberObserver_ = std::move(observer); }
  // The viewers already in rooms when the server starts: "viewers" of the
  // live seed file, each a seeded live course's "course_id" and a "uid",
  // put into the room once per store through the record of seeded entries
  // (SeedRecord.h; one who left stays gone). Install first.
  bool seedViewers(const Json::Value& viewers, std::string* error, int64_t shiftMs = 0);
  bool seedViewersFromFile(const std::string& path, std::string* error);

  // A course's live state as its room set it (started, stopped); none
  // while no room changed it, or in a store without the rooms' tables.
  static std::optional<int64_t> roomLiveStatus(AppServerStore& store, const std::string& courseId);
  // A course's live state as every list tells it: its room's once the
  // room changed it, else the seeded record's; kLiveNow while it is live.
  static int64_t courseLiveStatus(AppServerStore& store, const LocalCourse& course);
  static constexpr int64_t kLiveNow = 1;
  // The bytes of event data the course's teacher uploaded.
  int64_t uploadedEventBytes(const std::string& courseId);
  // Those bytes, joined in the order they came.
  std::string uploadedEvents(const std::string& courseId);

  Answer courseInfo(const RecordedRequest& request);
  Answer courseList(const RecordedRequest& request);
  Answer submit(const RecordedRequest& request);
  Answer roomId(const RecordedRequest& request);
  Answer modify(const RecordedRequest& request);
  Answer start(const RecordedRequest& request);
  Answer stop(const RecordedRequest& request);
  Answer join(const RecordedRequest& request);
  Answer quit(const RecordedRequest& request);
  Answer onlineList(const RecordedRequest& request);
  Answer onlineCount(const RecordedRequest& request);
  Answer studentReport(const RecordedRequest& request);
  Answer barrage(const RecordedRequest& request);
  Answer reward(const RecordedRequest& request);
  Answer present(const RecordedRequest& request);
  Answer buyPlayback(const RecordedRequest& request);
  Answer reportTags(const RecordedRequest& request);
  Answer reportUser(const RecordedRequest& request);
  Answer share(const RecordedRequest& request);
  Answer uploadEvent(const RecordedRequest& request);
  Answer accept(const RecordedRequest& request);

 private:
  // The course row with the room's fields, as `uid` sees it.
  Json::Value liveRow(const LocalCourse& course, const std::string& uid);
  // The price in fen of a gift of the server's catalogue answer; none for
  // an unknown gift.
  std::optional<int64_t> giftPrice(const std::string& giftId) const;
  // The viewer bought the rest of the course's recording.
  bool boughtPlayback(const std::string& courseId, const std::string& uid);
  // Moves `fen` from the viewer (to the course's teacher when
  // `toTeacher`) as a bill of the ledger kind `kind`: 0, or 306 when
  // short; the viewer's balance after it.
  Answer charge(const std::string& uid, const LocalCourse& course, int64_t fen, const char* kind, bool toTeacher);
  // A viewer's report of a live class: the minute it falls in counted
  // once (paid at `fen` when above 0), or, within the minute counted last,
  // nothing more.
  Answer countMinute(const std::string& uid, const LocalCourse& course, int64_t fen);
  // One minute of a paid live class, moved at `now` (ms).
  MoneyMove chargeMinute(const std::string& uid, const LocalCourse& course, int64_t fen, int64_t now);
  // The face of a bill of the course whose row shows `partyUid`: the
  // party's public fields, the course as "order_id" and "title", and for a
  // playback the description its bill reads the party and course from.
  Json::Value billFace(const LocalCourse& course, const std::string& partyUid, const char* kind);

  // How many viewers are in the course's room.
  int64_t viewersIn(const std::string& courseId);
  // Tells the observer of a change of the course's room.
  void tellMembers(const LocalCourse& course, const std::string& uid, int changeType, int64_t total);

  AppServer& server_;
  LiveCourseService& courses_;
  MemberObserver memberObserver_;
};

}  // namespace testnet
