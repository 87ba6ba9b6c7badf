/*
 * Loads the tag tree, turns it into records, matches label names against it and renders the chosen
 * groups as text. A load runs through storeReply and initData into buildTree; a stored choice runs
 * through getSelectedList into the same buildTree, then into ConvertMutableAttributedString.
 * buildTree only appends to the selection lists, so its caller has to clear them first. Both paths
 * replace tagsModelArray_, but a load alone replaces subTagsModelArray_, so after a selection the
 * two hold different label objects.
 */
#include "app/course/TagsMgr.h"

#include <algorithm>

#include "app/core/AppNotifications.h"
#include "app/core/BaseModel.h"
#include "app/core/NotificationUtil.h"
#include "app/course/ThemeCategoriesModel.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Font.h"

namespace tagsmgr {
constexpr const char* kGradeKey = "grade";
constexpr const char* kGrade = "3";
constexpr int64_t kCacheSeconds = 86400;
constexpr int kTag = 0;
constexpr const char* kCodeKey = "code";
constexpr const char* kMsgKey = "msg";
constexpr const char* kContentKey = "content";
constexpr const char* kChildrenKey = "childLabels";

// The pieces of a names text split at every "," (empty pieces too).
std::vector<std::string> namesOf(const std::string& text) {
  std::vector<std::string> names;
  size_t at = 0;
  while (true) {
    const size_t end = text.find(',', at);
    // "a,b," gives "a", "b" and an empty piece, and an empty text gives one empty piece; buildTree
    // matches such a piece only to a label whose name is empty.
    names.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return names;
}

// Null for a missing or non-list value, so buildTree treats such a node as having no children. The
// pointer leads into `dic` and is valid only as long as that value lives.
const Json::Value* childrenOf(const Json::Value& dic) {
  const Json::Value* children = plat::json::find(dic, kChildrenKey);
  return children && children->isArray() ? children : nullptr;
}

plat::ui::TextAttributes textIn(double size, int grey) {
  plat::ui::TextAttributes attributes;
  attributes.font = plat::ui::Font::systemFontOfSize(size);
  attributes.foregroundColor = plat::ui::Color::fromBytes(grey, grey, grey);
  return attributes;
}
}  // namespace tagsmgr

TagsModel TagsModel::formatWithDic(const Json::Value& dic) {
  TagsModel model;
  model.label_id = BaseModel::getStringValueInDic(dic, "label_id");
  model.parent_id = BaseModel::getStringValueInDic(dic, "parent_id");
  model.label_name = BaseModel::getStringValueInDic(dic, "label_name");
  model.label_picture = BaseModel::getStringValueInDic(dic, "label_picture");
  model.is_artificial = BaseModel::getBoolValueInDic(dic, "is_artificial");
  return model;
}

TagsMgr& TagsMgr::sharedInstance() {
  // Allocated once and never deleted, so a reply or notification that arrives late in the process
  // still finds the object.
  static TagsMgr* instance = new TagsMgr();
  return *instance;
}

void TagsMgr::initialize() {
  if (initialized_) return;
  // Set before the load and not undone by a failure, so a second call does not retry; a language
  // change or an explicit load does.
  initialized_ = true;
  tagsArray_ = Json::Value(Json::arrayValue);
  tagsModelArray_.clear();
  subTagsModelArray_.clear();
  selectedArray_.clear();
  selectedWithSuperNameArray_.clear();
  loadThemeCategoriesV3(nullptr, nullptr);
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { updateDataSourceLang(); }, kNotificationLanguageUpdate);
}

void TagsMgr::resetForTesting() {
  // Removed first, so that a following initialize does not leave two observers that each load the
  // tree.
  NotificationUtil::removeObserver(this);
  initialized_ = false;
  tagsArray_ = Json::Value(Json::arrayValue);
  tagsModelArray_.clear();
  subTagsModelArray_.clear();
  selectedArray_.clear();
  selectedWithSuperNameArray_.clear();
}

void TagsMgr::updateDataSourceLang() {
  loadThemeCategoriesV3([](const Json::Value&) {}, nullptr);
}

void TagsMgr::storeReply(const Json::Value& envelope, const TreeBlock& completion, const FaildBlock& faild) {
  using namespace tagsmgr;
  // A reply without a code counts as a failure, like a non-zero one, and returns before any list
  // is touched.
  const Json::Value* code = plat::json::find(envelope, kCodeKey);
  if (!code || plat::json::intValue(*code) != 0) {
    if (faild) faild(BaseModel::getStringValueInDic(envelope, kMsgKey));
    return;
  }
  const Json::Value* found = plat::json::find(envelope, kContentKey);
  const Json::Value content = found ? *found : Json::Value();
  // The lists are replaced before the completion runs, so the block can already read the new tree.
  // Content that is not a list empties the tree, yet the block still gets it as it came, or null
  // when it is absent.
  tagsArray_ = content.isArray() ? content : Json::Value(Json::arrayValue);
  initData(tagsArray_);
  if (completion) completion(content);
}

void TagsMgr::loadThemeCategoriesV3(TreeBlock completion, FaildBlock faild) {
  using namespace tagsmgr;
  Json::Value params(Json::objectValue);
  params[kGradeKey] = kGrade;
  queryApiName(
      kTreeApi, &params, kCacheSeconds, kTag,
      [completion, faild](const Json::Value& envelope) { sharedInstance().storeReply(envelope, completion, faild); },
      [faild](const std::string& error) {
        if (faild) faild(error);
      });
}

