/*
 * Asks the server for the home tab's lists and turns each answer into records handed to the
 * caller's block. The home and hot pages go through loadGuardedPage, which lets one request per
 * page run at a time and stores the first page for the signed-in user; the other lists go through
 * loadList, which has no such guard and stores nothing. storedJson and storedHomeRecords read
 * stored entries back without a request. Some calls return silently, with neither block run, so a
 * caller must not wait for an answer unconditionally.
 */
#include "app/home/home/HomeMgr.h"

#include <random>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/core/JOSN.h"
#include "app/feed/BQDynamicModel.h"
#include "app/home/home/BQHomeHotModel.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"

namespace homemgr {
constexpr const char* kHomeShowApi = "v3/mainpage/show";
constexpr const char* kDynamicListApi = "v2/dynamic/list";
constexpr const char* kAttentionDynamicListApi = "v2/dynamic/attentionDynamicList";
constexpr const char* kLivingCourseApi = "v3/discovery/loadAllLivingCourse";
constexpr const char* kRecommendCourseApi = "v3/discovery/loadAllRecommendCourse";
constexpr const char* kInterestListApi = "v3/mainpage/getInterestList";
// The hot page's path has no "v3/" prefix.
constexpr const char* kHotListApi = "mainpage/hot/getList";
constexpr const char* kLatestDynamicApi = "v3/mainpage/getMyLatestDynamic";
constexpr const char* kUpdateReadApi = "v3/mainpage/updateReadTime";

constexpr const char* kPageSizeKey = "page_size";
constexpr const char* kCreateTimeKey = "create_time";
constexpr const char* kCurrentCountKey = "current_count";
constexpr const char* kTargetUidKey = "target_uid";
constexpr const char* kLabelIdKey = "label_id";
constexpr const char* kRecordIdKey = "record_id";
constexpr const char* kContentOwnerUidKey = "content_owner_uid";
constexpr const char* kContentKey = "content";
constexpr const char* kCourseIdKey = "course_id";
constexpr const char* kTeacherUidKey = "teacher_uid";
constexpr const char* kUidKey = "uid";
constexpr const char* kIsNoticedKey = "isNoticed";
constexpr const char* kAllLabels = "all";

constexpr int32_t kLiveNow = 1;
constexpr int32_t kTypeLive = 1;
constexpr int32_t kTypeUserPosts = 2;
constexpr int32_t kTypeFollowedPosts = 3;
constexpr int32_t kTypeRecommend = 4;
constexpr int32_t kTypeInterest = 5;

// 220 characters of filler text, each one UTF-16 unit.
constexpr const char* kFiller =
    "清晨的阳光洒在窗台上，小鸟在枝头欢快地歌唱，街道上的行人渐渐多了起来。咖"
    "啡店里飘出浓郁的香气，老板微笑着招呼每一位走进来的客人，角落里的学生正在"
    "认真地朗读英语课文，声音清脆而响亮。公园的湖面像一面镜子，倒映着蓝天和白"
    "云，几位老人在树下打拳，孩子们追逐着五颜六色的气球。午后的图书馆安静极了"
    "，只听得见翻书的沙沙声。傍晚时分，晚霞染红了半边天，城市的灯光一盏接一盏"
    "地亮了起来，人们结束了一天的忙碌，带着满足的笑容走在回家的路上，期待明天"
    "的到来。";

std::string loginUid() { return LoginMgr::sharedInstance().getLoginUserInfo().login_uid; }

void putOptional(Json::Value& params, const char* key, const HomeMgr::OptionalText& value) {
  // A missing value leaves its key out of the request, while an empty string is still sent.
  if (value) params[key] = *value;
}

Json::Value pageParams(size_t size) {
  Json::Value params(Json::objectValue);
  // The size travels as text: 20 is sent as "20".
  params[kPageSizeKey] = plat::text::format("%zu", size);
  return params;
}

std::string itemText(const Json::Value& item, const char* key) {
  const Json::Value* value = plat::json::find(item, key);
  // A missing key and a JSON null both give an empty string, and a value of another type is turned
  // into text.
  return value && !value->isNull() ? plat::json::textForm(*value) : std::string();
}

bool itemFlag(const Json::Value& item, const char* key) {
  const Json::Value* value = plat::json::find(item, key);
  // A missing key reads as false and any nonzero number as true.
  return value && plat::json::intValue(*value) != 0;
}

// Gives back a copy, and an empty array when the content is missing or is not a list, so callers
// can loop over the result without checks of their own.
Json::Value itemsOf(const Json::Value& envelope) {
  const Json::Value* content = plat::json::find(envelope, kContentKey);
  return content && content->isArray() ? *content : Json::Value(Json::arrayValue);
}

// A stored entry: the value as JSON text, or no entry for none.
void storeEntry(const std::string& key, const Json::Value* value) {
  auto& defaults = plat::UserDefaults::standardUserDefaults();
  if (value) {
    // If the value cannot be written as JSON, an empty string is stored, which storedJson later
    // reads as no entry.
    defaults.setObject(Json::Value(JOSN::jsonToString(*value).value_or("")), key);
  } else {
    // Removing waits for the disk: only when there is something to remove.
    if (defaults.objectForKey(key).isNull()) return;
    defaults.removeObjectForKey(key);
  }
  // Reached just when an entry was written or removed.
  defaults.synchronize();
}

// One request's hold on a busy flag: released when the request answers or
// fails, and at the latest when the request lets go of its blocks (the
// sign-out answer calls neither), unless a later request holds the flag.
class BusyRound {
 public:
  explicit BusyRound(std::shared_ptr<HomeMgr::BusyFlag> flag) : flag_(std::move(flag)) {
    flag_->busy = true;
    // The number tells this request's hold from later ones. If a request took round 1 and
    // resetForTesting moved the flag to 2, the next request takes 3; the late end of the first
    // finds 3 instead of 1 and leaves the flag busy.
    round_ = ++flag_->round;
  }
  ~BusyRound() { end(); }
  // A copy would release the flag when it is destroyed, while the request is still running.
  BusyRound(const BusyRound&) = delete;
  BusyRound& operator=(const BusyRound&) = delete;
  void end() {
    if (flag_ && flag_->round == round_) flag_->busy = false;
    // Letting go of the flag makes a second end harmless: the destructor calls end again after a
    // block already has.
    flag_.reset();
  }

