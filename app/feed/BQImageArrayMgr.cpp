#include "app/feed/BQImageArrayMgr.h"

#include <algorithm>

#include <json/value.h>

#include "app/account/LoginMgr.h"
#include "app/feed/BQImageArrayModel.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"

namespace imagearraymgr {
constexpr const char* kImageIdKey = "imageId";
constexpr const char* kThumbnailKey = "thumbnail";
constexpr const char* kBigImaKey = "bigIma";
constexpr const char* kTimeKey = "time";

BQImageArrayMgr& instance() {
  static BQImageArrayMgr mgr;
  return mgr;
}
}  // namespace imagearraymgr

BQImageArrayMgr& BQImageArrayMgr::sharedInstance() { return imagearraymgr::instance(); }

void BQImageArrayMgr::resetForTesting() { imagearraymgr::instance() = BQImageArrayMgr(); }

std::string BQImageArrayMgr::storageKey() const {
  return plat::text::format(kImageArrayKeyFormat,
                            LoginMgr::sharedInstance().getLoginUserInfo().login_uid.c_str(),
                            user_.c_str());
}

void BQImageArrayMgr::setUser(const std::string& identifier) {
  user_ = identifier;
  array_.clear();
  const Json::Value stored = plat::UserDefaults::standardUserDefaults().objectForKey(storageKey());
  if (!stored.isArray()) return;
  for (const Json::Value& entry : stored) {
    if (!entry.isObject()) continue;
    auto model = std::make_shared<BQImageArrayModel>();
    model->setImageId(entry[imagearraymgr::kImageIdKey].asString());
    model->setThumbnail(entry[imagearraymgr::kThumbnailKey].asString());
    model->setBigIma(entry[imagearraymgr::kBigImaKey].asString());
    if (entry[imagearraymgr::kTimeKey].isNumeric()) model->setTime(entry[imagearraymgr::kTimeKey].asDouble());
    array_.push_back(std::move(model));
  }
}

void BQImageArrayMgr::add(const std::shared_ptr<BQImageArrayModel>& model) {
  if (!model) return;
  const bool listed = std::any_of(array_.begin(), array_.end(), [&](const auto& m) {
    return m->imageId() == model->imageId();
  });
  if (listed) return;
  array_.push_back(model);
  std::stable_sort(array_.begin(), array_.end(),
                   [](const auto& a, const auto& b) { return a->time() < b->time(); });
  store();
}

void BQImageArrayMgr::remove(const std::string& imageId) {
  std::erase_if(array_, [&](const auto& m) { return m->imageId() == imageId; });
  store();
}

void BQImageArrayMgr::removeAll() {
  array_.clear();
  store();
}

void BQImageArrayMgr::store() const {
  Json::Value list(Json::arrayValue);
  for (const auto& m : array_) {
    Json::Value entry;
    entry[imagearraymgr::kImageIdKey] = m->imageId();
    entry[imagearraymgr::kThumbnailKey] = m->thumbnail();
    entry[imagearraymgr::kBigImaKey] = m->bigIma();
    entry[imagearraymgr::kTimeKey] = m->time();
    list.append(std::move(entry));
  }
  plat::UserDefaults::standardUserDefaults().setObject(list, storageKey());
}
