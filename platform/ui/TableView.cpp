/*
 * Lays out sections and rows from the answers of a data source and a delegate, and keeps cells
 * only for the rows in the shown area. computeLayout fills sections_ with positions and heights,
 * the geometry methods read them, and tile recycles the cells that left and asks for those coming
 * in. Scrolling only tiles, while data changes go through reloadData or a partial update that ends
 * in tile. The cells in visible_, the selection in selected_ and the open actions or menu are
 * keyed by index path, so a change that moves rows has to map or clear them.
 */
#include "platform/ui/TableView.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableIndexView.h"
#include "platform/ui/Touch.h"

namespace plat::ui {

const char* const kMenuActionCopy = "copy:";

namespace {
constexpr double kPlainTitledHeight = 22;
constexpr double kGroupedHeight = 18;
constexpr double kGroupedTitledHeight = 38;
constexpr double kRowTapSlop = 10;
const Color kGroupedBackground = Color::fromBytes(239, 239, 244);
const Color kDeleteRed = Color::fromBytes(255, 59, 48);
const Color kNormalGray = Color::fromBytes(199, 199, 204);

// A section header or footer showing a title.
std::shared_ptr<View> titleView(const std::string& title, bool grouped, double width, double height) {
  // The label keeps 15 points free on each side, so a width of 320 leaves it 290. Its flexible
  // width lets it follow when the view is given another frame; a view narrower than 30 gets a
  // label of width 0 instead of a negative one.
  auto view = std::make_shared<View>(Rect{{0, 0}, {width, height}});
  view->setBackgroundColor(grouped ? Color::clearColor() : Color::white(0.97));
  auto label = std::make_shared<Label>(Rect{{15, 0}, {std::max(0.0, width - 30), height}});
  label->setText(title);
  label->setFont(Font::systemFontOfSize(grouped ? 13 : 15));
  label->setTextColor(grouped ? Color::white(0.43) : Color::blackColor());
  label->setAutoresizingMask(kAutoresizingFlexibleWidth);
  view->addSubview(label);
  return view;
}
}  // namespace

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {
  // These are only the fallback heights: computeLayout uses them where the delegate gives none,
  // and a grouped header with a title takes kGroupedTitledHeight instead.
  headerHeight_ = style == TableViewStyle::Grouped ? kGroupedHeight : kPlainTitledHeight;
  footerHeight_ = style == TableViewStyle::Grouped ? kGroupedHeight : kPlainTitledHeight;
  setAlwaysBounceVertical(true);
  setBackgroundColor(style == TableViewStyle::Grouped ? kGroupedBackground : Color::whiteColor());
}

TableView::~TableView() = default;

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> d) {
  // The comparison has to come before the new delegate is stored. Setting the same object again
  // therefore costs no new layout.
  if (d.lock() != delegate_.lock()) layoutAnswersChanged();
  delegate_ = d;
  // The scroll view part holds its own reference to the same object, so both have to be set
  // together for scroll events to reach the delegate that answers for the rows.
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> d) {
  if (d.lock() != dataSource_.lock()) layoutAnswersChanged();
  dataSource_ = std::move(d);
}

void TableView::layoutAnswersChanged() {
  // The heights, headers and rows were asked of the old one: the next
  // layout asks the new one.
  if (!loaded_) return;
  // The old layout stays in use until the next layout pass, so changing both the delegate and the
  // data source leads to one reload, not two.
  stale_ = true;
  setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
  if (tableHeader_) tableHeader_->removeFromSuperview();
  tableHeader_ = std::move(view);
  if (tableHeader_) addSubview(tableHeader_);
  // The header's height is the starting y of every section, so a new header moves all rows. Before
  // the first load there is nothing to move, and the first layout takes the header in by itself.
  if (loaded_) reloadData();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
  if (tableFooter_) tableFooter_->removeFromSuperview();
  tableFooter_ = std::move(view);
  if (tableFooter_) addSubview(tableFooter_);
  if (loaded_) reloadData();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  // Index 0 puts it behind the rows, headers and footers, which are added later or brought to the
  // front.
  if (backgroundView_) insertSubviewAtIndex(backgroundView_, 0);
  setNeedsLayout();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle s) {
  separatorStyle_ = s;
  for (auto& [path, cell] : visible_) prepareCell(*cell, path);
}

void TableView::setSeparatorColor(const Color& c) {
  separatorColor_ = c;
  for (auto& [path, cell] : visible_) prepareCell(*cell, path);
}

void TableView::setSeparatorInset(const EdgeInsets& i) {
  separatorInset_ = i;
  for (auto& [path, cell] : visible_) prepareCell(*cell, path);
}

// ---- Cells ----

void TableView::registerClassForCellReuseIdentifier(CellFactory factory, const std::string& identifier) {
  pool_.registerFactory(std::move(factory), identifier);
}

void TableView::registerNibForCellReuseIdentifier(const std::string& fileName, const std::string& identifier) {
  pool_.registerInterfaceFile(fileName, identifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  return pool_.dequeue(identifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                           const IndexPath& indexPath) {
  (void)indexPath;
  // An identifier that is neither registered nor has a cell waiting gives null here, without
  // asking the pool. Otherwise the result is the same as without a path, which plays no part in
  // the choice.
  if (!pool_.isRegistered(identifier) && pool_.count(identifier) == 0) return nullptr;
  return pool_.dequeue(identifier);
}

size_t TableView::reusableCellCount(const std::string& identifier) const { return pool_.count(identifier); }

// Clears what the cell showed for its old row before it goes to the pool. tile sets the selection
// again for the next row, but not the highlight or the action buttons, which would otherwise turn
// up on a row they don't belong to.
void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
  cell->removeFromSuperview();
  cell->hideActionButtons();
  cell->setSelected(false, false);
  cell->setHighlighted(false, false);
  pool_.enqueue(cell);
}

void TableView::dropCells(const std::function<bool(const IndexPath&)>& match) {
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (match(it->first)) {
      // The copy keeps the cell alive once its entry is erased. Erasing before recycling also
      // means the cell can no longer be found by path while it is being reset, and the iterator
      // that erase returns carries the loop on.
      auto cell = it->second;
      it = visible_.erase(it);
      recycle(cell);
    } else {
      ++it;
    }
  }
}

