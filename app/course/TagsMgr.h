// TagsMgr: the process-wide holder of the teaching-tag tree: subject areas,
// their categories and the categories' labels
// ("v3/base/label/loadListByGrade", grade 3, from the response cache for a
// day). It loads the tree when the application starts and again on every
// language change, builds its records, matches a stored list of label
// names against it, and turns chosen groups into the texts the screens
// show and send. Also the label records: TagsModel, TagsTmpModel.
// Third-level labels are shared ThemeCategoriesModel records: screens mark
// them, and a later build makes new ones rather than clearing the old.
// Main thread; blocks run on it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseMgr.h"
#include "platform/ui/AttributedString.h"

class ThemeCategoriesModel;

// One label of the tree's first or second level, or a chosen group ("area-
// category" with the chosen labels, no id).
struct TagsModel {
  std::string label_id;
  std::string parent_id;
  std::string label_name;
  // The label's picture as the server gives it.
  std::string label_picture;
  // Read with the boolean reader; nothing here reads it.
  bool is_artificial = false;
  // An area's categories, in reply order.
  std::vector<TagsModel> childLabels;
  // A category's labels in reply order; a group's chosen labels.
  std::vector<std::shared_ptr<ThemeCategoriesModel>> labels;
  // The display text of the chosen children (set by a screen), and a
  // second one.
  std::string label_value;
  std::string label_value2;
  bool isSlected = false;
  // The row height a TagsCell computed for this record.
  double modelHeight = 0;

  static TagsModel initWithDic(const Json::Value& dic) { return formatWithDic(dic); }
  // The texts through the text reader (missing or null: empty); no
  // children (the tree builders add them); not chosen.
  static TagsModel formatWithDic(const Json::Value& dic);
};

// The texts of a choice.
struct TagsTmpModel {
  // The chosen labels' ids joined by ",", no trailing comma.
  std::string labelKeys;
  // The chosen labels' names, each followed by ",".
  std::string labelString;
  // Every group's display text, one after another.
  plat::ui::AttributedString labelStringAtt;
  // One display text per group, in group order.
  std::vector<plat::ui::AttributedString> attrArray;
};

class TagsMgr : public BaseMgr {
 public:
  using TreeBlock = std::function<void(const Json::Value& content)>;
  using Labels = std::vector<std::shared_ptr<ThemeCategoriesModel>>;

  static constexpr const char* kTreeApi = "v3/base/label/loadListByGrade";
  static constexpr double kDefaultFontSize = 16;

  static TagsMgr& sharedInstance();
  // Once per process (the application's manager start): empty lists, the
  // first load (no blocks), and a load again on every "LANGUAGE_UPDATE".
  void initialize();

  const Json::Value& tagsArray() const { return tagsArray_; }
  const std::vector<TagsModel>& tagsModelArray() const { return tagsModelArray_; }
  // Every second-level record of the last loaded tree in tree order, each
  // with its labels; rebuilt by a successful load only.
  const std::vector<TagsModel>& subTagsModelArray() const { return subTagsModelArray_; }
  const Labels& selectedArray() const { return selectedArray_; }
  const std::vector<TagsModel>& selectedWithSuperNameArray() const { return selectedWithSuperNameArray_; }

  // Code 0: keeps "content" (an empty list when it is not a list), builds
  // the tree and completes with "content" as received; another code fails
  // with "msg"; a transport failure with its text. Failures change nothing.
  void loadThemeCategoriesV3(TreeBlock completion, FaildBlock faild);
  // The same load; the completion gets "content" when it is a list, else
  // an empty list.
  void getTagsArray(TreeBlock completion, FaildBlock faild);
  // The "LANGUAGE_UPDATE" handler: loads again, failures silent.
  void updateDataSourceLang();
  // Builds the record tree of `tree` (sets tagsModelArray and
  // subTagsModelArray).
  void initData(const Json::Value& tree);
  // Builds a fresh tree with the labels named in `tagsStr` (split at every
  // ",", compared by exact name) chosen; one group per category with a
  // match. Sets tagsModelArray, selectedArray and
  // selectedWithSuperNameArray; answers the chosen labels in tree order (a
  // name listed twice stands twice).
  Labels getSelectedList(const Json::Value& tree, const std::string& tagsStr);
  // getSelectedList over tagsArray, then the texts of its groups.
  TagsTmpModel getMutableAttributedString(const std::string& tagsStr, double fontSize);
  // The texts of `groups` ordered by their numeric label_id (a stable
  // order); font size 0 means 16. Changes no state.
  static TagsTmpModel ConvertMutableAttributedString(const std::vector<TagsModel>& groups, double fontSize);

  void resetForTesting();

 private:
  TagsMgr() = default;
  void storeReply(const Json::Value& envelope, const TreeBlock& completion, const FaildBlock& faild);
  // The tree's records; with `names`, the matching labels chosen and the
  // groups and choice kept.
  std::vector<TagsModel> buildTree(const Json::Value& tree, const std::vector<std::string>* names,
                                   std::vector<TagsModel>* categories);

  bool initialized_ = false;
  Json::Value tagsArray_{Json::arrayValue};
  std::vector<TagsModel> tagsModelArray_;
  std::vector<TagsModel> subTagsModelArray_;
  Labels selectedArray_;
  std::vector<TagsModel> selectedWithSuperNameArray_;
};
