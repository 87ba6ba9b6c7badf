#include "app/course/TagsMgr.h"

#include <set>

#include "platform/Json.h"
#include "platform/ui/Font.h"

namespace {
constexpr const char* kTagsTreeApi = "v3/base/label/loadListByGrade";
constexpr const char* kTagsGradeKey = "grade";
constexpr const char* kTagsGrade = "3";
constexpr int64_t kTagsTreeCacheSeconds = 86400;
constexpr const char* kTagsCodeKey = "code";
constexpr const char* kTagsMsgKey = "msg";
constexpr const char* kTagsContentKey = "content";
constexpr const char* kTagsChildrenKey = "childLabels";
constexpr double kTagsDefaultFontSize = 16;

std::string tagsText(const Json::Value& dic, const char* key) {
  const Json::Value* v = plat::json::find(dic, key);
  return v && !v->isNull() ? plat::json::textForm(*v) : std::string();
}

std::set<std::string> tagsNames(const std::string& tagsStr) {
  std::set<std::string> names;
  size_t at = 0;
  while (at <= tagsStr.size()) {
    size_t end = tagsStr.find(',', at);
    if (end == std::string::npos) end = tagsStr.size();
    if (end > at) names.insert(tagsStr.substr(at, end - at));
    at = end + 1;
  }
  return names;
}
}  // namespace

TagsModel TagsModel::initWithDic(const Json::Value& dic) {
  TagsModel model;
  model.label_id = tagsText(dic, "label_id");
  model.parent_id = tagsText(dic, "parent_id");
  model.label_name = tagsText(dic, "label_name");
  model.label_picture = tagsText(dic, "label_picture");
  model.label_value = tagsText(dic, "label_value");
  model.label_value2 = tagsText(dic, "label_value2");
  model.is_artificial = tagsText(dic, "is_artificial");
  return model;
}

TagsMgr& TagsMgr::sharedInstance() {
  static TagsMgr* instance = new TagsMgr();
  return *instance;
}

void TagsMgr::resetForTesting() {
  tagsArray_ = Json::Value(Json::arrayValue);
  tagsModelArray_.clear();
  subTagsModelArray_.clear();
  selectedArray_.clear();
  selectedGroups_.clear();
}

void TagsMgr::store(const Json::Value& tree) {
  tagsArray_ = tree.isArray() ? tree : Json::Value(Json::arrayValue);
  getSelectedList(tagsArray_, "");
}

void TagsMgr::loadThemeCategoriesV3(TreeBlock completion, FaildBlock faild) {
  Json::Value params(Json::objectValue);
  params[kTagsGradeKey] = kTagsGrade;
  queryApiName(
      kTagsTreeApi, &params, kTagsTreeCacheSeconds, 0,
      [completion, faild](const Json::Value& envelope) {
        const Json::Value* code = plat::json::find(envelope, kTagsCodeKey);
        if (!code || plat::json::intValue(*code) != 0) {
          if (faild) faild(tagsText(envelope, kTagsMsgKey));
          return;
        }
        const Json::Value* content = plat::json::find(envelope, kTagsContentKey);
        const Json::Value tree = content ? *content : Json::Value();
        sharedInstance().store(tree);
        if (completion) completion(tree);
      },
      [faild](const std::string& error) {
        if (faild) faild(error);
      });
}

void TagsMgr::getTagsArray(TreeBlock completion, FaildBlock faild) {
  loadThemeCategoriesV3(
      [completion](const Json::Value& tree) {
        if (completion) completion(tree.isArray() ? tree : Json::Value(Json::arrayValue));
      },
      std::move(faild));
}

std::vector<TagsModel> TagsMgr::getSelectedList(const Json::Value& tree, const std::string& tagsStr) {
  const std::set<std::string> names = tagsNames(tagsStr);
  tagsModelArray_.clear();
  subTagsModelArray_.clear();
  selectedArray_.clear();
  selectedGroups_.clear();
  if (!tree.isArray()) return selectedArray_;
  for (const auto& areaDic : tree) {
    TagsModel area = TagsModel::initWithDic(areaDic);
    const Json::Value* categories = plat::json::find(areaDic, kTagsChildrenKey);
    if (categories && categories->isArray()) {
      for (const auto& categoryDic : *categories) {
        TagsModel category = TagsModel::initWithDic(categoryDic);
        TagsModel group;
        group.label_name = area.label_name + "-" + category.label_name;
        const Json::Value* labels = plat::json::find(categoryDic, kTagsChildrenKey);
        if (labels && labels->isArray()) {
          for (const auto& labelDic : *labels) {
            TagsModel label = TagsModel::initWithDic(labelDic);
            label.isSlected = names.count(label.label_name) > 0;
            if (label.isSlected) {
              selectedArray_.push_back(label);
              group.childLabels.push_back(label);
            }
            category.childLabels.push_back(label);
          }
        }
        if (!group.childLabels.empty()) selectedGroups_.push_back(group);
        subTagsModelArray_.push_back(category);
        area.childLabels.push_back(category);
      }
    }
    tagsModelArray_.push_back(area);
  }
  return selectedArray_;
}

std::optional<TagsTmpModel> TagsMgr::getMutableAttributedString(const std::string& tagsStr, double fontSize) {
  getSelectedList(tagsArray_, tagsStr);
  return ConvertMutableAttributedString(selectedGroups_, fontSize);
}

TagsTmpModel TagsMgr::ConvertMutableAttributedString(const std::vector<TagsModel>& groups, double fontSize) {
  TagsTmpModel result;
  plat::ui::TextAttributes attributes;
  attributes.font = plat::ui::Font::systemFontOfSize(fontSize > 0 ? fontSize : kTagsDefaultFontSize);
  std::string keys;
  for (const auto& group : groups) {
    std::string line = group.label_name + ": ";
    for (size_t i = 0; i < group.childLabels.size(); ++i) {
      const TagsModel& label = group.childLabels[i];
      result.labelString += label.label_name + ",";
      if (!keys.empty()) keys += ",";
      keys += label.label_id;
      line += (i ? ", " : "") + label.label_name;
    }
    plat::ui::AttributedString text(line, attributes);
    result.labelStringAtt.append(text);
    result.attrArray.push_back(text);
  }
  result.labelKeys = keys;
  return result;
}