 private:
  // Shared with the manager, so the flag still exists whenever a late block lets go of it.
  std::shared_ptr<HomeMgr::BusyFlag> flag_;
  uint64_t round_ = 0;
};
// A page guarded by a busy flag (the home and hot pages): nothing while
// signed out or while one is in flight; the first page is stored under
// `storeKey` + login uid.
template <class Record>
void loadGuardedPage(BaseMgr& mgr, const char* apiName, Json::Value params,
                     const std::shared_ptr<HomeMgr::BusyFlag>& flag, bool firstPage,
                     const char* storeKey,
                     std::function<std::shared_ptr<Record>(const Json::Value&)> build,
                     std::function<void(const std::vector<std::shared_ptr<Record>>&)> completion,
                     HomeMgr::FaildBlock faild) {
  // Neither block runs in these two cases. The check has to come before the round is made, because
  // making one marks the flag busy and would take the hold from the request in flight.
  if (loginUid().empty() || flag->busy) return;
  // Both blocks below share this one round, so it is destroyed, and the flag released, when the
  // last of them goes.
  auto round = std::make_shared<BusyRound>(flag);
  mgr.queryHaveIdApiName(
      apiName, &params, 0, 0,
      [round, firstPage, storeKey, build, completion, faild](const Json::Value& envelope) {
        // Released before the caller's blocks run, so that they can ask for the next page at once
        // instead of being turned away as busy.
        round->end();
        if (!BaseMgr::isAccepted(envelope)) {
          if (faild) faild(BaseMgr::messageOf(envelope));
          return;
        }
        const Json::Value items = itemsOf(envelope);
        // An empty first page removes the stored one, so that old records do not come back from
        // storage. The uid in the key keeps the pages of different accounts on one device apart.
        if (firstPage) storeEntry(storeKey + loginUid(), items.empty() ? nullptr : &items);
        std::vector<std::shared_ptr<Record>> records;
        for (const Json::Value& item : items) records.push_back(build(item));
        // Runs for an accepted answer without records too, with an empty list.
        if (completion) completion(records);
      },
      [round, faild](const std::string& error) {
        // A failed request must free the flag as well, or this page could not be loaded again.
        round->end();
        if (faild) faild(error);
      });
}
}  // namespace homemgr