void TagsMgr::getTagsArray(TreeBlock completion, FaildBlock faild) {
  loadThemeCategoriesV3(
      [completion](const Json::Value& content) {
        // The wrapper is itself never empty, so the caller's block has to be tested here.
        if (completion) completion(content.isArray() ? content : Json::Value(Json::arrayValue));
      },
      std::move(faild));
}

// Walks areas, categories and labels. Null `names` builds without choosing anything and leaves the
// selection lists alone; null `categories` skips the flat list.
std::vector<TagsModel> TagsMgr::buildTree(const Json::Value& tree, const std::vector<std::string>* names,
                                          std::vector<TagsModel>* categories) {
  using namespace tagsmgr;
  std::vector<TagsModel> areas;
  if (!tree.isArray()) return areas;
  for (const Json::Value& areaDic : tree) {
    TagsModel area = TagsModel::initWithDic(areaDic);
    if (const Json::Value* categoryDics = childrenOf(areaDic)) {
      for (const Json::Value& categoryDic : *categoryDics) {
        TagsModel category = TagsModel::initWithDic(categoryDic);
        Labels matched;
        if (const Json::Value* labelDics = childrenOf(categoryDic)) {
          for (const Json::Value& labelDic : *labelDics) {
            // The tree's entries carry "label_id" and "label_name", which ThemeCategoriesModel's
            // own reader does not look for, so the entry is read as a TagsModel and its id and
            // name are carried over.
            const TagsModel read = TagsModel::initWithDic(labelDic);
            auto label = std::make_shared<ThemeCategoriesModel>();
            label->id = read.label_id;
            label->name = read.label_name;
            if (names) {
              // There is no break after a match, so a name listed twice adds the same label twice.
              // The selection, the group and the category share one object, so a mark set through
              // one shows in all of them.
              for (const std::string& name : *names) {
                if (label->name != name) continue;
                label->isSlected = true;
                selectedArray_.push_back(label);
                matched.push_back(label);
              }
            }
            category.labels.push_back(label);
          }
        }
        if (!matched.empty()) {
          TagsModel group;
          // Area "Maths" with category "Algebra" gives "Maths-Algebra"; the group gets no
          // label_id.
          group.label_name = area.label_name + "-" + category.label_name;
          group.labels = std::move(matched);
          selectedWithSuperNameArray_.push_back(std::move(group));
        }
        // Has to come before the move on the next line, which empties `category`. The copy shares
        // its label objects with the tree.
        if (categories) categories->push_back(category);
        area.childLabels.push_back(std::move(category));
      }
    }
    areas.push_back(std::move(area));
  }
  return areas;
}

void TagsMgr::initData(const Json::Value& tree) {
  std::vector<TagsModel> categories;
  // selectedArray_ is not rebuilt here, so after a reload it still holds labels of the earlier
  // tree until the next getSelectedList.
  tagsModelArray_ = buildTree(tree, nullptr, &categories);
  subTagsModelArray_ = std::move(categories);
}

TagsMgr::Labels TagsMgr::getSelectedList(const Json::Value& tree, const std::string& tagsStr) {
  selectedWithSuperNameArray_.clear();
  selectedArray_.clear();
  const std::vector<std::string> names = tagsmgr::namesOf(tagsStr);
  // Passing no category list leaves subTagsModelArray_ as the last load built it, so the marks set
  // here do not appear there.
  tagsModelArray_ = buildTree(tree, &names, nullptr);
  return selectedArray_;
}

TagsTmpModel TagsMgr::getMutableAttributedString(const std::string& tagsStr, double fontSize) {
  getSelectedList(tagsArray_, tagsStr);
  return ConvertMutableAttributedString(selectedWithSuperNameArray_, fontSize);
}

TagsTmpModel TagsMgr::ConvertMutableAttributedString(const std::vector<TagsModel>& groups, double fontSize) {
  using namespace tagsmgr;
  const double size = fontSize == 0 ? kDefaultFontSize : fontSize;
  // Sorts pointers, leaving the caller's groups unmoved and uncopied. Groups made by buildTree all
  // have an empty label_id and compare equal, so the stable sort keeps them in tree order.
  std::vector<const TagsModel*> ordered;
  for (const TagsModel& group : groups) ordered.push_back(&group);
  std::stable_sort(ordered.begin(), ordered.end(), [](const TagsModel* a, const TagsModel* b) {
    return plat::text::doubleValue(a->label_id) < plat::text::doubleValue(b->label_id);
  });
  TagsTmpModel result;
  for (const TagsModel* group : ordered) {
    std::string tags;
    for (const auto& label : group->labels) {
      if (!label) continue;
      // Labels "A" with id 3, "B" without an id and "C" with id 7 give the names "A,B,C,", the
      // tags "#A #B #C " and the keys "3,7". The comma test looks at the keys gathered so far, so
      // the separator is also right across groups.
      result.labelString += label->name + ",";
      tags += "#" + label->name + " ";
      // A label without an id has nothing to send.
      if (!label->id.empty()) result.labelKeys += (result.labelKeys.empty() ? "" : ",") + label->id;
    }
    // The heading is the darker grey, the tags the lighter: "Maths-Algebra-" followed by "#A #B ".
    plat::ui::AttributedString text(group->label_name + "-", textIn(size, 90));
    text.append(plat::ui::AttributedString(tags, textIn(size, 159)));
    // Appended before the next line moves `text` away.
    result.labelStringAtt.append(text);
    result.attrArray.push_back(std::move(text));
  }
  return result;
}
