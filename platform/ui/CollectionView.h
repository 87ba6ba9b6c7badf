// CollectionView: a scroll view of items in sections placed by a flow
// layout (item size, line and item spacing, section insets; rows filled
// left to right, top to bottom). A data source answers the items and
// their cells; a delegate sizes items and hears of selection. Only the
// items in view have cells, reused by identifier. A tap selects. Main
// thread.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/ScrollView.h"

namespace plat::ui {

// Named ahead of its definition because the data source and delegate below take it by reference,
// which needs only the name.
class CollectionView;

class CollectionViewCell : public View, public InterfaceFileObject {
 public:
  explicit CollectionViewCell(const Rect& frame = Rect());
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
  // The base clears nothing, so a subclass that keeps content of a former item must drop it in its
  // override.
  virtual void prepareForReuse() {}
  std::shared_ptr<View> contentView() const { return content_; }
  std::shared_ptr<View> backgroundView() const { return background_; }
  void setBackgroundView(std::shared_ptr<View> v);
  std::shared_ptr<View> selectedBackgroundView() const { return selectedBackground_; }
  void setSelectedBackgroundView(std::shared_ptr<View> v);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  // Only records the flag, with no redraw or change of look. An override should still call this
  // one, or isHighlighted() goes stale.
  virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
  void layoutSubviews() override;

 private:
  std::string reuseIdentifier_;
  std::shared_ptr<View> content_;
  std::shared_ptr<View> background_;
  std::shared_ptr<View> selectedBackground_;
  bool selected_ = false;
  bool highlighted_ = false;
};

// Held weakly by the view, so whoever makes a source must also keep it alive. The item count and
// the cell have no default; a source must supply both.
class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  // A source that leaves this alone has a single section, and its items all sit in section 0.
  virtual int numberOfSectionsInCollectionView(CollectionView&) { return 1; }
  virtual int collectionViewNumberOfItemsInSection(CollectionView&, int section) = 0;
  // A cell taken from the pool may have shown another item before, so set everything that varies
  // between items, not just the parts that differ from a fresh cell.
  virtual std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView&,
                                                                                  const IndexPath&) = 0;
};

// Each method has a default, so a delegate overrides just what it needs. As it extends
// ScrollViewDelegate, the same object can also hear of scrolling.
class CollectionViewDelegate : public ScrollViewDelegate {
 public:
  // None: the layout's item size.
  virtual std::optional<Size> collectionViewSizeForItemAtIndexPath(CollectionView&, const IndexPath&) {
    return std::nullopt;
  }
  // The default refuses nothing; return false to veto one item.
  virtual bool collectionViewShouldSelectItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
  virtual void collectionViewDidSelectItemAtIndexPath(CollectionView&, const IndexPath&) {}
  virtual void collectionViewDidDeselectItemAtIndexPath(CollectionView&, const IndexPath&) {}
  virtual void collectionViewWillDisplayCell(CollectionView&, CollectionViewCell&, const IndexPath&) {}
};

enum class CollectionViewScrollDirection { Vertical, Horizontal };

// A plain value: changing a copy does nothing until it is handed to setCollectionViewLayout. With
// the default width and item spacing, five items in a row need 5 * 50 + 4 * 10 = 290 points and
// six need 350, so 320 points of free width hold five.
struct CollectionViewFlowLayout {
  Size itemSize{50, 50};
  // Horizontal: items fill columns top to bottom, the columns run left to
  // right (the line spacing lies between columns) and the content grows
  // in width.
  CollectionViewScrollDirection scrollDirection = CollectionViewScrollDirection::Vertical;
  double minimumLineSpacing = 10;
  double minimumInteritemSpacing = 10;
  EdgeInsets sectionInset;
  // Room after each section, below its bottom inset (its footer's height).
  double footerHeight = 0;
};

// Its state is kept by position: frames_ for the laid-out items, visible_ for the live cells and
// selected_ for the chosen paths. A change of scroll offset enters through contentOffsetDidChange,
// which calls tile().
class CollectionView : public ScrollView {
 public:
  using CellFactory = ReusePool<CollectionViewCell>::Factory;

  explicit CollectionView(const Rect& frame = Rect(), CollectionViewFlowLayout layout = {});