void TableView::dropAllCells() {
  dropCells([](const IndexPath&) { return true; });
  for (auto& [s, v] : headers_) v->removeFromSuperview();
  for (auto& [s, v] : footers_) v->removeFromSuperview();
  headers_.clear();
  footers_.clear();
}

// ---- Data and layout ----

int TableView::numberOfRowsInSection(int section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  // Counts come from the last computed layout, not from the data source. After the data changes
  // they stay at the old numbers until the layout is computed again, and insertRowsInPlace relies
  // on that to compare old with new.
  return static_cast<int>(sections_[static_cast<size_t>(section)].rowHeights.size());
}

bool TableView::validPath(const IndexPath& p) const {
  return p.section >= 0 && p.section < numberOfSections() && p.row >= 0 && p.row < numberOfRowsInSection(p.section);
}

// Asks for every section's titles, heights and row count and stacks them from the top. A plain
// table with a titled header of 22 and three rows of 44 gets row tops 22, 66 and 110 and a footer
// top of 154. Negative counts and heights are taken as 0, so tops never decrease, which the binary
// search in firstRowReaching needs.
void TableView::computeLayout() {
  sections_.clear();
  auto* source = dataSource();
  auto* d = delegate();
  const bool grouped = style_ == TableViewStyle::Grouped;
  double y = tableHeader_ ? tableHeader_->frame().height() : 0;
  const int count = source ? std::max(0, source->numberOfSectionsInTableView(*this)) : 0;
  for (int s = 0; s < count; ++s) {
    Section section;
    section.top = y;
    section.headerTitle = source->tableViewTitleForHeaderInSection(*this, s);
    section.footerTitle = source->tableViewTitleForFooterInSection(*this, s);
    std::optional<double> h = d ? d->tableViewHeightForHeaderInSection(*this, s) : std::nullopt;
    // Without an answer from the delegate a grouped header is 38 high with a title and otherwise
    // headerHeight_; a plain one is headerHeight_ with a title and 0 without. An answer of 0
    // counts as an answer and hides the header even if it has a title.
    if (!h) h = (grouped || section.headerTitle) ? (grouped && section.headerTitle ? kGroupedTitledHeight : headerHeight_) : 0;
    section.headerHeight = std::max(0.0, *h);
    y += section.headerHeight;
    const int rows = std::max(0, source->tableViewNumberOfRowsInSection(*this, s));
    for (int r = 0; r < rows; ++r) {
      std::optional<double> rh = d ? d->tableViewHeightForRowAtIndexPath(*this, IndexPath::forRow(r, s)) : std::nullopt;
      const double height = std::max(0.0, rh.value_or(rowHeight_));
      section.rowTops.push_back(y);
      section.rowHeights.push_back(height);
      y += height;
    }
    section.footerTop = y;
    std::optional<double> f = d ? d->tableViewHeightForFooterInSection(*this, s) : std::nullopt;
    if (!f) f = (grouped || section.footerTitle) ? footerHeight_ : 0;
    section.footerHeight = std::max(0.0, *f);
    y += section.footerHeight;
    sections_.push_back(std::move(section));
  }
  if (tableFooter_) y += tableFooter_->frame().height();
  setContentSize({bounds().width(), y});
  loaded_ = true;
  stale_ = false;
}

void TableView::reloadData() {
  // Within an update group a reload is only noted, and endUpdates does it once when the last group
  // closes. Callers can't count on new geometry when this returns.
  if (updates_ > 0) {
    pendingReload_ = true;
    return;
  }
  // The cells go first, while their paths still mean the old rows. The new layout has to exist
  // before the selection is filtered, because validPath reads it, and before the offset is limited
  // to the new content size.
  dropAllCells();
  revealed_.reset();
  menu_.reset();
  computeLayout();
  // Selection survives only where the row still exists.
  shiftSelection([this](const IndexPath& p) -> std::optional<IndexPath> {
    if (validPath(p)) return p;
    return std::nullopt;
  });
  // The offset stays within the new content.
  clampOffset();
  layoutHeaderFooterViews();
  reloadSectionIndex();
  tile();
}

void TableView::endUpdates() {
  if (updates_ > 0) --updates_;
  // Groups may nest: with two open, the first call only lowers the count to 1 and the second does
  // the waiting reload. A call without an open group leaves the count at 0.
  if (updates_ == 0 && pendingReload_) {
    pendingReload_ = false;
    reloadData();
  }
}

void TableView::shiftSelection(const std::function<std::optional<IndexPath>(const IndexPath&)>& map) {
  // The mapped paths go into a new set. With rows 1 and 2 selected and both moving down by one,
  // changing the set in place would merge the moved row 1 with the old row 2. A path that maps to
  // nothing loses its selection.
  std::set<IndexPath> next;
  for (const auto& p : selected_) {
    if (auto q = map(p)) next.insert(*q);
  }
  selected_ = std::move(next);
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
  lastUpdateAnimation_ = animation;
  // A partial reload builds on the positions and cells of the current layout. If there is none, or
  // it came from a former delegate or data source, everything is loaded instead.
  if (!loaded_ || stale_) return reloadData();
  std::set<IndexPath> set(paths.begin(), paths.end());
  // The cells are recycled before tile runs, so the data source is asked for these rows again and
  // may get the same cell objects back from the pool.
  dropCells([&](const IndexPath& p) { return set.count(p) != 0; });
  computeLayout();
  // Rows below a reloaded row may have moved: place them again.
  std::vector<std::pair<IndexPath, std::shared_ptr<TableViewCell>>> keep(visible_.begin(), visible_.end());
  for (auto& [p, cell] : keep) {
    if (validPath(p)) cell->setFrame(rectForRowAtIndexPath(p));
  }
  layoutHeaderFooterViews();
  tile();
}

