// Fuzz target: the teaching-tag tree the application server sends, as the
// tag manager turns it into records and the texts of a choice. The bytes
// are the reply's "content" (any JSON, or none), then, after a NUL byte,
// the chosen names. Every chosen tag is a third-level tag of the tree whose
// name is in the list; the names text holds one "," per chosen tag.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/course/TagsMgr.h"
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
  const std::vector<TagsModel> chosen = tags.getSelectedList(tree, names);
  FUZZ_CHECK(chosen.size() == tags.selectedArray().size());
  FUZZ_CHECK(tree.isArray() || tags.tagsModelArray().empty());
  size_t inGroups = 0;
  for (const TagsModel& area : tags.tagsModelArray()) {
    for (const TagsModel& category : area.childLabels) {
      size_t picked = 0;
      for (const TagsModel& label : category.childLabels) {
        FUZZ_CHECK(label.childLabels.empty());
        if (label.isSlected) ++picked;
      }
      inGroups += picked;
    }
  }
  FUZZ_CHECK(inGroups == chosen.size());
  for (const TagsModel& label : chosen) {
    FUZZ_CHECK(!label.label_name.empty() && label.label_name.find(',') == std::string::npos);
    FUZZ_CHECK(("," + names + ",").find("," + label.label_name + ",") != std::string::npos);
  }

  TagsModel group;
  group.label_name = "area-category";
  group.childLabels = chosen;
  const TagsTmpModel texts = TagsMgr::ConvertMutableAttributedString({group}, 16);
  FUZZ_CHECK(texts.attrArray.size() == 1);
  FUZZ_CHECK(static_cast<size_t>(std::count(texts.labelString.begin(), texts.labelString.end(), ',')) ==
             chosen.size());
  FUZZ_CHECK(chosen.empty() || static_cast<size_t>(std::count(texts.labelKeys.begin(), texts.labelKeys.end(), ',')) + 1 >=
                                   chosen.size());
  tags.resetForTesting();
  return 0;
}