  const CollectionViewFlowLayout& collectionViewLayout() const { return layout_; }
  void setCollectionViewLayout(const CollectionViewFlowLayout& layout);
  // Only stores the pointer; nothing is loaded or laid out by this call.
  void setDataSource(std::weak_ptr<CollectionViewDataSource> d) { dataSource_ = std::move(d); }
  // Null when no source was set or it has been destroyed. The lock ends with the call, so the raw
  // pointer keeps nothing alive: use it at once and don't store it.
  CollectionViewDataSource* dataSource() const { return dataSource_.lock().get(); }
  void setDelegate(std::weak_ptr<CollectionViewDelegate> d);
  // Null and lifetime rules are those of dataSource().
  CollectionViewDelegate* delegate() const { return delegate_.lock().get(); }

  void registerClassForCellWithReuseIdentifier(CellFactory factory, const std::string& identifier);
  // For cell types that need no arguments: Cell must be default constructible and convert to a
  // shared CollectionViewCell, as the factory's result does.
  template <class Cell>
  void registerClassForCellWithReuseIdentifier(const std::string& identifier) {
    // The factory ignores the identifier it is given. This call reaches the CellFactory overload,
    // not the template again, since Cell can't be deduced from the arguments.
    registerClassForCellWithReuseIdentifier([](const std::string&) { return std::make_shared<Cell>(); }, identifier);
  }
  void registerNibForCellWithReuseIdentifier(const std::string& fileName, const std::string& identifier);
  // A pooled or new cell; null without a registration or pooled cell.
  std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                            const IndexPath& indexPath);

  void reloadData();
  void reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths);
  // Counts the sections in frames_ and doesn't ask the data source, so it is 0 while no layout has
  // been computed.
  int numberOfSections() const { return static_cast<int>(frames_.size()); }
  int numberOfItemsInSection(int section) const;
  Rect frameForItemAtIndexPath(const IndexPath& path) const;
  std::optional<IndexPath> indexPathForItemAtPoint(Point contentPoint) const;
  std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& path) const;
  std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleItems() const;

  bool allowsSelection() const { return allowsSelection_; }
  // Only flips the flag; paths already in selected_ stay selected.
  void setAllowsSelection(bool on) { allowsSelection_ = on; }
  bool allowsMultipleSelection() const { return allowsMultiple_; }
  // Turning this off doesn't trim a selection that already holds several paths.
  void setAllowsMultipleSelection(bool on) { allowsMultiple_ = on; }
  void selectItemAtIndexPath(const IndexPath& path, bool animated);
  void deselectItemAtIndexPath(const IndexPath& path, bool animated);
  // A copy, in IndexPath order and without duplicates; the order in which the items were chosen
  // isn't kept.
  std::vector<IndexPath> indexPathsForSelectedItems() const { return {selected_.begin(), selected_.end()}; }
  // What a user's tap on the item does.
  void userSelectItemAtIndexPath(const IndexPath& path);

  void layoutSubviews() override;
  void touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
  void touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
  void touchesCancelled(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;

 protected:
  // Runs on each offset change, so work added to tile() is paid for throughout a scroll.
  void contentOffsetDidChange() override { tile(); }
  void boundsSizeDidChange(Size) override;

 private:
  void computeLayout();
  void computeHorizontalLayout();
  void tile();
  bool validPath(const IndexPath& p) const;

  CollectionViewFlowLayout layout_;
  std::weak_ptr<CollectionViewDataSource> dataSource_;
  std::weak_ptr<CollectionViewDelegate> delegate_;
  ReusePool<CollectionViewCell> pool_;
  // The outer index is the section, the inner one the item. numberOfSections() relies on an empty
  // section still having its own, empty, entry.
  std::vector<std::vector<Rect>> frames_;
  bool loaded_ = false;
  bool tiling_ = false;
  // Shares ownership of the cells in view, at most one for each path, and iterates them in path
  // order.
  std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
  // Paths rather than cells, so a selection doesn't depend on its item having a cell. A path names
  // a position, not the data shown there.
  std::set<IndexPath> selected_;
  std::optional<IndexPath> touched_;
  bool allowsSelection_ = true;
  bool allowsMultiple_ = false;
};

}  // namespace plat::ui