void TableView::reloadSections(const std::set<int>& sections, TableViewRowAnimation animation) {
  lastUpdateAnimation_ = animation;
  if (!loaded_ || stale_) return reloadData();
  dropCells([&](const IndexPath& p) { return sections.count(p.section) != 0; });
  // The views of these sections are removed so that tile makes them anew with the current titles.
  // Headers and footers of other sections stay, and tile only gives them their new frames.
  for (int s : sections) {
    if (auto it = headers_.find(s); it != headers_.end()) {
      it->second->removeFromSuperview();
      headers_.erase(it);
    }
    if (auto it = footers_.find(s); it != footers_.end()) {
      it->second->removeFromSuperview();
      footers_.erase(it);
    }
  }
  computeLayout();
  // rectForRowAtIndexPath gives an empty rectangle for a row that no longer exists, and tile then
  // recycles that cell.
  for (auto& [p, cell] : visible_) cell->setFrame(rectForRowAtIndexPath(p));
  layoutHeaderFooterViews();
  tile();
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
  lastUpdateAnimation_ = animation;
  // Selected rows at or after an inserted row in its section move down.
  std::vector<IndexPath> sorted(paths);
  std::sort(sorted.begin(), sorted.end());
  // Paths name the rows' places after the insertion, so they must be applied in ascending order
  // against the row as moved so far. Inserting rows 2 and 3 takes a selected row 2 to 3 and then
  // to 4; against the original row, the second insertion would be missed.
  const auto moved = [&sorted](const IndexPath& p) {
    IndexPath q = p;
    for (const auto& ins : sorted) {
      if (ins.section == q.section && ins.row <= q.row) ++q.row;
    }
    return q;
  };
  shiftSelection([&](const IndexPath& p) -> std::optional<IndexPath> { return moved(p); });
  if (insertRowsInPlace(sorted, moved)) return;
  // Taken before the reload, which replaces selected_ with the paths that are valid in the new
  // layout.
  auto selected = selected_;
  reloadData();
  selected_ = selected;
  for (auto& [p, cell] : visible_) cell->setSelected(selected_.count(p) != 0, false);
}

// Applies an insertion to the existing layout, so cells on screen stay and only new rows need
// heights. Every check comes before the first change: a false result leaves sections_ and visible_
// as they were, and the caller does a full reload. An open update group also gives false, since
// its reload comes at the end.
bool TableView::insertRowsInPlace(const std::vector<IndexPath>& sorted,
                                  const std::function<IndexPath(const IndexPath&)>& moved) {
  auto* source = dataSource();
  if (!loaded_ || stale_ || updates_ > 0 || !source || sorted.empty()) return false;
  // Only an insertion that explains the data source's new counts exactly
  // is applied in place; anything else is laid out again from scratch.
  if (std::max(0, source->numberOfSectionsInTableView(*this)) != numberOfSections()) return false;
  std::vector<int> added(static_cast<size_t>(numberOfSections()), 0);
  for (size_t i = 0; i < sorted.size(); ++i) {
    const IndexPath& p = sorted[i];
    if (p.section < 0 || p.section >= numberOfSections() || p.row < 0) return false;
    // The paths are sorted, so equal ones are neighbours; two rows can't be inserted at the same
    // final place.
    if (i > 0 && sorted[i - 1] == p) return false;
    int& k = added[static_cast<size_t>(p.section)];
    // Inserted in ascending order, each row lands within the rows so far.
    if (p.row > numberOfRowsInSection(p.section) + k) return false;
    ++k;
  }
  for (int s = 0; s < numberOfSections(); ++s) {
    if (std::max(0, source->tableViewNumberOfRowsInSection(*this, s)) !=
        numberOfRowsInSection(s) + added[static_cast<size_t>(s)]) {
      return false;
    }
  }
  // Only the new rows' heights are asked for; the others keep theirs.
  auto* d = delegate();
  // All heights are collected before sections_ changes, so a delegate that asks the table for
  // geometry meanwhile gets the complete old layout and not one half way through.
  std::vector<double> heights;
  heights.reserve(sorted.size());
  for (const auto& p : sorted) {
    const std::optional<double> h = d ? d->tableViewHeightForRowAtIndexPath(*this, p) : std::nullopt;
    heights.push_back(std::max(0.0, h.value_or(rowHeight_)));
  }
  // Holds the table until the end, as the calls below reach the delegate and the data source,
  // which could let go of it.
  auto keep = shared();
  // The open actions and the menu are remembered by path. They are closed here, before the rows
  // move, as afterwards the same path could name another row.
  hideEditActions();
  menu_.reset();
  for (size_t i = 0; i < sorted.size(); ++i) {
    Section& section = sections_[static_cast<size_t>(sorted[i].section)];
    const auto at = static_cast<std::ptrdiff_t>(sorted[i].row);
    section.rowHeights.insert(section.rowHeights.begin() + at, heights[i]);
    // The 0.0 only keeps rowTops as long as rowHeights. The tops are out of order until
    // restackFrom fills them in, so nothing may look up rows by position in between.
    section.rowTops.insert(section.rowTops.begin() + at, 0.0);
  }
  // The first sorted path is the topmost change, so rows and sections above it keep their
  // positions.
  const double height = restackFrom(sorted.front().section, sorted.front().row);
  // The cells on screen stay with their rows, which may have moved down.
  std::map<IndexPath, std::shared_ptr<TableViewCell>> shown;
  for (auto& [p, cell] : visible_) {
    const IndexPath q = moved(p);
    const Rect r = rectForRowAtIndexPath(q);
    if (!(cell->frame() == r)) cell->setFrame(r);
    shown.emplace(q, cell);
  }
  visible_ = std::move(shown);
  setContentSize({bounds().width(), height});
  // Limiting the offset may scroll the table and so tile it. By then visible_ has to hold the new
  // paths, or tile would judge cells by the wrong rows.
  clampOffset();
  layoutHeaderFooterViews();
  reloadSectionIndex();
  tile();
  return true;
}

