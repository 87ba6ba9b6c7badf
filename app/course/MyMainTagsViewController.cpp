/*
 * Shows the teaching-tag tree as a table and collects the categories in which labels are chosen.
 * loadData fills dataList_ and selectedList_ from TagsMgr, markRows turns the chosen labels into
 * entries of count_, and the table methods draw their rows from dataList_. A tapped row opens the
 * choice screen, whose answer returns through multiSelectDidFinishIndexPath and adds or drops that
 * row in count_. done walks count_, builds the groups and hands them to the delegate before it
 * pops the screen. The isSlected flags of the labels decide a row's text and a group's content,
 * while count_ decides the limit.
 */
#include "app/course/MyMainTagsViewController.h"

#include <algorithm>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/BugMgr.h"
#include "app/core/LangUtil.h"
#include "app/course/TagsCell.h"
#include "app/course/TagsTexts.h"
#include "app/course/ThemeCategoriesModel.h"
#include "platform/Text.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace maintags {
constexpr const char* kClassName = "MyMainTagsViewController";
// The "%@" is a plain marker here: loadData replaces it with the error text before reporting.
constexpr const char* kLoadFailedReport = "加载教学方向标签失败 %@";
}  // namespace maintags

// Section 1, row 12 gives "1-12"; the dash keeps it apart from section 11, row 2, which gives
// "11-2". The map sorts these keys as text, so "10-0" comes before "2-0", and done answers its
// groups in that order.
std::string MyMainTagsViewController::keyOf(const plat::ui::IndexPath& path) {
  return std::to_string(path.section) + "-" + std::to_string(path.row);
}

// Gives null for a path outside the tree, so callers must test the result. The pointer leads into
// dataList_ itself, which lets the cell method store label_value in the tree; it dies as soon as
// dataList_ is replaced or cleared, so don't keep it across a load.
TagsModel* MyMainTagsViewController::categoryAt(const plat::ui::IndexPath& path) {
  if (path.section < 0 || static_cast<size_t>(path.section) >= dataList_.size()) return nullptr;
  auto& categories = dataList_[static_cast<size_t>(path.section)].childLabels;
  if (path.row < 0 || static_cast<size_t>(path.row) >= categories.size()) return nullptr;
  return &categories[static_cast<size_t>(path.row)];
}

void MyMainTagsViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(LangUtil::langForKey(tagstexts::kSelectTagTitle, tagstexts::kTable));
  maxCount_ = kMaxCategories;
  count_.clear();
  // Below the navigation bar, which lies over the screen's view.
  const plat::ui::Rect frame = view()->frame();
  // Takes the lower of the two tops and shortens the table by the same amount, so its bottom edge
  // stays put. With a frame from 0 to 800 and a viewTop of 64, the table starts at 64 and is 736
  // high.
  const double top = std::max(frame.minY(), viewTop());
  tableView_ = std::make_shared<BaseTableView>(plat::ui::Rect{
      {frame.minX(), top}, {plat::ui::Screen::mainScreen().bounds().width(), frame.height() - (top - frame.minY())}});
  tableView_->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
  tableView_->setBackgroundColor(plat::ui::Color::clearColor());
  TagsCell::registerInterfaceFile();
  // The identifier must be the one the cell method dequeues with.
  tableView_->registerNibForCellReuseIdentifier(TagsCell::kInterfaceFile, kCellIdentifier);
  auto self = std::static_pointer_cast<MyMainTagsViewController>(shared_from_this());
  tableView_->setBaseTbDelegate(std::static_pointer_cast<BaseTableViewDelegate>(self));
  tableView_->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(self));
  view()->addSubview(tableView_);
  // The controller holds the bar button through its navigation item, so a strong capture in the
  // button's handler would keep the controller alive in a cycle.
  std::weak_ptr<MyMainTagsViewController> weak = self;
  navigationItem()->setRightBarButtonItem(plat::ui::BarButtonItem::itemWithTitle(
      LangUtil::langForKey(tagstexts::kDoneKey), plat::ui::BarButtonItemStyle::Plain, [weak](plat::ui::BarButtonItem&) {
        if (auto s = weak.lock()) s->done();
      }));
  // Comes last because the load's callbacks use tableView_ without a null test.
  loadData();
}

