// TagsMgr: the three-level tag tree of courses and teachers
// ("v3/base/label/loadListByGrade", grade 3, from the response cache for a
// day), its records with the chosen tags marked, and the texts of a choice:
// the names the profile keeps, the ids it sends and the display text of
// each group. The course subsystem's filters, languages and group screens
// come later. Main thread; blocks run on it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseMgr.h"
#include "platform/ui/AttributedString.h"

// One tag of the tree, or a chosen group ("area-category" with the chosen
// tags as children, no id).
struct TagsModel {
  std::string label_id;
  std::string parent_id;
  std::string label_name;
  // A path under the resource base.
  std::string label_picture;
  // The value shown beside the name, and a second one.
  std::string label_value;
  std::string label_value2;
  std::string is_artificial;
  double modelHeight = 0;
  bool isSlected = false;
  std::vector<TagsModel> childLabels;

  static TagsModel initWithDic(const Json::Value& dic);
};

// The texts of a choice.
struct TagsTmpModel {
  // The chosen tags' names, each followed by ",".
  std::string labelString;
  // The chosen tags' ids joined by ",".
  std::string labelKeys;
  // Every group's display text, one after another.
  plat::ui::AttributedString labelStringAtt;
  // One display text per group, in group order.
  std::vector<plat::ui::AttributedString> attrArray;
};

class TagsMgr : public BaseMgr {
 public:
  using TreeBlock = std::function<void(const Json::Value& tree)>;

  static TagsMgr& sharedInstance();
  const Json::Value& tags() const { return tagsArray_; }

  const Json::Value& tagsArray() const { return tagsArray_; }
  const std::vector<TagsModel>& tagsModelArray() const { return tagsModelArray_; }
  // Every second-level record of the last tree, in the tree's order, each
  // with its third-level labels; empty before the first load.
  const std::vector<TagsModel>& subTagsModelArray() const { return subTagsModelArray_; }
  const std::vector<TagsModel>& selectedArray() const { return selectedArray_; }

  // Code 0: keeps "content" as the tree (an empty one when it is not a
  // list) and completes with "content"; another code fails with "msg"; a
  // transport failure with its text.
  void loadThemeCategoriesV3(TreeBlock completion, FaildBlock faild);
  // The same load; the completion gets the tree, or an empty list.
  void getTagsArray(TreeBlock completion, FaildBlock faild);
  // Rebuilds the records from `tree` with the tags named in `tagsStr`
  // (separated by ",") chosen; returns the chosen tags in tree order.
  std::vector<TagsModel> getSelectedList(const Json::Value& tree, const std::string& tagsStr);
  // The texts of the named tags, grouped by area and category.
  std::optional<TagsTmpModel> getMutableAttributedString(const std::string& tagsStr, double fontSize);
  static TagsTmpModel ConvertMutableAttributedString(const std::vector<TagsModel>& groups, double fontSize);

  void resetForTesting();

 private:
  TagsMgr() = default;
  void store(const Json::Value& tree);

  Json::Value tagsArray_{Json::arrayValue};
  std::vector<TagsModel> tagsModelArray_;
  std::vector<TagsModel> subTagsModelArray_;
  std::vector<TagsModel> selectedArray_;
  std::vector<TagsModel> selectedGroups_;
};