// Recomputes positions from one row on and returns the whole content height. It starts at the
// bottom of the row before, or below the section's header for row 0. Only the starting section
// keeps its top; later ones get a new one. Heights are taken as stored and nobody is asked.
double TableView::restackFrom(int s, int row) {
  double y = 0;
  {
    const Section& section = sections_[static_cast<size_t>(s)];
    y = row > 0 ? section.rowTops[static_cast<size_t>(row - 1)] + section.rowHeights[static_cast<size_t>(row - 1)]
                : section.top + section.headerHeight;
  }
  for (auto i = static_cast<size_t>(s); i < sections_.size(); ++i) {
    Section& section = sections_[i];
    size_t r = 0;
    if (i == static_cast<size_t>(s)) {
      r = static_cast<size_t>(row);
    } else {
      section.top = y;
      y += section.headerHeight;
    }
    for (; r < section.rowHeights.size(); ++r) {
      section.rowTops[r] = y;
      y += section.rowHeights[r];
    }
    section.footerTop = y;
    y += section.footerHeight;
  }
  if (tableFooter_) y += tableFooter_->frame().height();
  return y;
}

// Brings the offset back into the allowed range after the content changed: if the largest offset
// is now 200, an offset of 500 becomes 200. During a drag it is left alone, so the content doesn't
// jump under the finger.
void TableView::clampOffset() {
  const Point lo = minimumContentOffset(), hi = maximumContentOffset();
  const Point o = contentOffset();
  const Point c{std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y)};
  if (!isDragging() && !(c == o)) setContentOffset(c);
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
  lastUpdateAnimation_ = animation;
  std::set<IndexPath> gone(paths.begin(), paths.end());
  shiftSelection([&](const IndexPath& p) -> std::optional<IndexPath> {
    if (gone.count(p)) return std::nullopt;
    IndexPath q = p;
    for (const auto& del : gone) {
      // Here paths name the rows' places before the deletion, so each is compared with the
      // original row: deleting 2 and 4 takes row 5 to 3. The set counts a path given twice only
      // once.
      if (del.section == p.section && del.row < p.row) --q.row;
    }
    return q;
  });
  reloadData();
}

void TableView::insertSections(const std::set<int>& sections, TableViewRowAnimation animation) {
  lastUpdateAnimation_ = animation;
  shiftSelection([&](const IndexPath& p) -> std::optional<IndexPath> {
    IndexPath q = p;
    for (int s : sections) {
      // Inserted sections are numbered as they stand afterwards, so the comparison uses the
      // section as moved so far: inserting 1 and 2 takes section 1 to 2 and then to 3.
      if (s <= q.section) ++q.section;
    }
    return q;
  });
  reloadData();
}

void TableView::deleteSections(const std::set<int>& sections, TableViewRowAnimation animation) {
  lastUpdateAnimation_ = animation;
  shiftSelection([&](const IndexPath& p) -> std::optional<IndexPath> {
    if (sections.count(p.section)) return std::nullopt;
    IndexPath q = p;
    for (int s : sections) {
      // Deleted sections are numbered as they stood before, so the comparison is with the original
      // section: deleting 0 and 2 takes section 3 to 1.
      if (s < p.section) --q.section;
    }
    return q;
  });
  reloadData();
}

void TableView::layoutHeaderFooterViews() {
  const double w = bounds().width();
  if (tableHeader_) tableHeader_->setFrame({{0, 0}, {w, tableHeader_->frame().height()}});
  if (tableFooter_) {
    // The footer is placed from the end of the content, so the content size must be set before.
    // Both views keep their own height and only take the table's width.
    tableFooter_->setFrame({{0, contentSize().height - tableFooter_->frame().height()}, {w, tableFooter_->frame().height()}});
  }
}

std::shared_ptr<View> TableView::makeHeaderFooter(int s, bool header) {
  const Section& section = sections_[static_cast<size_t>(s)];
  const double height = header ? section.headerHeight : section.footerHeight;
  // A height of 0 wins over everything: the delegate is not even asked for a view. Otherwise its
  // view comes before the title, and with neither the space stays empty.
  if (height <= 0) return nullptr;
  auto* d = delegate();
  std::shared_ptr<View> view = d ? (header ? d->tableViewViewForHeaderInSection(*this, s)
                                           : d->tableViewViewForFooterInSection(*this, s))
                                 : nullptr;
  if (!view) {
    const auto& title = header ? section.headerTitle : section.footerTitle;
    if (!title) return nullptr;
    view = titleView(*title, style_ == TableViewStyle::Grouped, bounds().width(), height);
  }
  return view;
}

void TableView::prepareCell(TableViewCell& cell, const IndexPath& path) {
  (void)path;
  cell.setSeparator(separatorStyle_, separatorColor_, separatorInset_.left);
}

