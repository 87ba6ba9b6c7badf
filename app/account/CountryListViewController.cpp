/*
 * Builds the country list once, when the view loads, as collation sections with the recent choices
 * put in front, and serves two tables through one set of callbacks. The callbacks tell the tables
 * apart by comparing with resultsTable_: that one reads the flat searchResults_, the other reads
 * indexList_, whose sections run parallel to indexTitles_. The flag searching_ governs the search:
 * focus on the field sets it, text changes refill the results, and endSearch() clears it. A tap on
 * a row is resolved to a model, which goes to the delegate and into the history before the screen
 * pops.
 */
#include "app/account/CountryListViewController.h"

#include "app/account/LocalMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/ui/NibUtil.h"
#include "app/ui/SimpleCell.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LocalizedIndexedCollation.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace {
constexpr const char* kCountryTable = "quilm";
constexpr const char* kCountryHistoryKey = "local_model_history";
constexpr const char* kCountrySearchKey = "country_list_search";
constexpr const char* kCountryNoResultKey = "no_result";
constexpr const char* kCountryCancelKey = "cancel";
constexpr const char* kCountryDefaultLanguage = "en";
constexpr double kCountryCancelWidth = 60;

// The table starts where the search bar ends, at 64 + 40 = 104, so on a screen 568 high it gets
// 464. The outlet name passed here has to match the string bindOutlet() compares, or tableView()
// stays null.
std::vector<std::shared_ptr<plat::ui::View>> buildCountryScreen(plat::ui::InterfaceFileLoad& load) {
  const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
  auto root = std::make_shared<plat::ui::View>(screen);
  const double top = CountryListViewController::kSearchBarTop + CountryListViewController::kSearchBarHeight;
  auto table = std::make_shared<plat::ui::TableView>(plat::ui::Rect{{0, top}, {screen.width(), screen.height() - top}});
  root->addSubview(table);
  load.outlet("tableView", table);
  return {root};
}

// The searching state's tables, one configuration for both.
void setUpCountryTable(plat::ui::TableView& table) {
  // Registration goes with the styling because tableViewCellForRowAtIndexPath() dequeues by
  // SimpleCell::kReuseIdentifier from whichever table asks. The clear background is replaced
  // afterwards for the results table, which has to hide the list behind it.
  table.setBackgroundColor(plat::ui::Color::clearColor());
  table.setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
  table.setSectionIndexBackgroundColor(plat::ui::Color::clearColor());
  SimpleCell::registerInterfaceFile();
  table.registerNibForCellReuseIdentifier(SimpleCell::kInterfaceFile, SimpleCell::kReuseIdentifier);
}
}  // namespace

CountryListViewController::CountryListViewController() = default;

// Both keyboard observers are registered with this pointer as their key, so they must be gone
// before the address can belong to another object.
CountryListViewController::~CountryListViewController() { NotificationUtil::removeObserver(this); }

void CountryListViewController::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, buildCountryScreen);
}

const std::vector<LocalModel>& CountryListViewController::countries() {
  // A separate flag marks the list as read, so an empty list is not fetched again on each call.
  // Nothing changes countries_ after that, and the returned reference holds for as long as the
  // screen does.
  if (!countriesRead_) {
    countries_ = LocalMgr::sharedInstance().countryList();
    countriesRead_ = true;
  }
  return countries_;
}

// Decides both filing and search: buildIndex() stores this text as the entry's name and
// searchTextDidChange() matches against it. The two flags are set in viewDidLoad(); until then
// both are false and the code is returned.
std::string CountryListViewController::shownName(const LocalModel& country) const {
  if (isChinese_) return isChineseTranditional_ ? country.name_fanti : country.name;
  return country.code;
}

void CountryListViewController::loadView() {
  registerInterfaceFile();
  auto root = NibUtil::loadNibViewWithNibName(kInterfaceFile, this);
  // A bare view stands in when the interface file gives no root. Code that runs later therefore
  // has to accept a null tableView(), as viewDidLoad() does.
  if (!root) root = std::make_shared<plat::ui::View>(plat::ui::Screen::mainScreen().bounds());
  setView(root);
}

void CountryListViewController::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  // Only a weak reference is kept: the view tree owns the table, and tableView() turns null once
  // that tree is gone. A view of another type under this name also gives null.
  if (name == "tableView") tableView_ = std::dynamic_pointer_cast<plat::ui::TableView>(view);
}

void CountryListViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The order counts: shownName() reads these flags during buildIndex(), and the table must not
  // ask for rows before indexList_ and indexTitles_ are filled. The second flag is never true
  // without the first.
  isChinese_ = LangUtil::isChinese();
  isChineseTranditional_ = isChinese_ && LangUtil::isChineseTranditional();
  buildIndex();
  buildSearchBar();
  auto self = std::static_pointer_cast<CountryListViewController>(shared_from_this());
  if (auto table = tableView()) {
    setUpCountryTable(*table);
    table->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(self));
    table->reloadData();
  }
  // A strong pointer in these handlers would keep the screen alive while they stay registered, and
  // the destructor that removes them would then never run.
  std::weak_ptr<CountryListViewController> weakSelf = self;
  NotificationUtil::registerNotification(
      this,
      [weakSelf](const plat::Notification& note) {
        auto screen = weakSelf.lock();
        if (!screen || !screen->resultsTable_ || screen->resultsTable_->isHidden()) return;
        const Json::Value& end = note.userInfo[plat::ui::kKeyboardFrameEndUserInfoKey];
        screen->resultsTable_->setContentInset({0, 0, end["height"].asDouble(), 0});
      },
      plat::ui::kKeyboardWillShowNotification);
  NotificationUtil::registerNotification(
      this,
      [weakSelf](const plat::Notification&) {
        auto screen = weakSelf.lock();
        if (!screen || !screen->resultsTable_ || screen->resultsTable_->isHidden()) return;
        screen->resultsTable_->setContentInset({0, 0, 0, 0});
      },
      plat::ui::kKeyboardWillHideNotification);
}

void CountryListViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The bar belongs to the navigation controller, not to this screen, so an alpha that another
  // screen left on it is overwritten at each appearance.
  if (auto* nav = navigationController()) nav->navigationBar()->setAlpha(1);
}

// Spreads the countries over one bucket per collation title, sorts each bucket, then puts the
// history in front. Empty buckets stay in the list so that section n and title n keep belonging
// together.
void CountryListViewController::buildIndex() {
  const plat::ui::LocalizedIndexedCollation collation(LangUtil::userLanguage().value_or(kCountryDefaultLanguage));
  const auto& titles = collation.sectionTitles();
  std::vector<std::vector<CountryIndex>> sections(titles.size());
  const auto& list = countries();
  for (size_t i = 0; i < list.size(); ++i) {
    CountryIndex entry;
    entry.model = list[i];
    entry.lastName = shownName(list[i]);
    entry.originIndex = static_cast<int64_t>(i);
    // The section number is used as a direct index below, so it must lie within the collation's
    // titles. std::move() is just a cast: sectionNum is read before push_back() moves the entry's
    // contents.
    entry.sectionNum = collation.sectionForKey(entry.getLastName());
    sections[static_cast<size_t>(entry.sectionNum)].push_back(std::move(entry));
  }
  indexList_.clear();
  for (auto& section : sections) {
    indexList_.push_back(collation.sortedArrayFromArray<CountryIndex>(
        std::move(section), [](const CountryIndex& e) { return e.getFirstName(); }));
  }
  indexTitles_ = titles;
  historyCache_ = LocalMgr::sharedInstance().getHistoryLocalModel();
  // History entries carry the model alone and keep the order LocalMgr returned. The two inserts
  // belong together: with history the first collation section moves from 0 to 1 in both lists.
  // Without history no section is added, so section 0 is the history exactly when historyCache_ is
  // not empty.
  if (!historyCache_.empty()) {
    std::vector<CountryIndex> history;
    for (const auto& recorded : historyCache_) {
      CountryIndex entry;
      entry.model = recorded;
      history.push_back(std::move(entry));
    }
    indexList_.insert(indexList_.begin(), std::move(history));
    indexTitles_.insert(indexTitles_.begin(), LangUtil::langForKey(kCountryHistoryKey, kCountryTable));
  }
}

