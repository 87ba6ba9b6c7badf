// AlbumMgr: the album's two queries: a page of a user's album
// ("account/photo/load") and the deletion of the own items
// ("account/photo/delete"). The completion receives the answer's "content"
// when its code is 0; another code calls neither block; the failure block
// is called when the request itself fails. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/core/CommonBusinessMgr.h"

class AlbumMgr : public CommonBusinessMgr {
 public:
  static constexpr int kDefaultPageSize = 24;
  static constexpr const char* kLoadApi = "account/photo/load";
  static constexpr const char* kDeleteApi = "account/photo/delete";

  // One item of a loaded page: its full-size name, its kind (2 a video)
  // and its change time, when it has one.
  struct Item {
    std::string uri;
    int type = 0;
    bool hasTime = false;
    int64_t time = 0;
  };

  static AlbumMgr& sharedInstance();

  // The items of a page's content: every object of a list, in order, its
  // members read as text (a missing name is empty, a missing kind 0);
  // anything but a list has none.
  static std::vector<Item> itemsOfPage(const Json::Value& content);
  // The paging cursor after a page: the smallest change time of the items
  // and the cursor before it (-1 when there was none yet).
  static int64_t oldestTime(const std::vector<Item>& items, int64_t cursor);

  // A cursor of 0 is sent as -1 and a page size of 0 as 24.
  void loadUserPhotos(const std::string& uid, int64_t lastTime, int pageSize, CompletionBlock completion,
                      CommonFaildBlock faild);
  // The full-size names, each sent after a comma.
  void deleteMyPhotos(const std::vector<std::string>& uris, CompletionBlock completion, CommonFaildBlock faild);
};