void TableView::tile() {
  // Adding views, changing frames or calling the data source and delegate can lead back here. The
  // flag makes such a nested call return, so visible_, headers_ and footers_ aren't changed under
  // the loops below.
  if (!loaded_ || tiling_) return;
  tiling_ = true;
  auto keep = shared();
  // The shown area is in content coordinates, as are all section and row rectangles: an offset of
  // 100 and a height of 400 show 100 to 500.
  const Rect shown{contentOffset(), bounds().size};
  auto* source = dataSource();
  auto* d = delegate();
  // Cells that left the shown area go to their pools first, so the data
  // source can take them for the rows coming in.
  dropCells([&](const IndexPath& p) { return !validPath(p) || !rectForRowAtIndexPath(p).intersects(shown); });
  for (int s = 0; s < numberOfSections(); ++s) {
    const Rect sectionRect = rectForSection(s);
    // One pass for the header and one for the footer. A view is made when it comes into the shown
    // area, forgotten when it leaves, and otherwise moved to its current place, which is how it
    // follows a partial update.
    for (int header = 1; header >= 0; --header) {
      auto& views = header ? headers_ : footers_;
      const Rect r = header ? rectForHeaderInSection(s) : rectForFooterInSection(s);
      auto it = views.find(s);
      const bool in = r.height() > 0 && r.intersects(shown);
      if (!in && it != views.end()) {
        it->second->removeFromSuperview();
        views.erase(it);
      } else if (in && it == views.end()) {
        if (auto view = makeHeaderFooter(s, header != 0)) {
          view->setFrame(r);
          addSubview(view);
          views[s] = view;
        }
      } else if (in) {
        it->second->setFrame(r);
      }
    }
    if (!sectionRect.intersects(shown) || !source) continue;
    // Rows lie top to bottom: only those from the shown area's top to its
    // bottom are looked at.
    for (int row = firstRowReaching(s, shown.minY()); row < numberOfRowsInSection(s); ++row) {
      const IndexPath p = IndexPath::forRow(row, s);
      const Rect r = rectForRowAtIndexPath(p);
      if (r.minY() >= shown.maxY()) break;
      // Rows of height 0 never get a cell, and rows that already have one keep it, so scrolling by
      // a few points usually asks the data source for nothing.
      if (!r.intersects(shown) || r.height() <= 0 || visible_.count(p)) continue;
      auto cell = source->tableViewCellForRowAtIndexPath(*this, p);
      // Without a cell the row stays blank. It isn't entered in visible_, so the next tile asks
      // for it again.
      if (!cell) continue;
      // A cell the data source hands out for two rows shows the later one.
      for (auto it = visible_.begin(); it != visible_.end(); ++it) {
        if (it->second == cell) {
          // Erasing ends the use of the iterator, so the loop has to stop here. One match is
          // enough, because this check keeps a cell from being entered twice.
          visible_.erase(it);
          break;
        }
      }
      cell->setFrame(r);
      prepareCell(*cell, p);
      // The style counts only while editing (setEditing sets it for the
      // rows shown then).
      if (editing_) cell->setEditingStyle(editingStyleAt(p));
      cell->setEditing(editing_, false);
      cell->setSelected(selected_.count(p) != 0, false);
      // Gestures are added once per cell object, however often it is reused. A new cell may get
      // the address of a destroyed one, so the address alone proves nothing: the weak reference
      // must still lead to this very cell.
      if (auto g = gestured_.find(cell.get()); g == gestured_.end() || g->second.lock() != cell) {
        gestured_[cell.get()] = cell;
        std::weak_ptr<Responder> weakTable = weak_from_this();
        std::weak_ptr<TableViewCell> weakCell = cell;
        // The handlers hold table and cell weakly, since the cell owns the gesture and a strong
        // reference would keep both alive in a circle. The row is looked up when the gesture
        // fires, because a reused cell may show another row by then.
        auto swipe = std::make_shared<SwipeGestureRecognizer>([weakTable, weakCell](GestureRecognizer& g) {
          auto t = weakTable.lock();
          auto c = weakCell.lock();
          if (!t || !c || g.state() != GestureState::Recognized) return;
          auto* table = static_cast<TableView*>(t.get());
          if (auto path = table->indexPathForCell(*c)) table->showEditActionsForRowAtIndexPath(*path);
        });
        swipe->setDirection(kSwipeDirectionLeft);
        cell->addGestureRecognizer(swipe);
        auto press = std::make_shared<LongPressGestureRecognizer>([weakTable, weakCell](GestureRecognizer& g) {
          auto t = weakTable.lock();
          auto c = weakCell.lock();
          if (!t || !c || g.state() != GestureState::Began) return;
          auto* table = static_cast<TableView*>(t.get());
          if (auto path = table->indexPathForCell(*c)) table->showMenuForRowAtIndexPath(*path);
        });
        cell->addGestureRecognizer(press);
      }
      // At this point the cell has its frame, editing state and selection but is not in visible_
      // yet, so the delegate can still change its look but won't find it through
      // cellForRowAtIndexPath.
      if (d) d->tableViewWillDisplayCell(*this, *cell, p);
      visible_[p] = cell;
      // A cell the data source handed out again may still be a subview, and is not added a second
      // time.
      if (cell->superview() != this) addSubview(cell);
    }
  }
  // Section headers and footers sit above the rows, the side index above all.
  for (auto& [s, v] : headers_) bringSubviewToFront(v.get());
  for (auto& [s, v] : footers_) bringSubviewToFront(v.get());
  layoutSectionIndex();
  tiling_ = false;
}

// ---- The side index ----

std::vector<std::string> TableView::sectionIndexTitles() const {
  return index_ ? index_->titles() : std::vector<std::string>{};
}

std::shared_ptr<TableIndexView> TableView::sectionIndexView() const { return index_; }

void TableView::setSectionIndexBackgroundColor(std::optional<Color> c) {
  indexBackground_ = c;
  if (index_) index_->setBackgroundColor(c.value_or(Color::clearColor()));
}

void TableView::setSectionIndexColor(std::optional<Color> c) {
  indexColor_ = c;
  if (index_ && c) index_->setTitleColor(*c);
}