void CountryListViewController::buildSearchBar() {
  const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
  searchBar_ = std::make_shared<plat::ui::View>(plat::ui::Rect{{0, kSearchBarTop}, {screen.width(), kSearchBarHeight}});
  searchBar_->setBackgroundColor(plat::ui::Color::fromBytes(237, 237, 237));
  searchBar_->setTintColor(plat::ui::Color::fromBytes(246, 158, 33));
  // The field leaves 8 at each side and 6 above and below: on a width of 320 it is 304 wide and 28
  // high. placeSearchBar() repeats these numbers, so both places have to change together.
  searchField_ = std::make_shared<plat::ui::TextField>(
      plat::ui::Rect{{8, 6}, {screen.width() - 16, kSearchBarHeight - 12}});
  searchField_->setBorderStyle(plat::ui::TextBorderStyle::RoundedRect);
  searchField_->setBackgroundColor(plat::ui::Color::whiteColor());
  searchField_->setPlaceholder(LangUtil::langForKey(kCountrySearchKey, kCountryTable));
  searchField_->setReturnKeyType(plat::ui::ReturnKeyType::Search);
  auto self = std::static_pointer_cast<CountryListViewController>(shared_from_this());
  std::weak_ptr<CountryListViewController> weakSelf = self;
  searchField_->setDelegate(std::static_pointer_cast<plat::ui::TextFieldDelegate>(self));
  searchField_->addTarget(
      this, [weakSelf](plat::ui::Control&) { if (auto s = weakSelf.lock()) s->searchTextDidChange(); },
      plat::ui::kControlEventEditingChanged);
  searchBar_->addSubview(searchField_);
  // The button takes the rightmost 60 of the bar, which the full-width field also covers. It stays
  // hidden until textFieldShouldBeginEditing() gives it a title, shows it and has the field
  // shortened.
  cancelButton_ = std::make_shared<plat::ui::Button>(
      plat::ui::Rect{{screen.width() - kCountryCancelWidth, 0}, {kCountryCancelWidth, kSearchBarHeight}});
  cancelButton_->setTitleColor(plat::ui::Color::fromBytes(246, 158, 33), plat::ui::kControlStateNormal);
  cancelButton_->setHidden(true);
  cancelButton_->addTarget(
      this, [weakSelf](plat::ui::Control&) { if (auto s = weakSelf.lock()) s->endSearch(); },
      plat::ui::kControlEventTouchUpInside);
  searchBar_->addSubview(cancelButton_);

  // The dim view and the results are visible during a search only, so they are laid out for the
  // raised bar: 20 + 40 = 60 from the top.
  const double top = kSearchBarActiveTop + kSearchBarHeight;
  const plat::ui::Rect below{{0, top}, {screen.width(), screen.height() - top}};
  dimView_ = std::make_shared<plat::ui::View>(below);
  dimView_->setBackgroundColor(plat::ui::Color::white(0, 0.4));
  dimView_->setHidden(true);
  // A tap reports Recognized and a pan starts with Began; the pan's later states are ignored, so
  // one drag ends the search once. With the keyboard already down a touch does nothing.
  auto endOnTouch = [weakSelf](plat::ui::GestureRecognizer& g) {
    auto s = weakSelf.lock();
    if (!s || !plat::ui::Keyboard::shared().isVisible()) return;
    if (g.state() == plat::ui::GestureState::Recognized || g.state() == plat::ui::GestureState::Began) s->endSearch();
  };
  dimView_->addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>(endOnTouch));
  dimView_->addGestureRecognizer(std::make_shared<plat::ui::PanGestureRecognizer>(endOnTouch));

  resultsTable_ = std::make_shared<plat::ui::TableView>(below);
  setUpCountryTable(*resultsTable_);
  resultsTable_->setBackgroundColor(plat::ui::Color::whiteColor());
  resultsTable_->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(self));
  resultsTable_->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(self));
  resultsTable_->setHidden(true);
  // As a subview of the results table the label disappears together with it. It takes the place of
  // the first row, which is free whenever the label shows.
  noResultLabel_ = std::make_shared<plat::ui::Label>(plat::ui::Rect{{0, 0}, {screen.width(), kRowHeight}});
  noResultLabel_->setTextAlignment(plat::ui::TextAlignment::Center);
  noResultLabel_->setTextColor(plat::ui::Color::fromBytes(153, 153, 153));
  noResultLabel_->setHidden(true);
  resultsTable_->addSubview(noResultLabel_);

  // Later subviews lie on top: the results cover the dim view, and the bar covers both.
  view()->addSubview(dimView_);
  view()->addSubview(resultsTable_);
  view()->addSubview(searchBar_);
}

// Fits the field to searching_, so callers must set that flag first. At a width of 320 the field
// is 304 wide outside a search and 320 - 16 - 60 = 244 during one; it then ends at 252, 8 short of
// the button.
void CountryListViewController::placeSearchBar(double top) {
  plat::ui::Rect frame = searchBar_->frame();
  frame.origin.y = top;
  searchBar_->setFrame(frame);
  const double cancel = searching_ ? kCountryCancelWidth : 0;
  searchField_->setFrame({{8, 6}, {frame.width() - 16 - cancel, kSearchBarHeight - 12}});
}