HomeMgr& HomeMgr::sharedInstance() {
  // Made with new and not deleted, so it can still be used while other static objects are
  // destroyed at exit.
  static HomeMgr* instance = new HomeMgr();
  return *instance;
}

HomeMgr::HomeMgr()
    : homeBusy_(std::make_shared<BusyFlag>()), hotBusy_(std::make_shared<BusyFlag>()) {}

// Clearing busy alone would not do: raising the round also takes the hold from requests still in
// flight, so their late answers cannot free a flag that a newer request has taken.
void HomeMgr::resetForTesting() {
  homeBusy_->busy = false;
  ++homeBusy_->round;
  hotBusy_->busy = false;
  ++hotBusy_->round;
}

void HomeMgr::getHomeDataWithPagesize(size_t size, const OptionalText& time,
                                      const OptionalText& current_count,
                                      DynamicListBlock completion, FaildBlock faild) {
  using namespace homemgr;
  Json::Value params = pageParams(size);
  putOptional(params, kCreateTimeKey, time);
  putOptional(params, kCurrentCountKey, current_count);
  // The page counts as the first when the time equals kFirstPageTime. A call without a time is not
  // taken for one, so its answer is not stored.
  loadGuardedPage<BQDynamicModel>(
      *this, kHomeShowApi, std::move(params), homeBusy_, time && *time == kFirstPageTime, kHomeDataListKey,
      [](const Json::Value& item) { return recordForItem(item, ListKind::kHome); }, std::move(completion),
      std::move(faild));
}

void HomeMgr::getDynamicListWithUid(const OptionalText& uid, size_t size, const OptionalText& time,
                                    DynamicListBlock completion, FaildBlock faild) {
  using namespace homemgr;
  // Without a uid there is no request, and neither block runs.
  if (!uid) return;
  Json::Value params = pageParams(size);
  putOptional(params, kCreateTimeKey, time);
  params[kTargetUidKey] = *uid;
  loadList(kDynamicListApi, std::move(params), ListKind::kPost, std::move(completion), std::move(faild));
}

void HomeMgr::getGzDynamicListWithPagesize(size_t size, const OptionalText& time,
                                           DynamicListBlock completion, FaildBlock faild) {
  using namespace homemgr;
  Json::Value params = pageParams(size);
  putOptional(params, kCreateTimeKey, time);
  loadList(kAttentionDynamicListApi, std::move(params), ListKind::kPost, std::move(completion),
           std::move(faild));
}

void HomeMgr::getAllLiveWithPagesize(size_t size, const OptionalText& time,
                                     const OptionalText& label_id, DynamicListBlock completion,
                                     FaildBlock faild) {
  using namespace homemgr;
  Json::Value params = pageParams(size);
  // What the caller passes as time is sent as the current count here, and likewise in the two
  // course lists below; the post lists send it as the creation time.
  putOptional(params, kCurrentCountKey, time);
  putOptional(params, kLabelIdKey, label_id);
  loadList(kLivingCourseApi, std::move(params), ListKind::kLiveCourse, std::move(completion),
           std::move(faild));
}

void HomeMgr::getAllRecommendCourseWithPagesize(size_t size, const OptionalText& time,
                                                const OptionalText& label_id,
                                                DynamicListBlock completion, FaildBlock faild) {
  using namespace homemgr;
  Json::Value params = pageParams(size);
  putOptional(params, kCurrentCountKey, time);
  putOptional(params, kLabelIdKey, label_id);
  loadList(kRecommendCourseApi, std::move(params), ListKind::kRecommendCourse, std::move(completion),
           std::move(faild));
}

void HomeMgr::getAllLikeWithPagesize(size_t size, const OptionalText& time,
                                     const OptionalText& label_id, DynamicListBlock completion,
                                     FaildBlock faild) {
  using namespace homemgr;
  Json::Value params = pageParams(size);
  putOptional(params, kCurrentCountKey, time);
  putOptional(params, kLabelIdKey, label_id);
  loadList(kInterestListApi, std::move(params), ListKind::kInterest, std::move(completion),
           std::move(faild));
}

