#include "app/feed/BQImageArrayMgr.h"

#include <algorithm>

#include <json/value.h>

#include "app/account/LoginMgr.h"
#include "app/core/ModelUtils.h"
#include "app/feed/BQImageArrayModel.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"

PLAT_RECORD_FIELDS(BQImageArrayModel, plat::Record, PLAT_FIELD_NAMED(imageId_, "imageId"),
                   PLAT_FIELD_NAMED(thumbnail_, "thumbnail"), PLAT_FIELD_NAMED(bigIma_, "bigIma"),
                   PLAT_FIELD_NAMED(time_, "time"))

namespace imagearraymgr {
BQImageArrayMgr& instance() {
  static BQImageArrayMgr mgr;
  return mgr;
}

// The first entry of the list with that imageId; end when none.
BQImageArrayMgr::List::iterator firstOf(BQImageArrayMgr::List& list, const std::string& imageId) {
  return std::find_if(list.begin(), list.end(), [&](const auto& m) { return m && m->imageId() == imageId; });
}
}  // namespace imagearraymgr

BQImageArrayMgr& BQImageArrayMgr::sharedInstance() { return imagearraymgr::instance(); }

void BQImageArrayMgr::resetForTesting() { imagearraymgr::instance() = BQImageArrayMgr(); }

void BQImageArrayMgr::setUser(const std::string& identifier) {
  user_ = identifier;
  key_ = plat::text::format(kImageArrayKeyFormat, LoginMgr::sharedInstance().getLoginUserInfo().login_uid.c_str(),
                            user_.c_str());
  array_.clear();
  saveArray_.clear();
  const Json::Value stored = plat::UserDefaults::standardUserDefaults().objectForKey(key_);
  if (stored.isArray()) {
    for (const Json::Value& entry : stored) {
      if (!entry.isObject()) continue;
      auto model = std::make_shared<BQImageArrayModel>();
      ModelUtils::setAttributes(*model, entry);
      array_.push_back(model);
      saveArray_.push_back(std::move(model));
    }
  }
  sortArray();
}

void BQImageArrayMgr::add(const std::shared_ptr<BQImageArrayModel>& model) {
  if (!model) return;
  const bool listed = std::any_of(array_.begin(), array_.end(),
                                  [&](const auto& m) { return m && m->imageId() == model->imageId(); });
  if (listed) return;
  array_.push_back(model);
  saveArray_.push_back(model);
  sortArray();
  store();
}

void BQImageArrayMgr::remove(const std::string& imageId) {
  if (auto shown = imagearraymgr::firstOf(array_, imageId); shown != array_.end()) array_.erase(shown);
  auto kept = imagearraymgr::firstOf(saveArray_, imageId);
  if (kept == saveArray_.end()) return;
  saveArray_.erase(kept);
  store();
}

void BQImageArrayMgr::removeAll() {
  array_.clear();
  saveArray_.clear();
  store();
}

void BQImageArrayMgr::sortArray() {
  // Equal times keep no particular order; a stable sort keeps the order
  // of adding.
  std::stable_sort(array_.begin(), array_.end(), [](const auto& a, const auto& b) { return a->time() < b->time(); });
}

void BQImageArrayMgr::store() const {
  // No conversation selected: there is no list to keep.
  if (key_.empty()) return;
  Json::Value list(Json::arrayValue);
  for (const auto& m : saveArray_) list.append(ModelUtils::getAttr(*m));
  auto& defaults = plat::UserDefaults::standardUserDefaults();
  defaults.setObject(list, key_);
  defaults.synchronize();
}
