// HomeMgr: the process-wide manager behind the home tab and the feed's list
// screens. It asks the application server for the home follow page, the
// signed-in user's latest post, the hot page, the marking of a home item as
// read and the pages of five feed lists, turns each answer into records,
// keeps the first page of the home and hot lists and the latest post in the
// user defaults per signed-in user ("HOMEDATALIST_UID", "HOMEDATA_HOT_LIST_UID"
// and "HOMEDATA_UID" + login uid, the server's items as JSON text), and
// refuses a second home-page or hot-page request while one is running.
//
// Every request is a GET that always goes to the network and carries the
// login fields. On a code other than 0 the failure block gets the answer's
// "msg"; a transport failure gives it BaseMgr's text; the sign-out answer
// (208) reaches neither block, and a busy flag still ends with its request.
// Either block may be empty. Main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseMgr.h"

class BQDynamicModel;
class BQHomeHotModel;

inline constexpr const char* kHomeDataListKey = "HOMEDATALIST_UID";
inline constexpr const char* kHomeHotListKey = "HOMEDATA_HOT_LIST_UID";
inline constexpr const char* kHomeLatestDynamicKey = "HOMEDATA_UID";

class HomeMgr : public BaseMgr {
 public:
  using DynamicList = std::vector<std::shared_ptr<BQDynamicModel>>;
  using HotList = std::vector<std::shared_ptr<BQHomeHotModel>>;
  using DynamicListBlock = std::function<void(const DynamicList&)>;
  using HotListBlock = std::function<void(const HotList&)>;
  using DynamicBlock = std::function<void(const std::shared_ptr<BQDynamicModel>&)>;
  using FaildBlock = BaseMgr::FaildBlock;
  // A text that may be nil: nil leaves its parameter out.
  using OptionalText = std::optional<std::string>;

  // The first-page cursors.
  static constexpr const char* kFirstPageTime = "-1";
  static constexpr const char* kFirstPageCount = "0";

  static HomeMgr& sharedInstance();

  // The home follow page ("v3/mainpage/show"); nothing while signed out or
  // while a home page is in flight.
  void getHomeDataWithPagesize(size_t size, const OptionalText& time,
                               const OptionalText& current_count, DynamicListBlock completion,
                               FaildBlock faild);
  // One user's posts ("v2/dynamic/list"); nothing for a nil uid.
  void getDynamicListWithUid(const OptionalText& uid, size_t size, const OptionalText& time,
                             DynamicListBlock completion, FaildBlock faild);
  // The posts of followed users ("v2/dynamic/attentionDynamicList").
  void getGzDynamicListWithPagesize(size_t size, const OptionalText& time,
                                    DynamicListBlock completion, FaildBlock faild);
  // The three course lists send `time` as "current_count".
  void getAllLiveWithPagesize(size_t size, const OptionalText& time, const OptionalText& label_id,
                              DynamicListBlock completion, FaildBlock faild);
  void getAllRecommendCourseWithPagesize(size_t size, const OptionalText& time,
                                         const OptionalText& label_id, DynamicListBlock completion,
                                         FaildBlock faild);
  void getAllLikeWithPagesize(size_t size, const OptionalText& time, const OptionalText& label_id,
                              DynamicListBlock completion, FaildBlock faild);
  // The hot page ("mainpage/hot/getList"); nothing while signed out or
  // while a hot page is in flight.
  void getHomeHotWithPagesize(size_t size, const OptionalText& current_count,
                              HotListBlock completion, FaildBlock faild);
  // The signed-in user's latest post; nothing while signed out.
  void getMyLatestDynamicWithUid(const OptionalText& uid, DynamicBlock completion,
                                 FaildBlock faild);
  // Marks a home item read; the completion gets the whole answer.
  void updateReadWithDid(const OptionalText& record_id, const OptionalText& uid,
                         CompletionBlock completion, FaildBlock faild);
  // The feed lists by type: 1 living courses, 2 a user's posts, 3 followed
  // users' posts, 4 recommended courses, 5 the interest list; any other
  // type does nothing. A nil label id becomes "all".
  void getAllWithUid(const OptionalText& uid, size_t size, const OptionalText& time, int32_t type,
                     const OptionalText& label_id, DynamicListBlock completion, FaildBlock faild);

  // The JSON text stored under the key, parsed; none when no text or an
  // empty one is stored.
  static std::optional<Json::Value> storedJson(const std::string& key);
  // The records of a stored home page (an array; anything else gives
  // none), each filled from its item and its content; every owner's stored
  // user record is read into the user cache.
  static DynamicList storedHomeRecords(const Json::Value& page);

  // The first n UTF-16 units of a fixed filler paragraph (220 units), n
  // drawn uniformly from 0 to 219.
  static std::string getStr();
  // The filler paragraph itself.
  static const std::string& fillerParagraph();

  // The kinds of list, each with its rule for the record's fields after
  // the fill by name.
  enum class ListKind { kHome, kPost, kLiveCourse, kRecommendCourse, kInterest };
  // One record of a list of that kind, built from one of its items.
  static std::shared_ptr<BQDynamicModel> recordForItem(const Json::Value& item, ListKind kind);

  bool isHomeDataBusy() const { return homeBusy_->busy; }
  bool isHomeHotBusy() const { return hotBusy_->busy; }

  void resetForTesting();

  // One busy flag; `round` tells a request's end from a later request's.
  struct BusyFlag {
    bool busy = false;
    uint64_t round = 0;
  };

 private:
  HomeMgr();

  void loadList(const std::string& apiName, Json::Value params, ListKind kind,
                DynamicListBlock completion, FaildBlock faild);

  std::shared_ptr<BusyFlag> homeBusy_;
  std::shared_ptr<BusyFlag> hotBusy_;
};