// Starts the first load and also the retry from the error page. Both callbacks hold the controller
// weakly and do nothing when it has gone before the answer arrives.
void MyMainTagsViewController::loadData() {
  showLoading();
  std::weak_ptr<MyMainTagsViewController> weak = std::static_pointer_cast<MyMainTagsViewController>(shared_from_this());
  TagsMgr::sharedInstance().getTagsArray(
      [weak](const Json::Value&) {
        auto s = weak.lock();
        if (!s) return;
        s->hideLoading();
        s->tableView_->hideNetErrorPage();
        TagsMgr& tags = TagsMgr::sharedInstance();
        const auto user = UserMgr::sharedInstance().getUserInfoById(LoginMgr::sharedInstance().getLoginUserInfo().login_uid);
        // The stored labels are matched against the tree first, and the results are read back from
        // the manager just below. Without a known user an empty string is passed.
        tags.getSelectedList(tags.tagsArray(), user ? user->labelV3 : std::string());
        s->dataList_ = tags.tagsModelArray();
        s->selectedList_ = tags.selectedArray();
        // Needs both lists in place, and runs before the reload so that count_ is filled even for
        // rows that have not been drawn yet.
        s->markRows();
        s->tableView_->reloadData();
      },
      [weak](const std::string& error) {
        auto s = weak.lock();
        if (!s) return;
        s->hideLoading();
        s->tableView_->showNetErrorPage();
        BugMgr::sharedInstance().bugInfo(plat::text::replaceOccurrences(maintags::kLoadFailedReport, "%@", error),
                                         maintags::kClassName);
      });
}

// Finds the category of each chosen label by comparing ids through the whole tree, and enters that
// category's row in count_. An empty tree shows the error page again, although the load itself
// succeeded.
void MyMainTagsViewController::markRows() {
  if (dataList_.empty()) {
    tableView_->showNetErrorPage();
    return;
  }
  tableView_->hideNetErrorPage();
  for (const auto& chosen : selectedList_) {
    if (!chosen) continue;
    for (size_t j = 0; j < dataList_.size(); ++j) {
      const auto& categories = dataList_[j].childLabels;
      for (size_t k = 0; k < categories.size(); ++k) {
        for (const auto& label : categories[k].labels) {
          if (!label || label->id != chosen->id) continue;
          const auto path = plat::ui::IndexPath::forRow(static_cast<int>(k), static_cast<int>(j));
          // Several chosen labels in one category write the same key, so the category counts once.
          // Three labels in section 1, row 2 leave the single entry "1-2".
          count_[keyOf(path)] = path;
        }
      }
    }
  }
}

int MyMainTagsViewController::numberOfSectionsInTableView(plat::ui::TableView&) {
  return static_cast<int>(dataList_.size());
}

int MyMainTagsViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) {
  if (section < 0 || static_cast<size_t>(section) >= dataList_.size()) return 0;
  return static_cast<int>(dataList_[static_cast<size_t>(section)].childLabels.size());
}

std::shared_ptr<plat::ui::View> MyMainTagsViewController::tableViewViewForHeaderInSection(plat::ui::TableView&,
                                                                                         int section) {
  const double width = plat::ui::Screen::mainScreen().bounds().width();
  auto header = std::make_shared<plat::ui::View>(plat::ui::Rect{{0, 0}, {width, kHeaderHeight}});
  header->setBackgroundColor(plat::ui::Color::fromBytes(242, 242, 242));
  auto label = std::make_shared<plat::ui::Label>(plat::ui::Rect{{15, 2}, {width - 15, kHeaderHeight}});
  label->setBackgroundColor(plat::ui::Color::clearColor());
  label->setOpaque(false);
  label->setTextColor(plat::ui::Color::fromBytes(159, 159, 159));
  label->setFont(plat::ui::Font::systemFontOfSize(13));
  // An unknown section still gets its grey header, just without text.
  if (section >= 0 && static_cast<size_t>(section) < dataList_.size()) {
    label->setText(dataList_[static_cast<size_t>(section)].label_name);
  }
  header->addSubview(label);
  return header;
}

std::optional<double> MyMainTagsViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                                const plat::ui::IndexPath& path) {
  const TagsModel* category = categoryAt(path);
  // A category height of 30 is raised to 50, one of 80 stays 80, and a path outside the tree gets
  // 50.
  return std::max(category ? category->modelHeight : 0.0, kMinRowHeight);
}