bool CountryListViewController::textFieldShouldBeginEditing(plat::ui::TextField&) {
  // The field can gain focus again within one search, for example after Return has put the
  // keyboard away; the check keeps the layout from being switched twice.
  if (!searching_) {
    searching_ = true;
    // The search takes the bar's place, as the system's search display does.
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, true);
    if (navBackgroudView) navBackgroudView->setAlpha(0);
    cancelButton_->setTitle(LangUtil::langForKey(kCountryCancelKey, kCountryTable), plat::ui::kControlStateNormal);
    cancelButton_->setHidden(false);
    placeSearchBar(kSearchBarActiveTop);
    searchTextDidChange();
  }
  return true;
}

bool CountryListViewController::textFieldShouldReturn(plat::ui::TextField& field) {
  field.resignFirstResponder();
  return true;
}

void CountryListViewController::searchTextDidChange() {
  if (!searching_) return;
  const std::string text = searchField_->text();
  searchResults_.clear();
  const std::string query = plat::text::lowercaseAscii(text);
  // Scans the full list at each change and keeps its order. Outside Chinese both sides are
  // lower-cased: typing "Fr" finds a code "France" because "france" contains "fr".
  for (const auto& country : countries()) {
    std::string name = shownName(country);
    if (!isChinese_) name = plat::text::lowercaseAscii(name);
    if (plat::text::containsString(name, query)) searchResults_.push_back(country);
  }
  // During a search exactly one of the two is visible: the dim view while the field is empty, the
  // table otherwise. The label needs both a text and zero hits.
  const bool showResults = !text.empty();
  dimView_->setHidden(showResults);
  resultsTable_->setHidden(!showResults);
  noResultLabel_->setText(searchResults_.empty() ? LangUtil::langForKey(kCountryNoResultKey, kCountryTable) : "");
  noResultLabel_->setHidden(!showResults || !searchResults_.empty());
  resultsTable_->reloadData();
}

void CountryListViewController::endSearch() {
  // Cleared first because placeSearchBar() takes the field's width from it, and because
  // searchTextDidChange() then ignores any change event that emptying the field may cause.
  searching_ = false;
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, true);
  if (navBackgroudView) navBackgroudView->setAlpha(1);
  searchField_->setText("");
  searchField_->resignFirstResponder();
  cancelButton_->setHidden(true);
  placeSearchBar(kSearchBarTop);
  searchResults_.clear();
  dimView_->setHidden(true);
  resultsTable_->setHidden(true);
  noResultLabel_->setHidden(true);
}

// ---- The two tables ----

int CountryListViewController::numberOfSectionsInTableView(plat::ui::TableView& tableView) {
  if (&tableView == resultsTable_.get()) return 1;
  return static_cast<int>(indexList_.size());
}

int CountryListViewController::tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) {
  if (&tableView == resultsTable_.get()) return static_cast<int>(searchResults_.size());
  // The header callbacks call this method too, so a section out of range counts as empty for them
  // instead of reading past the list.
  if (section < 0 || section >= static_cast<int>(indexList_.size())) return 0;
  return static_cast<int>(indexList_[static_cast<size_t>(section)].size());
}

// Gives null for a path outside the current data. The pointer leads into searchResults_ or
// indexList_ and is no longer valid once that list is refilled, so copy the model before doing
// anything that can cause this.
const LocalModel* CountryListViewController::modelAt(plat::ui::TableView& tableView,
                                                     const plat::ui::IndexPath& p) const {
  if (&tableView == resultsTable_.get()) {
    if (p.row < 0 || p.row >= static_cast<int>(searchResults_.size())) return nullptr;
    return &searchResults_[static_cast<size_t>(p.row)];
  }
  if (p.section < 0 || p.section >= static_cast<int>(indexList_.size())) return nullptr;
  const auto& section = indexList_[static_cast<size_t>(p.section)];
  if (p.row < 0 || p.row >= static_cast<int>(section.size())) return nullptr;
  return &section[static_cast<size_t>(p.row)].model;
}

