// CountryListViewController: the screen on which the user picks a country
// of the region list: alphabetical sections (the collation's "A" to "Z"
// and "#") with a side index, a leading section of recent choices titled
// "local_model_history", and a search field whose results replace the list
// while a search runs. List style 1 also shows each country's calling code
// (countries without one take no visible row). The choice goes to the
// delegate and into the history, and the screen pops. Its layout is the
// interface file "CountryListViewController" (registered here). Pushed by
// its caller; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/account/CountryIndex.h"
#include "app/account/LocalModel.h"
#include "app/core/BaseViewController.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace plat::ui {
class Button;
class Label;
}  // namespace plat::ui

class CountryListViewDelegate {
 public:
  virtual ~CountryListViewDelegate() = default;
  virtual void countryListDidSelected(const LocalModel& country) { (void)country; }
};

inline constexpr int32_t kCountryListStyle = 0;
inline constexpr int32_t kAreaCodeListStyle = 1;

class CountryListViewController : public BaseViewController,
                                  public plat::ui::InterfaceFileOwner,
                                  public plat::ui::TableViewDataSource,
                                  public plat::ui::TableViewDelegate,
                                  public plat::ui::TextFieldDelegate {
 public:
  static constexpr const char* kInterfaceFile = "CountryListViewController";
  static constexpr double kRowHeight = 50;
  static constexpr double kHeaderHeight = 30;
  static constexpr double kEmptyHeight = 0.01;
  static constexpr double kSearchBarTop = 64;
  static constexpr double kSearchBarActiveTop = 20;
  static constexpr double kSearchBarHeight = 40;

  CountryListViewController();
  ~CountryListViewController() override;
  static void registerInterfaceFile();

  int32_t listStyle() const { return listStyle_; }
  void setListStyle(int32_t v) { listStyle_ = v; }
  void setDelegate(std::weak_ptr<CountryListViewDelegate> d) { delegate_ = std::move(d); }

  // Read from the region list on first use.
  const std::vector<LocalModel>& countries();
  const std::vector<std::vector<CountryIndex>>& indexList() const { return indexList_; }
  const std::vector<std::string>& indexTitles() const { return indexTitles_; }
  const std::vector<LocalModel>& historyCache() const { return historyCache_; }
  const std::vector<LocalModel>& searchResults() const { return searchResults_; }
  bool isChinese() const { return isChinese_; }
  bool isChineseTranditional() const { return isChineseTranditional_; }
  // The name shown for a country in the user's language.
  std::string shownName(const LocalModel& country) const;

  // ---- Views ----
  std::shared_ptr<plat::ui::TableView> tableView() const { return tableView_.lock(); }
  std::shared_ptr<plat::ui::View> searchBar() const { return searchBar_; }
  std::shared_ptr<plat::ui::TextField> searchField() const { return searchField_; }
  std::shared_ptr<plat::ui::Button> cancelButton() const { return cancelButton_; }
  std::shared_ptr<plat::ui::TableView> searchResultsTableView() const { return resultsTable_; }
  // The dimmed area over the list while a search has no text.
  std::shared_ptr<plat::ui::View> searchDimView() const { return dimView_; }
  std::shared_ptr<plat::ui::Label> noResultLabel() const { return noResultLabel_; }
  bool isSearching() const { return searching_; }

  // Ends the search: the bar back in place, the list shown again.
  void endSearch();

  // ---- The screen ----
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;

  int numberOfSectionsInTableView(plat::ui::TableView& tableView) override;
  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                         const plat::ui::IndexPath& indexPath) override;
  std::optional<std::string> tableViewTitleForHeaderInSection(plat::ui::TableView& tableView, int section) override;
  std::vector<std::string> sectionIndexTitlesForTableView(plat::ui::TableView& tableView) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView& tableView,
                                                         const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView& tableView, int section) override;
  std::optional<double> tableViewHeightForFooterInSection(plat::ui::TableView& tableView, int section) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  void scrollViewWillBeginDragging(plat::ui::ScrollView& scrollView) override;

  bool textFieldShouldBeginEditing(plat::ui::TextField& field) override;
  bool textFieldShouldReturn(plat::ui::TextField& field) override;

 private:
  void buildIndex();
  void buildSearchBar();
  void searchTextDidChange();
  const LocalModel* modelAt(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) const;
  LocalModel historyChoice(const LocalModel& recorded);
  bool hasHistorySection() const { return !historyCache_.empty(); }
  void placeSearchBar(double top);

  int32_t listStyle_ = kCountryListStyle;
  std::weak_ptr<CountryListViewDelegate> delegate_;
  std::vector<LocalModel> countries_;
  bool countriesRead_ = false;
  std::vector<std::vector<CountryIndex>> indexList_;
  std::vector<std::string> indexTitles_;
  std::vector<LocalModel> historyCache_;
  std::vector<LocalModel> searchResults_;
  bool isChinese_ = false;
  bool isChineseTranditional_ = false;
  bool searching_ = false;
  std::weak_ptr<plat::ui::TableView> tableView_;
  std::shared_ptr<plat::ui::View> searchBar_;
  std::shared_ptr<plat::ui::TextField> searchField_;
  std::shared_ptr<plat::ui::Button> cancelButton_;
  std::shared_ptr<plat::ui::TableView> resultsTable_;
  std::shared_ptr<plat::ui::View> dimView_;
  std::shared_ptr<plat::ui::Label> noResultLabel_;
};
