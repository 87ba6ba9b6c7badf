#include "app/account/LocalMgr.h"

#include "app/account/LoginMgr.h"
#include "app/core/BaseModel.h"
#include "app/core/LangUtil.h"
#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"

namespace {

constexpr const char* kLocalListResource = "LocalList";
constexpr const char* kLocalListType = "json";
constexpr const char* kRegionCodeKey = "code";
constexpr const char* kRegionStatesKey = "state";
constexpr const char* kRegionCitiesKey = "city";
constexpr const char* kNameKey = "name";
constexpr const char* kTraditionalNameKey = "name_fanti";

// The key whose value the user reads: the Chinese names in Chinese, the
// English name (the code) in every other language.
const char* regionNameKey() {
  if (!LangUtil::isChinese()) return kRegionCodeKey;
  return LangUtil::isChineseTranditional() ? kTraditionalNameKey : kNameKey;
}

std::string regionCode(const Json::Value& region) {
  const Json::Value* code = plat::json::find(region, kRegionCodeKey);
  return code ? plat::json::textForm(*code) : std::string();
}

bool regionCodeIs(const Json::Value& region, const std::optional<std::string>& code) {
  return code && plat::json::hasKey(region, kRegionCodeKey) && regionCode(region) == *code;
}

Json::Value regionList(const Json::Value& region, const char* key) {
  Json::Value list = BaseModel::getArrayValueInDic(region, key);
  return list.isArray() ? list : Json::Value(Json::arrayValue);
}

LocalModel countryModel(const Json::Value& country) {
  LocalModel model = LocalModel::initWithDic(country);
  model.localArray = regionList(country, kRegionStatesKey);
  return model;
}

std::string joinedNames(const std::string& a, const std::string& b) { return a + "-" + b; }

}  // namespace

LocalMgr& LocalMgr::sharedInstance() {
  static LocalMgr* instance = new LocalMgr();
  return *instance;
}

const Json::Value& LocalMgr::bufferList() {
  if (bufferList_.isNull()) {
    const auto path = plat::Bundle::main().pathForResource(kLocalListResource, kLocalListType);
    if (path) {
      if (auto bytes = plat::FileManager::contentsOfFile(*path)) {
        if (auto parsed = plat::json::parse(plat::text::decodeUtf8Lenient(*bytes))) {
          bufferList_ = *parsed;
        }
      }
    }
  }
  return bufferList_;
}

void LocalMgr::setBufferList(const Json::Value& list) { bufferList_ = list; }

std::vector<LocalModel> LocalMgr::countryList() {
  std::vector<LocalModel> countries;
  const Json::Value& list = bufferList();
  if (!list.isArray()) return countries;
  for (const auto& country : list) countries.push_back(countryModel(country));
  return countries;
}

std::optional<LocalModel> LocalMgr::oneCountryData(const std::string& code) {
  const Json::Value& list = bufferList();
  if (!list.isArray()) return std::nullopt;
  for (const auto& country : list) {
    if (regionCodeIs(country, code)) return countryModel(country);
  }
  return std::nullopt;
}

std::optional<std::string> LocalMgr::getCountryName(const std::string& code) {
  const Json::Value& list = bufferList();
  if (!list.isArray()) return std::nullopt;
  for (const auto& country : list) {
    const Json::Value* own = plat::json::find(country, kRegionCodeKey);
    if (own && own->isString() && own->asString() == code) {
      return BaseModel::getStringValueInDic(country, regionNameKey());
    }
  }
  return std::nullopt;
}

std::string LocalMgr::getLocalString(const std::optional<std::string>& nation,
                                     const std::optional<std::string>& province,
                                     const std::optional<std::string>& city) {
  if (!nation) return std::string();
  const Json::Value& list = bufferList();
  if (!list.isArray()) return std::string();
  const std::string nameKey = regionNameKey();
  auto nameOf = [&nameKey](const Json::Value& region) {
    return BaseModel::getStringValueInDic(region, nameKey);
  };
  std::string result;
  for (const auto& country : list) {
    if (!regionCodeIs(country, nation)) continue;
    const std::string countryName = nameOf(country);
    const Json::Value states = regionList(country, kRegionStatesKey);
    if (province && city && *nation == *province && *nation == *city) {
      result = countryName;
    } else if (states.empty()) {
      result = countryName;
    } else if (states.size() == 1) {
      const Json::Value& only = states[0];
      const Json::Value cities = regionList(only, kRegionCitiesKey);
      if (cities.empty()) {
        result = joinedNames(countryName, nameOf(only));
      } else {
        for (const auto& one : cities) {
          if (regionCodeIs(one, city)) result = joinedNames(countryName, nameOf(one));
        }
      }
    } else {
      for (const auto& state : states) {
        if (!regionCodeIs(state, province)) continue;
        const Json::Value cities = regionList(state, kRegionCitiesKey);
        if (regionCodeIs(state, city) || cities.empty()) {
          result = joinedNames(countryName, nameOf(state));
          continue;
        }
        for (const auto& one : cities) {
          if (regionCodeIs(one, city)) {
            result = joinedNames(joinedNames(countryName, nameOf(state)), nameOf(one));
          }
        }
      }
    }
  }
  return result;
}

void LocalMgr::saveLocalModel(const LocalModel& country) {
  auto& defaults = plat::UserDefaults::standardUserDefaults();
  Json::Value history = defaults.objectForKey(kLocalModelHistoryKey);
  if (!history.isObject()) history = Json::Value(Json::objectValue);
  LocalModel kept = country;
  kept.localArray = Json::Value(Json::arrayValue);
  const std::string key =
      LoginMgr::sharedInstance().getLoginUserInfo().login_uid + "-" + country.areanumber;
  history[key] = kept.archive();
  defaults.setObject(history, kLocalModelHistoryKey);
  defaults.synchronize();
}

std::vector<LocalModel> LocalMgr::getHistoryLocalModel() const {
  std::vector<LocalModel> models;
  const Json::Value history = plat::UserDefaults::standardUserDefaults().objectForKey(kLocalModelHistoryKey);
  if (!history.isObject()) return models;
  for (const auto& key : history.getMemberNames()) models.push_back(LocalModel::unarchive(history[key]));
  return models;
}

void LocalMgr::resetForTesting() { bufferList_ = Json::Value(); }