std::shared_ptr<plat::ui::TableViewCell> CountryListViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<SimpleCell>(tableView.dequeueReusableCellWithIdentifier(SimpleCell::kReuseIdentifier));
  if (!cell) cell = SimpleCell::create();
  if (!cell) return nullptr;
  const LocalModel* model = modelAt(tableView, indexPath);
  if (auto arrow = cell->arrowView()) arrow->setHidden(true);
  cell->setIsChinese(isChinese_);
  cell->setIsChineseTranditional(isChineseTranditional_);
  // Both texts are emptied before the model is looked at, so a recycled cell that gets no model or
  // no calling code does not show its previous country.
  if (auto text = cell->cellText()) {
    text->setText("");
    text->setHidden(listStyle_ != kAreaCodeListStyle);
  }
  if (auto label = cell->cellLabel()) label->setText("");
  if (!model) return cell;
  if (listStyle_ == kAreaCodeListStyle) {
    // A country without a calling code leaves the cell blank here;
    // tableViewHeightForRowAtIndexPath() gives the same row a height of 0. The two conditions have
    // to stay alike.
    if (!model->areanumber.empty()) cell->setAreaCodeModel(*model);
  } else {
    cell->setLocalModel(*model);
  }
  return cell;
}

std::optional<std::string> CountryListViewController::tableViewTitleForHeaderInSection(plat::ui::TableView& tableView,
                                                                                      int section) {
  if (&tableView == resultsTable_.get()) return std::nullopt;
  if (tableViewNumberOfRowsInSection(tableView, section) == 0) return std::nullopt;
  if (section < 0 || section >= static_cast<int>(indexTitles_.size())) return std::nullopt;
  return indexTitles_[static_cast<size_t>(section)];
}

std::vector<std::string> CountryListViewController::sectionIndexTitlesForTableView(plat::ui::TableView& tableView) {
  if (&tableView == resultsTable_.get()) return {};
  // Titles of empty sections are returned as well, so a position in the side index equals a
  // section number.
  return indexTitles_;
}

std::optional<double> CountryListViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                                 const plat::ui::IndexPath& indexPath) {
  if (listStyle_ == kAreaCodeListStyle) {
    const LocalModel* model = modelAt(tableView, indexPath);
    if (!model || model->areanumber.empty()) return 0.0;
  }
  return kRowHeight;
}

std::optional<double> CountryListViewController::tableViewHeightForHeaderInSection(plat::ui::TableView& tableView,
                                                                                  int section) {
  if (&tableView == resultsTable_.get()) return kEmptyHeight;
  // An empty section cannot be left out without shifting the numbers of those after it, so its
  // header is shrunk to 0.01 instead.
  return tableViewNumberOfRowsInSection(tableView, section) > 0 ? kHeaderHeight : kEmptyHeight;
}

std::optional<double> CountryListViewController::tableViewHeightForFooterInSection(plat::ui::TableView&, int) {
  return kEmptyHeight;
}

LocalModel CountryListViewController::historyChoice(const LocalModel& recorded) {
  // A recorded country is found by its code; by its calling code (the last
  // country that has it) only when no country has that code any more.
  const auto& list = countries();
  // The result is the country as it stands in the current list, not the stored record. An empty
  // recorded code must not take part, as it would match a listed country whose code is empty too.
  for (const auto& country : list) {
    if (!recorded.code.empty() && country.code == recorded.code) return country;
  }
  // There is no early exit in this pass: with the same calling code at positions 3 and 7, position
  // 7 is returned. Without a match the caller gets a default LocalModel.
  const LocalModel* byArea = nullptr;
  for (const auto& country : list) {
    if (country.areanumber == recorded.areanumber) byArea = &country;
  }
  return byArea ? *byArea : LocalModel();
}

void CountryListViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                                 const plat::ui::IndexPath& indexPath) {
  // The delegate may drop the last outside reference to this screen during its callback; this one
  // keeps the members valid until the pop below.
  auto keep = shared_from_this();
  if (auto delegate = delegate_.lock()) {
    LocalModel chosen;
    const LocalModel* model = modelAt(tableView, indexPath);
    // The history exists only in the main table's section 0, and only if one was inserted;
    // otherwise section 0 holds ordinary countries, which need no second look-up.
    const bool fromHistory = &tableView != resultsTable_.get() && hasHistorySection() && indexPath.section == 0;
    if (model) chosen = fromHistory ? historyChoice(*model) : *model;
    delegate->countryListDidSelected(chosen);
    LocalMgr::sharedInstance().saveLocalModel(chosen);
  }
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void CountryListViewController::scrollViewWillBeginDragging(plat::ui::ScrollView&) {
  // Dragging either table puts the keyboard away but leaves the search running, so the results can
  // be scrolled in full height.
  if (searchField_) searchField_->resignFirstResponder();
}