// Sends one request without a busy flag, so two calls in a row both go out and both answer. The
// kind decides how each item is read and whether the owners' user records are loaded before the
// list is handed over.
void HomeMgr::loadList(const std::string& apiName, Json::Value params, ListKind kind,
                       DynamicListBlock completion, FaildBlock faild) {
  using namespace homemgr;
  queryHaveIdApiName(
      apiName, &params, 0, 0,
      [kind, completion, faild](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          if (faild) faild(messageOf(envelope));
          return;
        }
        const Json::Value items = itemsOf(envelope);
        DynamicList records;
        std::vector<std::string> owners;
        for (const Json::Value& item : items) {
          auto record = recordForItem(item, kind);
          // The owner is read before the next line moves the record away. Owners go in once per
          // record, so someone with three posts appears three times.
          owners.push_back(record->content_owner_uid);
          records.push_back(std::move(record));
        }
        // These kinds are handed over at once, without waiting for a second request.
        if (kind != ListKind::kPost && kind != ListKind::kLiveCourse) {
          if (completion) completion(records);
          return;
        }
        // The owners' records are fresh in the user cache when the list
        // shows; the load's own result is not passed on.
        auto finish = [records, completion] {
          if (completion) completion(records);
        };
        // Success and failure both end in finish: a failed user load delays the list but does not
        // lose it or reach faild.
        UserMgr::sharedInstance().loadUserInfoWithArray(
            owners, finish, [finish](const std::string&) { finish(); });
      },
      [faild](const std::string& error) {
        if (faild) faild(error);
      });
}

// Reads the fields that all kinds share first, then overwrites or adds those that differ by kind.
// The order matters, as the live course case takes its owner from the uid just read.
std::shared_ptr<BQDynamicModel> HomeMgr::recordForItem(const Json::Value& item, ListKind kind) {
  using namespace homemgr;
  auto record = BQDynamicModel::withItem(item);
  switch (kind) {
    case ListKind::kHome:
      break;
    case ListKind::kPost:
      record->setPostFieldsFromItem(item);
      // Set without looking at the item, unlike the course kinds, which read the flag from it.
      record->is_notice = true;
      break;
    case ListKind::kLiveCourse:
      record->content_owner_uid = record->uid;
      record->action_type = kDynamicOwnAction;
      record->data_type = kDynamicLiveCourse;
      record->record_id = itemText(item, kCourseIdKey);
      // Set as a constant and not read from the item, because each entry of this list is treated
      // as being live.
      record->live_status = kLiveNow;
      record->is_notice = itemFlag(item, kIsNoticedKey);
      break;
    case ListKind::kRecommendCourse:
    case ListKind::kInterest:
      // The two lists name the owner differently: recommended courses carry it under teacher_uid,
      // the interest list under uid. The rest of the fields are filled in the same way for both.
      record->content_owner_uid =
          itemText(item, kind == ListKind::kRecommendCourse ? kTeacherUidKey : kUidKey);
      record->action_type = kDynamicOwnAction;
      record->data_type = kDynamicLiveCourse;
      record->record_id = itemText(item, kCourseIdKey);
      record->is_notice = itemFlag(item, kIsNoticedKey);
      record->isFine = true;
      break;
  }
  return record;
}

void HomeMgr::getHomeHotWithPagesize(size_t size, const OptionalText& current_count,
                                     HotListBlock completion, FaildBlock faild) {
  using namespace homemgr;
  Json::Value params = pageParams(size);
  putOptional(params, kCurrentCountKey, current_count);
  // The hot page is paged by count, so its first page is known by current_count and not by a time.
  // It has its own busy flag, so a home page in flight does not hold it up.
  loadGuardedPage<BQHomeHotModel>(*this, kHotListApi, std::move(params), hotBusy_,
                                  current_count && *current_count == kFirstPageCount, kHomeHotListKey,
                                  &BQHomeHotModel::withItem, std::move(completion), std::move(faild));
}

void HomeMgr::getMyLatestDynamicWithUid(const OptionalText& uid, DynamicBlock completion,
                                        FaildBlock faild) {
  using namespace homemgr;
  // Signed out there is no request, and neither block runs.
  if (loginUid().empty()) return;
  Json::Value params(Json::objectValue);
  putOptional(params, kTargetUidKey, uid);
  queryHaveIdApiName(
      kLatestDynamicApi, &params, 0, 0,
      [completion, faild](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          if (faild) faild(messageOf(envelope));
          return;
        }
        const Json::Value* content = plat::json::find(envelope, kContentKey);
        const bool hasContent = content && content->isObject();
        // An accepted answer without an object as its content removes the stored entry, so the
        // stored post does not outlive the server's.
        storeEntry(kHomeLatestDynamicKey + loginUid(), hasContent ? content : nullptr);
        // With no content the record is built from a null value and the completion still runs, so
        // the caller has to tell an empty record from a real one by its fields.
        auto record = BQDynamicModel::withItem(hasContent ? *content : Json::Value());
        if (completion) completion(record);
      },
      [faild](const std::string& error) {
        if (faild) faild(error);
      });
}

