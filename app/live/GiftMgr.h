// GiftMgr: the gift catalogue of the live rooms and the two present
// requests. The catalogue ("v2/multilive/gift/list") is loaded once per
// run, 2 s after the manager is made (the application delegate makes it
// first among the managers), and kept as the server ordered it; it stays
// absent when that load fails. A present ("v2/multilive/gift/present",
// "presentInPlayback" while a recording plays) hands the failure block the
// answer's "msg" for a code other than 0 and the success block the whole
// answer for code 0; after either, a "balance" in the answer's content
// becomes the cached available balance (the server's balance is the
// truth). The manager checks no price: the rooms do before presenting.
// Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseMgr.h"

class GiftModel;

inline constexpr const char* kGiftListApi = "v2/multilive/gift/list";
inline constexpr const char* kGiftPresentApi = "v2/multilive/gift/present";
inline constexpr const char* kGiftPresentInPlaybackApi = "v2/multilive/gift/presentInPlayback";

class GiftMgr : public BaseMgr {
 public:
  using GiftList = std::vector<std::shared_ptr<GiftModel>>;
  using ListBlock = std::function<void(const GiftList& gifts)>;
  using JsonBlock = std::function<void(const Json::Value& answer)>;
  using TextBlock = std::function<void(const std::string& text)>;

  // Seconds from the manager's making to its catalogue load.
  static constexpr float kFirstLoadDelay = 2.0f;
  // An answer this young in the response cache stands for the network.
  static constexpr int64_t kListCacheSeconds = 60;

  static GiftMgr& sharedInstance();

  // Loads the catalogue; code 0 appends the content's entries and calls
  // `succ` with the whole list (required).
  RequestHandle asyncLoadListSucc(ListBlock succ);
  // None before the first successful load.
  const std::optional<GiftList>& getGiftList() const { return giftList_; }
  // The first entry with that id; null when none.
  std::shared_ptr<GiftModel> getGiftWithGid(const std::string& gid) const;

  // Both blocks are required.
  RequestHandle asyncGiftPresentGiftId(const std::string& giftId, const std::string& courseId,
                                       const std::string& fromUid, int64_t giftNumber, JsonBlock succ,
                                       TextBlock faild);
  RequestHandle asyncPlaybackGiftPresentGiftId(const std::string& giftId, const std::string& courseId,
                                               const std::string& fromUid, int64_t giftNumber, JsonBlock succ,
                                               TextBlock faild);

  // The readers of the answers, as the requests use them: a catalogue
  // answer's entries appended to `list` (false, with nothing appended, for
  // a code other than 0); the cached balance a present answer sets, none
  // when its content holds no "balance".
  static bool readCatalogue(const Json::Value& envelope, GiftList& list);
  static std::optional<double> presentBalance(const Json::Value& envelope);

  // Tests: the catalogue absent again and no earlier first load pending;
  // restartForTesting also schedules the first load anew, as a new run.
  void resetForTesting();
  void restartForTesting();

 private:
  GiftMgr();
  void scheduleFirstLoad();
  RequestHandle present(const char* apiName, const std::string& giftId, const std::string& courseId,
                        const std::string& fromUid, int64_t giftNumber, JsonBlock succ, TextBlock faild);

  std::optional<GiftList> giftList_;
  // Bumped by resetForTesting so that an earlier schedule stays idle.
  uint64_t generation_ = 0;
};
