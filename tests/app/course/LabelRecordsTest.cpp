// The label records and the texts of a choice: the theme category's
// readings and copy, the tree's records, matching stored names, and the
// ids, names and display texts of groups.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/course/LabelModel.h"
#include "app/course/TagsMgr.h"
#include "app/course/ThemeCategoriesModel.h"
#include "app/course/UserTagsModel.h"
#include "platform/ui/Button.h"
#include "tests/app/course/LabelsTestSupport.h"

namespace labelrecordstest {

using labelstest::parse;

// The table pairs each dictionary with the texts expected from it. An id given as the number 12
// and one given as the string "15" both read as text, while a missing key, a null value and a JSON
// value that is not an object all leave the field empty.
TEST(LabelRecordsTest, ThemeCategoryReadsItsTextsAndCopiesItsMark) {
  struct Case {
    const char* dic;
    const char* id;
    const char* parent;
    const char* name;
  };
  const std::vector<Case> cases = {
      {R"({"id": 12, "parent_id": 3, "name": "Speaking"})", "12", "3", "Speaking"},
      {R"({"id": "15", "name": "Exams"})", "15", "", "Exams"},
      {R"({"id": "16", "parent_id": null, "name": null})", "16", "", ""},
      {R"("not a dictionary")", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dic);
    const ThemeCategoriesModel record = ThemeCategoriesModel::initWithDic(parse(c.dic));
    EXPECT_EQ(record.id, c.id);
    EXPECT_EQ(record.parent_id, c.parent);
    EXPECT_EQ(record.name, c.name);
    EXPECT_FALSE(record.isSlected);
  }
  // Every field is set to something other than its default, so a field that copy() dropped would
  // show as empty or false in the checks below.
  ThemeCategoriesModel chosen = ThemeCategoriesModel::initWithDic(parse(R"({"id": 12, "name": "Speaking"})"));
  chosen.isSlected = true;
  chosen.priority = "2";
  ThemeCategoriesModel copy = chosen.copy();
  EXPECT_TRUE(copy.isSlected);
  EXPECT_EQ(copy.id, "12");
  EXPECT_EQ(copy.name, "Speaking");
  EXPECT_EQ(copy.priority, "2");
  copy.isSlected = false;
  EXPECT_TRUE(chosen.isSlected) << "the copy's mark is its own";
}

TEST(LabelRecordsTest, TagRecordsAndTheFlatRecordsReadTheirKeys) {
  // The ids come once as a number and once as a string, and is_artificial as 1 rather than true.
  // label_value and childLabels are in the dictionary although initWithDic leaves both fields
  // empty, so the checks below also pin what it does not read.
  const TagsModel tag = TagsModel::initWithDic(
      parse(R"({"label_id": 7, "parent_id": "1", "label_name": "Exams", "label_picture": "p.jpg",
                "is_artificial": 1, "label_value": "not read", "childLabels": [{"label_id": "8"}]})"));
  EXPECT_EQ(tag.label_id, "7");
  EXPECT_EQ(tag.parent_id, "1");
  EXPECT_EQ(tag.label_name, "Exams");
  EXPECT_EQ(tag.label_picture, "p.jpg");
  EXPECT_TRUE(tag.is_artificial);
  EXPECT_EQ(tag.label_value, "");
  EXPECT_TRUE(tag.childLabels.empty() && tag.labels.empty()) << "the tree builders add the children";
  EXPECT_FALSE(tag.isSlected);
  EXPECT_FALSE(TagsModel::initWithDic(parse(R"({"label_name": "x"})")).is_artificial);

  // The number 1700 becomes the text "1700", and a null priority becomes an empty text, not the
  // word null.
  const LabelModel flat =
      LabelModel::initWithDic(parse(R"({"label_id": 5, "label_name": "Kids", "create_time": 1700, "priority": null})"));
  EXPECT_EQ(flat.label_id, "5");
  EXPECT_EQ(flat.label_name, "Kids");
  EXPECT_EQ(flat.create_time, "1700");
  EXPECT_EQ(flat.priority, "");
  EXPECT_FALSE(flat.isSlected);

  // The view is handed a shared record. The button's title comes from the record's value, not its
  // key, and the last check compares pointers: the view gives back the same record.
  auto userTag = std::make_shared<UserTagsModel>(UserTagsModel::initWithDic(parse(R"({"key": "k", "value": "Phonics"})")));
  UserTagsView view(plat::ui::Rect{{0, 0}, {80, 30}});
  view.setUserTagsModel(userTag);
  EXPECT_EQ(view.tagBtn()->titleForState(plat::ui::kControlStateNormal).value_or(""), "Phonics");
  EXPECT_EQ(view.userTagsModel(), userTag);
}

// The tree and the selection live in one shared manager, so they are cleared before and after each
// test. Otherwise labels chosen in one test would still be chosen in the next.
class TagTextsTest : public ::testing::Test {
 protected:
  void SetUp() override { TagsMgr::sharedInstance().resetForTesting(); }
  void TearDown() override { TagsMgr::sharedInstance().resetForTesting(); }
  TagsMgr& tags() { return TagsMgr::sharedInstance(); }
  // Duplicates and order are kept, so a comparison with the expected names also checks the
  // sequence.
  static std::vector<std::string> namesOf(const TagsMgr::Labels& labels) {
    std::vector<std::string> names;
    for (const auto& l : labels) names.push_back(l->name);
    return names;
  }
};

TEST_F(TagTextsTest, TheTreeKeepsItsOrderAndEveryCategoryWithItsLabels) {
  tags().initData(parse(labelstest::kTree));
  ASSERT_EQ(tags().tagsModelArray().size(), 2u);
  EXPECT_EQ(tags().tagsModelArray()[0].label_name, "English");
  ASSERT_EQ(tags().tagsModelArray()[0].childLabels.size(), 2u);
  // The categories of both areas stand in one flat list in tree order: index 0 is Speaking and 1
  // is Exams, both of English, and 2 is Beginners of Children.
  const auto& sub = tags().subTagsModelArray();
  ASSERT_EQ(sub.size(), 3u);
  EXPECT_EQ(sub[0].label_name, "Speaking");
  EXPECT_EQ(sub[2].label_name, "Beginners");
  ASSERT_EQ(sub[1].labels.size(), 2u);
  EXPECT_EQ(sub[1].labels[0]->id, "121");
  EXPECT_EQ(sub[1].labels[0]->name, "IELTS");
  EXPECT_FALSE(sub[1].labels[0]->isSlected);
  // A label keeps only its id and name.
  EXPECT_EQ(sub[1].labels[0]->parent_id, "");
}

TEST_F(TagTextsTest, StoredNamesChooseTheirLabelsAndGroupThemByCategory) {
  struct Case {
    const char* names;
    std::vector<std::string> chosen;
    std::vector<std::string> groups;
    const char* keys;
    const char* labelString;
    const char* display;
  };
  // The result follows the tree, not the stored text: "Phonics,IELTS," gives IELTS first because
  // English comes before Children. A group is named area-category. The last comma of the stored
  // names is optional, but labelString ends with one and labelKeys does not. A name that no label
  // has is dropped without leaving an empty group.
  const std::vector<Case> cases = {
      {"Travel,Meeting,", {"Travel", "Meeting"}, {"English-Speaking"}, "111,113", "Travel,Meeting,",
       "English-Speaking-#Travel #Meeting "},
      {"Travel,Meeting", {"Travel", "Meeting"}, {"English-Speaking"}, "111,113", "Travel,Meeting,",
       "English-Speaking-#Travel #Meeting "},
      {"Phonics,IELTS,", {"IELTS", "Phonics"}, {"English-Exams", "Children-Beginners"}, "121,211",
       "IELTS,Phonics,", "English-Exams-#IELTS Children-Beginners-#Phonics "},
      // A name listed twice stands twice everywhere.
      {"Food,Food,", {"Food", "Food"}, {"English-Speaking"}, "112,112", "Food,Food,",
       "English-Speaking-#Food #Food "},
      {"", {}, {}, "", "", ""},
      {"Nothing,", {}, {}, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    // The cases share the one manager, so the previous case's selection has to go before the next
    // is made.
    tags().resetForTesting();
    const Json::Value tree = parse(labelstest::kTree);
    // This call does the whole work: it returns the chosen labels and also fills selectedArray and
    // selectedWithSuperNameArray, which the following checks read.
    const TagsMgr::Labels chosen = tags().getSelectedList(tree, c.names);
    EXPECT_EQ(namesOf(chosen), c.chosen);
    EXPECT_EQ(namesOf(tags().selectedArray()), c.chosen);
    std::vector<std::string> groups;
    for (const TagsModel& g : tags().selectedWithSuperNameArray()) groups.push_back(g.label_name);
    EXPECT_EQ(groups, c.groups);
    for (const auto& label : chosen) EXPECT_TRUE(label->isSlected);
    const TagsTmpModel texts = TagsMgr::ConvertMutableAttributedString(tags().selectedWithSuperNameArray(), 16);
    EXPECT_EQ(texts.labelKeys, c.keys);
    EXPECT_EQ(texts.labelString, c.labelString);
    EXPECT_EQ(texts.labelStringAtt.string(), c.display);
    EXPECT_EQ(texts.attrArray.size(), c.groups.size());
    // The built tree marks the same labels.
    size_t marked = 0;
    for (const TagsModel& area : tags().tagsModelArray()) {
      for (const TagsModel& category : area.childLabels) {
        for (const auto& label : category.labels) marked += label->isSlected ? 1 : 0;
      }
    }
    // This is an upper bound because a repeated name counts twice in the list but once in the
    // tree: "Food,Food," gives two chosen entries, while the tree has a single Food label to mark.
    EXPECT_LE(marked, chosen.size());
  }
}

// The groups go in with the ids 20, 3 and 30 and come out as 3, 20, 30. The ids are thus compared
// as numbers; compared as text, "20" would stand before "3".
TEST_F(TagTextsTest, GroupTextsOrderByIdColourTheirPartsAndTakeTheFontSize) {
  TagsModel later;
  later.label_id = "20";
  later.label_name = "B-b";
  later.labels = {labelstest::label("2", "Two")};
  TagsModel earlier;
  earlier.label_id = "3";
  earlier.label_name = "A-a";
  earlier.labels = {labelstest::label("1", "One"), labelstest::label("", "NoId")};
  TagsModel empty;
  empty.label_id = "30";
  empty.label_name = "C-c";
  const TagsTmpModel texts = TagsMgr::ConvertMutableAttributedString({later, earlier, empty}, 0);
  ASSERT_EQ(texts.attrArray.size(), 3u);
  EXPECT_EQ(texts.attrArray[0].string(), "A-a-#One #NoId ");
  EXPECT_EQ(texts.attrArray[1].string(), "B-b-#Two ");
  // A group without labels adds its name and "-" only.
  EXPECT_EQ(texts.attrArray[2].string(), "C-c-");
  // The names of all groups are joined in the sorted order, each followed by a comma. NoId appears
  // here, though labelKeys below skips it.
  EXPECT_EQ(texts.labelString, "One,NoId,Two,");
  EXPECT_EQ(texts.labelKeys, "1,2") << "a label without an id sends nothing";
  EXPECT_EQ(texts.labelStringAtt.string(), "A-a-#One #NoId B-b-#Two C-c-");

  // A group's text has two runs: the name with its "-", here the four characters of "B-b-", in the
  // darker grey, then all its "#label " parts in the lighter one.
  const auto& runs = texts.attrArray[1].runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].range.length, std::string("B-b-").size());
  EXPECT_EQ(*runs[0].attributes.foregroundColor, plat::ui::Color::fromBytes(90, 90, 90));
  EXPECT_EQ(*runs[1].attributes.foregroundColor, plat::ui::Color::fromBytes(159, 159, 159));
  EXPECT_EQ(runs[0].attributes.font->pointSize(), 16) << "size 0 means 16";
  const TagsTmpModel smaller = TagsMgr::ConvertMutableAttributedString({later}, 15);
  EXPECT_EQ(smaller.attrArray[0].runs()[1].attributes.font->pointSize(), 15);
}

}  // namespace labelrecordstest