void TableView::reloadSectionIndex() {
  auto* source = dataSource();
  std::vector<std::string> titles = source ? source->sectionIndexTitlesForTableView(*this) : std::vector<std::string>{};
  // An empty list takes the index away. Otherwise the same view lives on through reloads with new
  // titles, and the stored colours are applied when it is created, so they may be set before there
  // is an index.
  if (titles.empty()) {
    if (index_) index_->removeFromSuperview();
    index_.reset();
    return;
  }
  if (!index_) {
    index_ = std::make_shared<TableIndexView>();
    std::weak_ptr<Responder> weakTable = weak_from_this();
    index_->setTouchHandler([weakTable](int i) {
      if (auto t = weakTable.lock()) static_cast<TableView*>(t.get())->touchSectionIndexAtIndex(i);
    });
    if (indexBackground_) index_->setBackgroundColor(*indexBackground_);
    if (indexColor_) index_->setTitleColor(*indexColor_);
    addSubview(index_);
  }
  index_->setTitles(titles);
  layoutSectionIndex();
}

void TableView::layoutSectionIndex() {
  if (!index_) return;
  const Rect shown{contentOffset(), bounds().size};
  // The index is a subview of the scrolled content, so it has to be moved with every offset to
  // seem fixed. At a width of 320 and an offset of 100 it lies at x 305 and y 100.
  index_->setFrame({{shown.maxX() - TableIndexView::kWidth, shown.minY()}, {TableIndexView::kWidth, shown.height()}});
  index_->layoutIfNeeded();
  bringSubviewToFront(index_.get());
}

void TableView::touchSectionIndexAtIndex(int index) {
  if (!index_ || index < 0 || index >= static_cast<int>(index_->titles().size())) return;
  auto* source = dataSource();
  if (!source) return;
  // The data source decides which section a title stands for, so there can be fewer titles than
  // sections. An answer outside the sections scrolls nowhere.
  const int section = source->tableViewSectionForSectionIndexTitle(*this, index_->titles()[static_cast<size_t>(index)], index);
  if (section < 0 || section >= numberOfSections()) return;
  // A section near the end can't reach the top of the view; the limit stops the table at its last
  // full page instead.
  const double y = std::clamp(rectForSection(section).minY(), minimumContentOffset().y, maximumContentOffset().y);
  setContentOffset({contentOffset().x, y});
}

void TableView::contentOffsetDidChange() {
  if (backgroundView_) backgroundView_->setFrame(bounds());
  tile();
}

void TableView::boundsSizeDidChange(Size oldSize) {
  (void)oldSize;
  if (!loaded_) return;
  // Only widths follow the new size. Row heights and positions stay as computed, and the delegate
  // is not asked again, so heights that depend on the width need a reloadData.
  setContentSize({bounds().width(), contentSize().height});
  for (auto& [p, cell] : visible_) cell->setFrame(rectForRowAtIndexPath(p));
  layoutHeaderFooterViews();
  tile();
}

void TableView::layoutSubviews() {
  ScrollView::layoutSubviews();
  if (backgroundView_) backgroundView_->setFrame(bounds());
  // This is where the first load and a load after a changed delegate or data source happen. In the
  // usual case tile is enough.
  if (!loaded_ || stale_) reloadData();
  else tile();
}

// ---- Geometry ----

Rect TableView::rectForSection(int s) const {
  if (s < 0 || s >= numberOfSections()) return {};
  const Section& section = sections_[static_cast<size_t>(s)];
  return {{0, section.top}, {bounds().width(), section.footerTop + section.footerHeight - section.top}};
}

Rect TableView::rectForHeaderInSection(int s) const {
  if (s < 0 || s >= numberOfSections()) return {};
  const Section& section = sections_[static_cast<size_t>(s)];
  return {{0, section.top}, {bounds().width(), section.headerHeight}};
}

Rect TableView::rectForFooterInSection(int s) const {
  if (s < 0 || s >= numberOfSections()) return {};
  const Section& section = sections_[static_cast<size_t>(s)];
  return {{0, section.footerTop}, {bounds().width(), section.footerHeight}};
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& p) const {
  if (!validPath(p)) return {};
  const Section& section = sections_[static_cast<size_t>(p.section)];
  return {{0, section.rowTops[static_cast<size_t>(p.row)]}, {bounds().width(), section.rowHeights[static_cast<size_t>(p.row)]}};
}

int TableView::firstRowReaching(int s, double y) const {
  // The last row starting at or above y; rows before it end at or above y.
  const std::vector<double>& tops = sections_[static_cast<size_t>(s)].rowTops;
  // With tops 0, 44 and 88, a y of 50 finds 88 as the first top beyond it and gives row 1. A y
  // above all rows, or a section without rows, gives 0, so callers still have to check the row
  // against the count.
  const auto after = std::upper_bound(tops.begin(), tops.end(), y);
  return after == tops.begin() ? 0 : static_cast<int>(after - tops.begin()) - 1;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const {
  if (point.x < 0 || point.x >= bounds().width()) return std::nullopt;
  for (int s = 0; s < numberOfSections(); ++s) {
    const Section& section = sections_[static_cast<size_t>(s)];
    for (auto r = static_cast<size_t>(firstRowReaching(s, point.y)); r < section.rowTops.size(); ++r) {
      if (section.rowTops[r] > point.y) break;
      // The bottom edge belongs to the next row: of rows 44 high, a y of 44 is in row 1, not row
      // 0. A row of height 0 can't be hit, and a point in a header or footer finds no row.
      if (point.y < section.rowTops[r] + section.rowHeights[r]) return IndexPath::forRow(static_cast<int>(r), s);
    }
  }
  return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
  for (const auto& [p, c] : visible_) {
    if (c.get() == &cell) return p;
  }
  return std::nullopt;
}

// Gives null for a row outside the shown area as well as for one that doesn't exist, so callers
// must be ready for a valid path without a cell.
std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& p) const {
  auto it = visible_.find(p);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
  std::vector<std::shared_ptr<TableViewCell>> cells;
  for (const auto& [p, c] : visible_) cells.push_back(c);
  return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  std::vector<IndexPath> paths;
  for (const auto& [p, c] : visible_) paths.push_back(p);
  return paths;
}