void HomeMgr::updateReadWithDid(const OptionalText& record_id, const OptionalText& uid,
                                CompletionBlock completion, FaildBlock faild) {
  using namespace homemgr;
  Json::Value params(Json::objectValue);
  putOptional(params, kRecordIdKey, record_id);
  putOptional(params, kContentOwnerUidKey, uid);
  queryHaveIdApiName(
      kUpdateReadApi, &params, 0, 0,
      [completion, faild](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          if (faild) faild(messageOf(envelope));
          return;
        }
        // The caller gets the whole answer here, not just its content.
        if (completion) completion(envelope);
      },
      [faild](const std::string& error) {
        if (faild) faild(error);
      });
}

// Picks the request by list type and hands both blocks on. Type 5 without a label, for example,
// becomes getAllLikeWithPagesize with "all" as its label.
void HomeMgr::getAllWithUid(const OptionalText& uid, size_t size, const OptionalText& time,
                            int32_t type, const OptionalText& label_id,
                            DynamicListBlock completion, FaildBlock faild) {
  using namespace homemgr;
  // Just the live, recommended and interest lists use the label; the two post lists ignore it.
  const OptionalText label = label_id ? label_id : OptionalText(kAllLabels);
  switch (type) {
    case kTypeLive:
      getAllLiveWithPagesize(size, time, label, std::move(completion), std::move(faild));
      break;
    case kTypeUserPosts:
      // Here the uid matters: without one the call ends silently.
      getDynamicListWithUid(uid, size, time, std::move(completion), std::move(faild));
      break;
    case kTypeFollowedPosts:
      getGzDynamicListWithPagesize(size, time, std::move(completion), std::move(faild));
      break;
    case kTypeRecommend:
      getAllRecommendCourseWithPagesize(size, time, label, std::move(completion),
                                        std::move(faild));
      break;
    case kTypeInterest:
      getAllLikeWithPagesize(size, time, label, std::move(completion), std::move(faild));
      break;
    // An unknown type sends nothing and runs neither block.
    default:
      break;
  }
}

const std::string& HomeMgr::fillerParagraph() {
  static const std::string text(homemgr::kFiller);
  return text;
}

std::string HomeMgr::getStr() {
  const std::string& text = fillerParagraph();
  // Seeded once and then shared by later calls, so each call continues the same random sequence.
  static std::mt19937 engine{std::random_device{}()};
  const size_t units = plat::text::utf16Length(text);
  // The bounds are inclusive, so 220 units give lengths from 0 to 219: the result can be empty but
  // is not the full text. The text must not be empty, as 0 - 1 would wrap around to a huge size_t.
  std::uniform_int_distribution<size_t> pick(0, units - 1);
  // The cut is counted in UTF-16 units, and as each character of the filler is one unit, it cannot
  // fall inside a character.
  return plat::text::substringToIndex(text, pick(engine));
}

std::optional<Json::Value> HomeMgr::storedJson(const std::string& key) {
  const auto text = plat::UserDefaults::standardUserDefaults().stringForKey(key);
  // A missing entry and an empty one are treated alike; storeEntry leaves an empty one when a
  // value could not be written.
  if (!text || text->empty()) return std::nullopt;
  return plat::json::parse(*text);
}

HomeMgr::DynamicList HomeMgr::storedHomeRecords(const Json::Value& page) {
  DynamicList records;
  // Anything but a list, such as a null value, gives no records.
  if (!page.isArray()) return records;
  for (const Json::Value& item : page) {
    // Reads the shared fields alone, just as recordForItem does for the home list, so stored and
    // freshly loaded home records are built in the same way.
    auto record = BQDynamicModel::withItem(item);
    // Called for each stored record with its owner's uid; the result is not used here. It has to
    // come before the record is moved into the list.
    UserMgr::sharedInstance().getUserOldInfoByUid(record->content_owner_uid);
    records.push_back(std::move(record));
  }
  return records;
}
