/*
 * Builds the picker's data once, when the view loads, and answers the table from it. The fixed
 * rows become entries, the entries are grouped by their third string, and the sorted group names
 * set the order of the sections and the text of their headers. A table path is therefore resolved
 * in two steps, section to group name and row to entry, and a chosen entry is handed on before the
 * picker pops.
 */
#include "imkit/NalvoSDKForIOS/ui/SGNUICountryViewController.h"

#include <algorithm>

#include "imkit/NalvoSDKForIOS/ui/SGNUILoginListener.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUITexts.h"
#include "platform/Text.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"

namespace {

struct SGNUICountryRow {
  const char* name;
  const char* code;
};

// The countries in the order the picker lists them, all common regions.
constexpr SGNUICountryRow kSGNUICountries[] = {
    {"中国", "+86"}, {"香港", "+852"}, {"澳门", "+853"}, {"台湾", "+886"},  {"日本", "+81"},
    {"美国", "+1"},  {"英国", "+44"},  {"澳大利亚", "+61"}, {"加拿大", "+1"},
};

// Case-insensitive comparison of the group names.
bool SGNUIGroupBefore(const std::string& a, const std::string& b) {
  return plat::text::lowercaseAscii(a) < plat::text::lowercaseAscii(b);
}

}  // namespace

std::shared_ptr<plat::ui::TableView> SGNUICountryViewController::countryTable() const {
  return outlet<plat::ui::TableView>("countryTable");
}

void SGNUICountryViewController::viewDidLoad() {
  SGNUIViewController::viewDidLoad();
  if (auto table = countryTable()) {
    table->setDataSource(std::dynamic_pointer_cast<plat::ui::TableViewDataSource>(shared_from_this()));
    table->setDelegate(std::dynamic_pointer_cast<plat::ui::TableViewDelegate>(shared_from_this()));
  }
  // Each container is cleared before it is filled, so a second load of the view does not double
  // the rows.
  countryList_.clear();
  for (const auto& row : kSGNUICountries) countryList_.push_back({row.name, row.code, sgnui::kCommonRegions});
  countryDict_.clear();
  // entry[2] is the group. The rows above share one group, so this gives a single section of nine
  // rows.
  for (const Entry& entry : countryList_) countryDict_[entry[2]].push_back(entry);
  countryKeys_.clear();
  for (const auto& [group, entries] : countryDict_) countryKeys_.push_back(group);
  // The map already yields the keys in byte order; the stable sort keeps that order for names that
  // differ only in case.
  std::stable_sort(countryKeys_.begin(), countryKeys_.end(), SGNUIGroupBefore);
  countryIndexTitle_.clear();
  for (const std::string& key : countryKeys_) {
    // A name longer than one character is indexed as "#".
    countryIndexTitle_.push_back(plat::text::utf16Length(key) > 1 ? "#" : key);
  }
  t_ = countryIndexTitle_;
  if (auto table = countryTable()) table->reloadData();
}

int SGNUICountryViewController::numberOfSectionsInTableView(plat::ui::TableView&) {
  return int(countryKeys_.size());
}

int SGNUICountryViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) {
  if (section < 0 || size_t(section) >= countryKeys_.size()) return 0;
  // The range check matters here: operator[] would add an empty group for an unknown key.
  return int(countryDict_[countryKeys_[size_t(section)]].size());
}

// Null for a path outside the data. The pointer leads into countryDict_ and holds until
// viewDidLoad rebuilds it.
const SGNUICountryViewController::Entry* SGNUICountryViewController::entryAt(
    const plat::ui::IndexPath& path) const {
  if (path.section < 0 || size_t(path.section) >= countryKeys_.size()) return nullptr;
  auto it = countryDict_.find(countryKeys_[size_t(path.section)]);
  if (it == countryDict_.end() || path.row < 0 || size_t(path.row) >= it->second.size())
    return nullptr;
  return &it->second[size_t(path.row)];
}

std::shared_ptr<plat::ui::TableViewCell> SGNUICountryViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath& path) {
  auto cell = std::make_shared<plat::ui::TableViewCell>(plat::ui::TableViewCellStyle::Default);
  // A path without an entry still gets a cell, with no text set. The first row reads "中国 +86".
  if (const Entry* entry = entryAt(path))
    cell->textLabel()->setText(plat::text::format("%s %s", (*entry)[0].c_str(), (*entry)[1].c_str()));
  return cell;
}

std::optional<std::string> SGNUICountryViewController::tableViewTitleForHeaderInSection(
    plat::ui::TableView&, int section) {
  if (section < 0 || size_t(section) >= countryKeys_.size()) return std::nullopt;
  return countryKeys_[size_t(section)];
}

std::vector<std::string> SGNUICountryViewController::sectionIndexTitlesForTableView(
    plat::ui::TableView&) {
  return t_;
}

void SGNUICountryViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView&,
                                                                   const plat::ui::IndexPath& path) {
  const Entry* entry = entryAt(path);
  plat::ui::NavigationController* navigation = navigationController();
  if (!entry || !navigation) return;
  // A copy, so the strings passed on do not depend on countryDict_ while the callback runs.
  const Entry chosen = *entry;
  const auto& stack = navigation->viewControllers();
  // Starts at 1 because the root has no screen below it. A screen below that lacks the callback
  // interface is told nothing, yet the picker still pops.
  for (size_t i = 1; i < stack.size(); ++i) {
    if (stack[i].get() != this) continue;
    if (auto* below = dynamic_cast<SGNUICountryViewControllerCallback*>(stack[i - 1].get()))
      below->SGNUICountryViewControllerCallbackWithName(chosen[1], chosen[0]);
    break;
  }
  navigation->popViewControllerAnimated(true);
}