std::shared_ptr<View> TableView::headerViewForSection(int s) const {
  auto it = headers_.find(s);
  return it == headers_.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(int s) const {
  auto it = footers_.find(s);
  return it == footers_.end() ? nullptr : it->second;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& p, TableViewScrollPosition position, bool animated) {
  // The target is computed from row positions, so a layout that is missing or out of date is made
  // first.
  if (!loaded_ || stale_) reloadData();
  if (!validPath(p)) return;
  const Rect r = rectForRowAtIndexPath(p);
  const double h = bounds().height();
  double y = contentOffset().y;
  switch (position) {
    case TableViewScrollPosition::Top: y = r.minY(); break;
    case TableViewScrollPosition::Middle: y = r.midY() - h / 2; break;
    case TableViewScrollPosition::Bottom: y = r.maxY() - h; break;
    case TableViewScrollPosition::None:
      // Moves as little as possible: at offset 100 with a height of 400, a row from 480 to 524
      // scrolls to 124, and a row fully in view doesn't scroll at all.
      if (r.minY() < y) y = r.minY();
      else if (r.maxY() > y + h) y = r.maxY() - h;
      break;
  }
  y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
  setContentOffset({contentOffset().x, y}, animated);
}

// ---- Selection ----

TableViewCellEditingStyle TableView::editingStyleAt(const IndexPath& path) {
  auto* source = dataSource();
  // A row the data source won't let be edited has no style, whatever the delegate would say. An
  // editable row without a delegate can be deleted.
  if (!source || !validPath(path) || !source->tableViewCanEditRowAtIndexPath(*this, path)) {
    return TableViewCellEditingStyle::None;
  }
  auto* d = delegate();
  return d ? d->tableViewEditingStyleForRowAtIndexPath(*this, path) : TableViewCellEditingStyle::Delete;
}

bool TableView::marksSelection(const IndexPath& path) {
  return editing_ && editingStyleAt(path) == TableViewCellEditingStyle::MultipleSelection;
}

bool TableView::selectsMany(const IndexPath& path) {
  // A row with the selection mark is picked alongside the others.
  if (!editing_) return allowsMultiple_;
  return allowsMultipleDuringEditing_ || marksSelection(path);
}

bool TableView::takesSelection(const IndexPath& path) {
  if (!editing_) return allowsSelection_;
  // A row with the multiple selection style can be picked while editing even when selection during
  // editing is turned off.
  return allowsDuringEditing_ || marksSelection(path);
}

// Selection from code: unlike userSelectRowAtIndexPath it doesn't tell the delegate and doesn't
// ask whether selection is allowed. No path clears the whole selection, while a path that isn't a
// row changes nothing.
void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& path, bool animated,
                                     TableViewScrollPosition position) {
  if (!path) {
    for (auto& [p, cell] : visible_) cell->setSelected(false, animated);
    selected_.clear();
    return;
  }
  if (!validPath(*path)) return;
  if (!selectsMany(*path)) {
    for (const auto& p : selected_) {
      // Selected rows out of view have no cell to change; dropping their paths is enough, as tile
      // sets each cell's selection when its row comes in.
      if (auto cell = cellForRowAtIndexPath(p)) cell->setSelected(false, animated);
    }
    selected_.clear();
  }
  selected_.insert(*path);
  if (auto cell = cellForRowAtIndexPath(*path)) cell->setSelected(true, animated);
  if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*path, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& path, bool animated) {
  selected_.erase(path);
  if (auto cell = cellForRowAtIndexPath(path)) cell->setSelected(false, animated);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
  if (selected_.empty()) return std::nullopt;
  return *selected_.begin();
}

void TableView::userSelectRowAtIndexPath(const IndexPath& path) {
  if (!validPath(path)) return;
  if (revealed_) {
    // A tap while actions show only puts them away.
    hideEditActions();
    return;
  }
  if (!takesSelection(path)) return;
  auto keep = shared();
  auto* d = delegate();
  const bool multiple = selectsMany(path);
  // Where several rows can be selected, a second tap takes the row out again. With single
  // selection, tapping the selected row keeps it and tells the delegate of the selection once
  // more.
  if (multiple && selected_.count(path)) {
    deselectRowAtIndexPath(path, false);
    if (d) d->tableViewDidDeselectRowAtIndexPath(*this, path);
    return;
  }
  if (!multiple) {
    // Each deselection erases from selected_, and the delegate may change it too, so the loop runs
    // over a copy. The delegate is fetched anew for each call because an earlier call may have
    // replaced or released it.
    auto before = selected_;
    for (const auto& p : before) {
      if (p == path) continue;
      deselectRowAtIndexPath(p, false);
      if (auto* dd = delegate()) dd->tableViewDidDeselectRowAtIndexPath(*this, p);
    }
  }
  selected_.insert(path);
  if (auto cell = cellForRowAtIndexPath(path)) cell->setSelected(true, false);
  if (auto* dd = delegate()) dd->tableViewDidSelectRowAtIndexPath(*this, path);
}

void TableView::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event&) {
  touched_.reset();
  if (touches.empty()) return;
  auto p = indexPathForRowAtPoint(touches.front()->locationInView(this));
  if (!p) return;
  touched_ = p;
  // Only rows that would take the tap light up. While actions are showing none does, since that
  // tap just closes them.
  if (auto cell = cellForRowAtIndexPath(*p); cell && takesSelection(*p) && !revealed_) cell->setHighlighted(true, false);
}

