// BillDetailService: the bill-detail requests of the loopback application
// server, over tables of its own (store module "billdetail"): the gift,
// reward and course-fee lists of a signed-in user's live-lesson bill
// ("v2/multilive/gift/loadRecordList" and
// "v2/multilive/record/loadRewardRecordList", newest first, paged by the
// "create_time" of the last entry; "v2/multilive/course/loadClassBillsList",
// newest first, paged by the "current_count" already received), each
// entry as seeded, and the complaint about one of the user's own bills
// ("bank/feedback/submit", kept). Every request must carry a valid sign-in
// (else 208). Seeded orders come once (seed()). Install it on the server like
// AccountService; answers run on the server's threads.
//
// Complaint codes: 1005 an empty text or one over 1000 characters; 1002 a
// serial number that is none of the user's bills.
#pragma once

#include <string>
#include <vector>

#include <json/value.h>

namespace testnet {

class AppServer;
class AppServerStore;
struct Answer;
struct RecordedRequest;

class BillDetailService {
 public:
  static constexpr size_t kMaxComplaintLength = 1000;

  explicit BillDetailService(AppServer& server) : server_(server) {}

  bool install(std::string* error);
  // The tables alone, for the services that write entries (a live class's
  // course fees, LiveRoomService).
  static bool ensureSchema(AppServerStore& store, std::string* error);
  // One entry of the bill of `orderId` of `ownerUid` in `list` ("gifts",
  // "rewards" or "course_fees"): a dictionary with a whole "create_time"
  // (ms) and the fields the client shows. False when the store fails.
  static bool addEntry(AppServerStore& store, const std::string& ownerUid, const std::string& orderId, const char* list,
                       const Json::Value& entry);
  // {"orders": [{"uid" (the bill's owner), "order_id", "gifts": [...],
  // "rewards": [...], "course_fees": [...]}]}, each entry a dictionary with
  // a whole "create_time" (ms) and the fields the client shows ("uid" of
  // the other party, "amount", "type", "unpay_price"), through the record
  // of seeded entries (SeedRecord.h; the times as their file moved them,
  // `shiftMs`): each order once, written again or taken out with its seed
  // where nobody added to it since. The whole seed is checked before
  // anything is written.
  bool seed(const Json::Value& seed, std::string* error, int64_t shiftMs = 0);
  bool seedFromFile(const std::string& path, std::string* error);
  // The complaints kept, oldest first: {"uid", "serial_id", "content"}.
  std::vector<Json::Value> complaints();

  Answer giftList(const RecordedRequest& request);
  Answer rewardList(const RecordedRequest& request);
  Answer courseFeeList(const RecordedRequest& request);
  Answer feedback(const RecordedRequest& request);

 private:
  Answer byTime(const RecordedRequest& request, const char* list);

  AppServer& server_;
};

}  // namespace testnet