std::shared_ptr<plat::ui::TableViewCell> MyMainTagsViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& path) {
  auto cell = std::dynamic_pointer_cast<TagsCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) cell = TagsCell::create();
  cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  if (auto second = cell->valueLabel2()) second->setHidden(true);
  if (auto top = cell->topLine()) top->setHidden(true);
  if (auto mid = cell->midLine()) mid->setHidden(true);
  TagsModel* category = categoryAt(path);
  if (!category) return cell;
  // The row's text is rebuilt from the flags at each draw: chosen labels A and B give "#A #B ",
  // with the trailing space, and no chosen label gives an empty string.
  std::string value;
  for (const auto& label : category->labels) {
    if (label && label->isSlected) value += "#" + label->name + " ";
  }
  category->label_value = value;
  // Drawing only ever adds the row; taking it out of count_ is left to
  // multiSelectDidFinishIndexPath.
  if (!value.empty()) count_[keyOf(path)] = path;
  cell->setMainTags(*category);
  return cell;
}

void MyMainTagsViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                                const plat::ui::IndexPath& path) {
  tableView.deselectRowAtIndexPath(path, true);
  TagsModel* category = categoryAt(path);
  if (!category) return;
  // A category already in count_ can be opened at the limit, so its choice can still be changed or
  // emptied. With two categories marked and a limit of two, a tap on a third shows the hint
  // instead.
  if (static_cast<int64_t>(count_.size()) >= maxCount_ && !count_.count(keyOf(path))) {
    plat::ui::Toast::tip(tagstexts::withCount(tagstexts::kMaxCountKey, maxCount_));
    return;
  }
  auto choice = std::make_shared<MultiSelectViewController>();
  choice->setMaxCount(kMaxLabels);
  choice->setDataList(category->labels);
  Labels chosen;
  for (const auto& label : category->labels) {
    // The list takes the label pointers, so it refers to the same label objects as the tree.
    if (label && label->isSlected) chosen.push_back(label);
  }
  choice->setSelectedList(std::move(chosen));
  choice->setDelegate(std::static_pointer_cast<MultiSelectViewControllerDelegate>(
      std::static_pointer_cast<MyMainTagsViewController>(shared_from_this())));
  // The path travels with the choice screen and comes back in multiSelectDidFinishIndexPath, which
  // uses it to find the row.
  choice->setIndexPath(path);
  choice->setIsHaveSelect(false);
  choice->setScreenTitle(category->label_name);
  pushViewController(choice, true);
}

// The answer's list serves only to tell whether the category still holds labels. The reloaded row
// takes its text from the isSlected flags in the tree, not from this list.
void MyMainTagsViewController::multiSelectDidFinishIndexPath(const Labels& selected,
                                                             const plat::ui::IndexPath& indexPath) {
  if (!selected.empty()) {
    count_[keyOf(indexPath)] = indexPath;
  } else {
    count_.erase(keyOf(indexPath));
  }
  if (tableView_) tableView_->reloadRowsAtIndexPaths({indexPath}, plat::ui::TableViewRowAnimation::None);
}

void MyMainTagsViewController::scrollViewWillBeginDragging(plat::ui::ScrollView&) {
  if (auto window = view()->window()) window->endEditing(true);
}

// With no category marked it shows a hint and stays on the screen.
void MyMainTagsViewController::done() {
  if (count_.empty()) {
    plat::ui::Toast::tip(LangUtil::langForKey(tagstexts::kMinCountKey, tagstexts::kTable));
    return;
  }
  // Emptied first, so a second call doesn't append to the groups of an earlier one.
  selectedGroups_.clear();
  for (const auto& [key, path] : count_) {
    (void)key;
    const TagsModel* category = categoryAt(path);
    // A path can outlive its row when the tree has been replaced or cleared; such an entry is
    // passed over.
    if (!category) continue;
    TagsModel group;
    // An area "Music" with a category "Piano" gives "Music-Piano". The section needs no test of
    // its own, since categoryAt has already found the path in range.
    group.label_name = dataList_[static_cast<size_t>(path.section)].label_name + "-" + category->label_name;
    for (const auto& label : category->labels) {
      if (label && label->isSlected) group.labels.push_back(label);
    }
    selectedGroups_.push_back(std::move(group));
  }
  if (auto d = delegate_.lock()) d->didFinishSelectedMainTags(selectedGroups_, 1);
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