void TableView::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event&) {
  if (!touched_ || touches.empty()) return;
  const IndexPath was = *touched_;
  touched_.reset();
  if (auto cell = cellForRowAtIndexPath(was)) cell->setHighlighted(false, false);
  const Point at = touches.front()->locationInView(this);
  auto p = indexPathForRowAtPoint(at);
  // A tap counts only if the finger lifts on the row where it came down and the table isn't being
  // dragged. The highlight is already gone by then, so a rejected tap leaves no trace on the row.
  if (!p || !(*p == was) || isDragging()) return;
  const Rect r = rectForRowAtIndexPath(was).insetBy(-kRowTapSlop, -kRowTapSlop);
  if (!r.contains(at)) return;
  userSelectRowAtIndexPath(was);
}

void TableView::touchesCancelled(const std::vector<std::shared_ptr<Touch>>&, const Event&) {
  if (touched_) {
    if (auto cell = cellForRowAtIndexPath(*touched_)) cell->setHighlighted(false, false);
  }
  touched_.reset();
}

// ---- Editing ----

void TableView::setEditing(bool editing, bool animated) {
  if (editing_ == editing) return;
  editing_ = editing;
  hideEditActions();
  // Leaving editing mode drops the selection without telling the delegate.
  if (!editing) selectRowAtIndexPath(std::nullopt, false, TableViewScrollPosition::None);
  for (auto& [p, cell] : visible_) {
    // The style is set before the cell changes mode, so it is there when the editing look is laid
    // out. Rows that scroll in later get theirs from tile.
    if (editing) cell->setEditingStyle(editingStyleAt(p));
    cell->setEditing(editing, animated);
  }
}

bool TableView::showEditActionsForRowAtIndexPath(const IndexPath& path) {
  auto cell = cellForRowAtIndexPath(path);
  auto* source = dataSource();
  // Actions need a cell on screen to sit on, so a row out of view gives false even when it can be
  // edited.
  if (!cell || !source || !source->tableViewCanEditRowAtIndexPath(*this, path)) return false;
  auto* d = delegate();
  std::vector<TableViewRowAction> actions = d ? d->tableViewEditActionsForRowAtIndexPath(*this, path)
                                              : std::vector<TableViewRowAction>{};
  // Without actions from the delegate, a row whose style is Delete gets a single delete button.
  // Its handler only passes the commit to the data source; removing the row from the table is left
  // to that side.
  if (actions.empty()) {
    const auto style = d ? d->tableViewEditingStyleForRowAtIndexPath(*this, path) : TableViewCellEditingStyle::Delete;
    if (style != TableViewCellEditingStyle::Delete) return false;
    TableViewRowAction del;
    del.title = d ? d->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(*this, path) : "Delete";
    std::weak_ptr<Responder> weak = weak_from_this();
    del.handler = [weak](const TableViewRowAction&, const IndexPath& p) {
      auto t = weak.lock();
      if (!t) return;
      auto* table = static_cast<TableView*>(t.get());
      if (auto* s = table->dataSource()) s->tableViewCommitEditingStyle(*table, TableViewCellEditingStyle::Delete, p);
    };
    actions.push_back(std::move(del));
  }
  // One row at most shows actions. The row open before is closed only now, so a call that returned
  // false above leaves it open.
  hideEditActions();
  std::vector<std::shared_ptr<Button>> buttons;
  std::weak_ptr<Responder> weak = weak_from_this();
  for (const auto& action : actions) {
    auto button = std::make_shared<Button>(Rect(), ButtonType::Custom);
    button->setTitle(action.title, kControlStateNormal);
    button->setTitleColor(Color::whiteColor(), kControlStateNormal);
    button->setBackgroundColor(action.backgroundColor.value_or(
        action.style == TableViewRowActionStyle::Normal ? kNormalGray : kDeleteRed));
    // The button keeps its own copies of the action and the path as they were when it was shown.
    // The actions are put away before the handler runs, because the handler may delete the row and
    // path would then name another.
    button->addTarget(nullptr, [weak, action, path](Control&) {
      auto t = weak.lock();
      if (!t) return;
      static_cast<TableView*>(t.get())->hideEditActions();
      if (action.handler) action.handler(action, path);
    }, kControlEventTouchUpInside);
    buttons.push_back(button);
  }
  cell->showActionButtons(std::move(buttons));
  cell->layoutIfNeeded();
  revealed_ = path;
  return true;
}

void TableView::hideEditActions() {
  if (revealed_) {
    if (auto cell = cellForRowAtIndexPath(*revealed_)) cell->hideActionButtons();
  }
  revealed_.reset();
}

bool TableView::showMenuForRowAtIndexPath(const IndexPath& path) {
  auto* d = delegate();
  if (!d || !validPath(path) || !d->tableViewShouldShowMenuForRowAtIndexPath(*this, path)) return false;
  if (menuActions().empty() && !d->tableViewCanPerformAction(*this, kMenuActionCopy, path)) return false;
  // An open menu is nothing more than this path: menuActions answers for it, and a reload clears
  // it.
  menu_ = path;
  return true;
}

std::vector<std::string> TableView::menuActions() const {
  std::vector<std::string> actions;
  auto* d = delegate();
  if (!d || !menu_) return actions;
  // The delegate takes the table as non-const, although this only asks a question; hence the cast.
  if (d->tableViewCanPerformAction(const_cast<TableView&>(*this), kMenuActionCopy, *menu_)) {
    actions.push_back(kMenuActionCopy);
  }
  return actions;
}

bool TableView::performMenuAction(const std::string& action) {
  auto* d = delegate();
  if (!d || !menu_) return false;
  const IndexPath path = *menu_;
  if (!d->tableViewCanPerformAction(*this, action, path)) return false;
  // Cleared before the action runs, so the delegate may open another menu or reload from within it
  // without the new state being wiped afterwards. If the action isn't allowed, the menu stays
  // open.
  menu_.reset();
  d->tableViewPerformAction(*this, action, path);
  return true;
}

std::string TableView::dumpDetails() const {
  return "sections=" + std::to_string(numberOfSections()) + " visible=" + std::to_string(visible_.size());
}

}  // namespace plat::ui
