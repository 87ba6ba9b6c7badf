// Fuzz target: the teaching-tag tree the application server sends, as the
// tag manager turns it into records and the texts of a choice. The bytes
// are the reply's "content" (any JSON, or none), then, after a NUL byte,
// the chosen names. Every chosen label is a third-level label of the tree
// whose name is one of the names (a name listed twice chooses it twice);
// the names text of the groups holds one "," per chosen label and the ids
// text never ends with ",".
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/course/TagsMgr.h"
#include "app/course/ThemeCategoriesModel.h"
#include "platform/Json.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string treeText = input.substr(0, split);
  const std::string names = split == std::string::npos ? std::string() : input.substr(split + 1);
  const auto parsed = plat::json::parse(treeText);
  const Json::Value tree = parsed ? *parsed : Json::Value();

  TagsMgr& tags = TagsMgr::sharedInstance();
  tags.initData(tree);
  size_t categories = 0;
  for (const TagsModel& area : tags.tagsModelArray()) categories += area.childLabels.size();
  FUZZ_CHECK(categories == tags.subTagsModelArray().size());

  const TagsMgr::Labels chosen = tags.getSelectedList(tree, names);
  FUZZ_CHECK(chosen.size() == tags.selectedArray().size());
  FUZZ_CHECK(tree.isArray() || tags.tagsModelArray().empty());
  size_t inGroups = 0;
  for (const TagsModel& group : tags.selectedWithSuperNameArray()) {
    FUZZ_CHECK(!group.labels.empty() && group.label_id.empty());
    inGroups += group.labels.size();
  }
  FUZZ_CHECK(inGroups == chosen.size());
  for (const auto& label : chosen) {
    FUZZ_CHECK(label && label->isSlected && label->name.find(',') == std::string::npos);
    FUZZ_CHECK(("," + names + ",").find("," + label->name + ",") != std::string::npos);
  }

  const TagsTmpModel texts = TagsMgr::ConvertMutableAttributedString(tags.selectedWithSuperNameArray(), 16);
  FUZZ_CHECK(texts.attrArray.size() == tags.selectedWithSuperNameArray().size());
  FUZZ_CHECK(static_cast<size_t>(std::count(texts.labelString.begin(), texts.labelString.end(), ',')) >=
             chosen.size());
  FUZZ_CHECK(texts.labelKeys.empty() || texts.labelKeys.back() != ',');
  FUZZ_CHECK(texts.labelStringAtt.string().size() >= texts.labelString.size());
  tags.resetForTesting();
  return 0;
}
