/*
 * Shows a data source's items in a flow of lines or columns, with cells only for the items in
 * sight. A reload computes a frame for every item, and tiling then compares those frames with the
 * visible area, returning cells that left it to the reuse pool and asking the data source for
 * those that entered. Selection is kept by index path apart from the cells, so it outlives their
 * reuse. Touches become selections only through the user path, which consults and informs the
 * delegate; selecting from code does neither.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>

#include "platform/ui/Touch.h"

namespace plat::ui {

CollectionViewCell::CollectionViewCell(const Rect& frame) : View(frame) {
  content_ = std::make_shared<View>(bounds());
  content_->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
  addSubview(content_);
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> v) {
  if (background_) background_->removeFromSuperview();
  background_ = std::move(v);
  // Index 0 puts it behind the content and behind a selected background.
  if (background_) insertSubviewAtIndex(background_, 0);
  setNeedsLayout();
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> v) {
  if (selectedBackground_) selectedBackground_->removeFromSuperview();
  selectedBackground_ = std::move(v);
  // Runs the selection again so that a cell already selected shows its new background at once.
  setSelected(selected_);
}

void CollectionViewCell::setSelected(bool selected) {
  selected_ = selected;
  if (!selectedBackground_) return;
  // Sits directly below the content, thus above the plain background. The superview check keeps a
  // repeated selection from inserting it again.
  if (selected && selectedBackground_->superview() != this) {
    insertSubviewBelowSubview(selectedBackground_, content_.get());
  } else if (!selected) {
    selectedBackground_->removeFromSuperview();
  }
  setNeedsLayout();
}

void CollectionViewCell::layoutSubviews() {
  const Rect b = bounds();
  content_->setFrame(b);
  if (background_) background_->setFrame(b);
  if (selectedBackground_) selectedBackground_->setFrame(b);
}

CollectionView::CollectionView(const Rect& frame, CollectionViewFlowLayout layout)
    : ScrollView(frame), layout_(layout) {
  setAlwaysBounceVertical(true);
}

void CollectionView::setCollectionViewLayout(const CollectionViewFlowLayout& layout) {
  layout_ = layout;
  // Before the first load there is nothing to redo; layoutSubviews() will compute with the new
  // layout.
  if (loaded_) reloadData();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> d) {
  delegate_ = d;
  // The scroll view keeps its own delegate pointer for scrolling events, so both must be set
  // together.
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
}

void CollectionView::registerClassForCellWithReuseIdentifier(CellFactory factory, const std::string& identifier) {
  pool_.registerFactory(std::move(factory), identifier);
}

void CollectionView::registerNibForCellWithReuseIdentifier(const std::string& fileName, const std::string& identifier) {
  pool_.registerInterfaceFile(fileName, identifier);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(
    const std::string& identifier, const IndexPath&) {
  return pool_.dequeue(identifier);
}

// Counts the frames of the last computed layout, so a change in the data source shows only after a
// reload.
int CollectionView::numberOfItemsInSection(int section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  return static_cast<int>(frames_[static_cast<size_t>(section)].size());
}

bool CollectionView::validPath(const IndexPath& p) const {
  return p.section >= 0 && p.section < numberOfSections() && p.row >= 0 && p.row < numberOfItemsInSection(p.section);
}

// Fills each line from the left and starts a new one when an item does not fit. With a width of
// 320, side insets of 10, items 100 wide and a spacing of 5, items land at 10 and 115; a third
// would end at 320, past 310, and wraps.
void CollectionView::computeLayout() {
  frames_.clear();
  auto* source = dataSource();
  auto* d = delegate();
  if (layout_.scrollDirection == CollectionViewScrollDirection::Horizontal) {
    computeHorizontalLayout();
    return;
  }
  const double width = bounds().width();
  double y = 0;
  const int sections = source ? std::max(0, source->numberOfSectionsInCollectionView(*this)) : 0;
  for (int s = 0; s < sections; ++s) {
    const EdgeInsets& inset = layout_.sectionInset;
    y += inset.top;
    std::vector<Rect> frames;
    const int items = std::max(0, source->collectionViewNumberOfItemsInSection(*this, s));
    double x = inset.left, lineHeight = 0;
    bool lineStarted = false;
    const double right = width - inset.right;
    for (int i = 0; i < items; ++i) {
      // The delegate may size items one by one; without a delegate or an answer the layout's
      // common size holds.
      const Size size = (d ? d->collectionViewSizeForItemAtIndexPath(*this, IndexPath::forRow(i, s)) : std::nullopt)
                            .value_or(layout_.itemSize);
      // The first item of a line is placed even when it is wider than the view, so no empty line
      // comes before it. An exact fit stays on the line.
      if (lineStarted && x + layout_.minimumInteritemSpacing + size.width > right) {
        y += lineHeight + layout_.minimumLineSpacing;
        x = inset.left;
        lineHeight = 0;
        lineStarted = false;
      }
      if (lineStarted) x += layout_.minimumInteritemSpacing;
      frames.push_back({{x, y}, size});
      x += size.width;
      // The tallest item sets how far the next line moves down; the items of a line share their
      // top edge.
      lineHeight = std::max(lineHeight, size.height);
      lineStarted = true;
    }
    // A section without items still takes up its insets and the footer height.
    y += lineHeight + inset.bottom + layout_.footerHeight;
    frames_.push_back(std::move(frames));
  }
  setContentSize({width, y});
  loaded_ = true;
}

// The same flow with the axes exchanged: items fill a column downwards, then the next column
// starts to the right. The interitem spacing is vertical here, the line spacing lies between
// columns, and footerHeight adds width after each section. In a height of 200 without insets,
// items 90 high with a spacing of 10 stand at 0 and 100, and the third opens a new column.
void CollectionView::computeHorizontalLayout() {
  auto* source = dataSource();
  auto* d = delegate();
  const double height = bounds().height();
  double x = 0;
  const int sections = source ? std::max(0, source->numberOfSectionsInCollectionView(*this)) : 0;
  for (int s = 0; s < sections; ++s) {
    const EdgeInsets& inset = layout_.sectionInset;
    x += inset.left;
    std::vector<Rect> frames;
    const int items = std::max(0, source->collectionViewNumberOfItemsInSection(*this, s));
    double y = inset.top, columnWidth = 0;
    bool columnStarted = false;
    const double bottom = height - inset.bottom;
    for (int i = 0; i < items; ++i) {
      const Size size = (d ? d->collectionViewSizeForItemAtIndexPath(*this, IndexPath::forRow(i, s)) : std::nullopt)
                            .value_or(layout_.itemSize);
      if (columnStarted && y + layout_.minimumInteritemSpacing + size.height > bottom) {
        x += columnWidth + layout_.minimumLineSpacing;
        y = inset.top;
        columnWidth = 0;
        columnStarted = false;
      }
      if (columnStarted) y += layout_.minimumInteritemSpacing;
      frames.push_back({{x, y}, size});
      y += size.height;
      columnWidth = std::max(columnWidth, size.width);
      columnStarted = true;
    }
    x += columnWidth + inset.right + layout_.footerHeight;
    frames_.push_back(std::move(frames));
  }
  setContentSize({x, height});
  loaded_ = true;
}

void CollectionView::reloadData() {
  // All cells go back to the pool first, so that tile() can get them again for the new content.
  for (auto& [p, cell] : visible_) {
    cell->removeFromSuperview();
    cell->setSelected(false);
    pool_.enqueue(cell);
  }
  visible_.clear();
  computeLayout();
  // Must follow computeLayout(), as validPath() checks against the new frames. Selection stays
  // with the position, not the item: a selected row 3 remains selected while a row 3 exists.
  for (auto it = selected_.begin(); it != selected_.end();) it = validPath(*it) ? std::next(it) : selected_.erase(it);
  tile();
}

// Replaces only the cells on screen and keeps the computed frames, so changed sizes or counts need
// reloadData(). Items out of sight are skipped; their cells are requested when they scroll in.
void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths) {
  for (const auto& p : paths) {
    auto it = visible_.find(p);
    if (it == visible_.end()) continue;
    it->second->removeFromSuperview();
    pool_.enqueue(it->second);
    visible_.erase(it);
  }
  tile();
}

void CollectionView::tile() {
  // Data source and delegate calls below can lead back here; a nested pass would change visible_
  // during the outer one.
  if (!loaded_ || tiling_) return;
  tiling_ = true;
  // Keeps the view alive should a callback drop its last other owner.
  auto keep = shared();
  const Rect shown{contentOffset(), bounds().size};
  // Cells that left are recycled before new ones are requested, so they can serve the items coming
  // in. The path is checked first because a reload may have left fewer items.
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (!validPath(it->first) || !frameForItemAtIndexPath(it->first).intersects(shown)) {
      it->second->removeFromSuperview();
      it->second->setSelected(false);
      pool_.enqueue(it->second);
      it = visible_.erase(it);
    } else {
      ++it;
    }
  }
  auto* source = dataSource();
  for (int s = 0; source && s < numberOfSections(); ++s) {
    for (int i = 0; i < numberOfItemsInSection(s); ++i) {
      const IndexPath p = IndexPath::forRow(i, s);
      const Rect r = frameForItemAtIndexPath(p);
      // Every item is tested on each pass, so the cost grows with the whole collection and not
      // just with what is visible.
      if (!r.intersects(shown) || visible_.count(p)) continue;
      auto cell = source->collectionViewCellForItemAtIndexPath(*this, p);
      // An item without a cell is left out and requested again on the next pass.
      if (!cell) continue;
      cell->setFrame(r);
      cell->setSelected(selected_.count(p) != 0);
      // The cell is not yet in visible_ here, so cellForItemAtIndexPath() does not find it during
      // this call.
      if (auto* d = delegate()) d->collectionViewWillDisplayCell(*this, *cell, p);
      visible_[p] = cell;
      if (cell->superview() != this) addSubview(cell);
    }
  }
  tiling_ = false;
}

void CollectionView::boundsSizeDidChange(Size) {
  // Line breaks depend on the view's size, so moving cells is not enough.
  if (loaded_) reloadData();
}

void CollectionView::layoutSubviews() {
  ScrollView::layoutSubviews();
  // The first load waits for the first layout pass; later passes only bring the cells up to date.
  if (!loaded_) reloadData();
  else tile();
}

Rect CollectionView::frameForItemAtIndexPath(const IndexPath& p) const {
  if (!validPath(p)) return {};
  return frames_[static_cast<size_t>(p.section)][static_cast<size_t>(p.row)];
}

// Frames are searched in section and row order, so the first match wins if they overlap. A point
// in a gap or an inset gives no path.
std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point) const {
  for (int s = 0; s < numberOfSections(); ++s) {
    for (int i = 0; i < numberOfItemsInSection(s); ++i) {
      if (frames_[static_cast<size_t>(s)][static_cast<size_t>(i)].contains(point)) return IndexPath::forRow(i, s);
    }
  }
  return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const {
  for (const auto& [p, c] : visible_) {
    if (c.get() == &cell) return p;
  }
  return std::nullopt;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& p) const {
  auto it = visible_.find(p);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
  std::vector<std::shared_ptr<CollectionViewCell>> cells;
  for (const auto& [p, c] : visible_) cells.push_back(c);
  return cells;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
  std::vector<IndexPath> paths;
  for (const auto& [p, c] : visible_) paths.push_back(p);
  return paths;
}

// Asks no delegate and ignores allowsSelection_. Off-screen items need no cell: tile() applies the
// selection when they appear.
void CollectionView::selectItemAtIndexPath(const IndexPath& path, bool) {
  if (!validPath(path)) return;
  if (!allowsMultiple_) {
    for (const auto& p : selected_) {
      if (auto c = cellForItemAtIndexPath(p)) c->setSelected(false);
    }
    selected_.clear();
  }
  selected_.insert(path);
  if (auto c = cellForItemAtIndexPath(path)) c->setSelected(true);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& path, bool) {
  selected_.erase(path);
  if (auto c = cellForItemAtIndexPath(path)) c->setSelected(false);
}

void CollectionView::userSelectItemAtIndexPath(const IndexPath& path) {
  if (!allowsSelection_ || !validPath(path)) return;
  auto keep = shared();
  // With multiple selection a second tap takes the item out again.
  if (allowsMultiple_ && selected_.count(path)) {
    deselectItemAtIndexPath(path, false);
    if (auto* d = delegate()) d->collectionViewDidDeselectItemAtIndexPath(*this, path);
    return;
  }
  // The delegate can refuse before anything changes, so a refused tap leaves the old selection
  // standing.
  if (auto* d = delegate(); d && !d->collectionViewShouldSelectItemAtIndexPath(*this, path)) return;
  if (!allowsMultiple_) {
    // Iterates over a copy, because deselecting erases from selected_. The tapped path is skipped,
    // so tapping the selected item keeps it and reports the selection again.
    auto before = selected_;
    for (const auto& p : before) {
      if (p == path) continue;
      deselectItemAtIndexPath(p, false);
      if (auto* d = delegate()) d->collectionViewDidDeselectItemAtIndexPath(*this, p);
    }
  }
  selectItemAtIndexPath(path, false);
  if (auto* d = delegate()) d->collectionViewDidSelectItemAtIndexPath(*this, path);
}

void CollectionView::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event&) {
  touched_.reset();
  if (touches.empty()) return;
  touched_ = indexPathForItemAtPoint(touches.front()->locationInView(this));
  if (touched_) {
    if (auto c = cellForItemAtIndexPath(*touched_)) c->setHighlighted(true);
  }
}

void CollectionView::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event&) {
  if (!touched_ || touches.empty()) return;
  const IndexPath was = *touched_;
  // Cleared before the selection is reported, so that delegate code does not meet an old touch.
  touched_.reset();
  if (auto c = cellForItemAtIndexPath(was)) c->setHighlighted(false);
  auto p = indexPathForItemAtPoint(touches.front()->locationInView(this));
  // Counts as a tap only when the finger lifts over the item it went down on and the view is not
  // being dragged.
  if (p && *p == was && !isDragging()) userSelectItemAtIndexPath(was);
}

// Removes the highlight without selecting anything.
void CollectionView::touchesCancelled(const std::vector<std::shared_ptr<Touch>>&, const Event&) {
  if (touched_) {
    if (auto c = cellForItemAtIndexPath(*touched_)) c->setHighlighted(false);
  }
  touched_.reset();
}

}  // namespace plat::ui
