#include "app/ui/PQBaseTableView.h"

#include <algorithm>

#include "app/ui/RefreshCustomText.h"
#include "platform/ui/Screen.h"

namespace {
constexpr double kRefreshSeconds = 5;
}

PQBaseTableView::PQBaseTableView(const plat::ui::Rect& frame) : BaseTableView(frame, plat::ui::TableViewStyle::Plain) {}

PQBaseTableView::~PQBaseTableView() = default;

void PQBaseTableView::setUp() {
  auto self = std::static_pointer_cast<PQBaseTableView>(shared());
  setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(self));
  setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(self));
  setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
  setBackgroundColor(plat::ui::Color::clearColor());
  std::weak_ptr<PQBaseTableView> weak = self;
  _header = plat::ui::RefreshComponent::create<CustomTextNormalHeader>([weak] {
    if (auto table = weak.lock()) table->refreshData();
  });
  _header->installIn(*this);
  _footer = plat::ui::RefreshComponent::create<CustomTextBackFooter>([weak] {
    if (auto table = weak.lock()) table->loadData();
  });
  _footer->installIn(*this);
  _canEdit = false;
  setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::SingleLine);
}

void PQBaseTableView::beginRefreshing() { _header->beginRefreshing(); }

void PQBaseTableView::startRefreshTimer() {
  _refreshTimer.invalidate();
  // The timer holds the table weakly: a list that goes away stops it.
  std::weak_ptr<PQBaseTableView> weak = std::static_pointer_cast<PQBaseTableView>(shared());
  _refreshTimer = plat::Timer(plat::seconds(kRefreshSeconds), true, [weak] {
    if (auto table = weak.lock()) table->refreshData();
  });
}

void PQBaseTableView::stopRefreshTimer() { _refreshTimer.invalidate(); }

int PQBaseTableView::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(_datas.size());
}

std::shared_ptr<plat::ui::TableViewCell> PQBaseTableView::tableViewCellForRowAtIndexPath(plat::ui::TableView&,
                                                                                        const plat::ui::IndexPath&) {
  return nullptr;
}

std::optional<double> PQBaseTableView::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                        const plat::ui::IndexPath&) {
  return plat::ui::Screen::mainScreen().bounds().size.width * 2 / 3;
}

bool PQBaseTableView::tableViewCanEditRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) {
  return _canEdit;
}

PQBaseTableView::Record PQBaseTableView::recordAt(const plat::ui::IndexPath& indexPath) const {
  const int row = indexPath.row;
  if (row < 0 || static_cast<size_t>(row) >= _datas.size()) return nullptr;
  return _datas[static_cast<size_t>(row)];
}

void PQBaseTableView::tableViewDidSelectRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath& indexPath) {
  if (!isEditing()) return;
  Record record = recordAt(indexPath);
  if (!record) return;
  if (std::find(_selectArray.begin(), _selectArray.end(), record) == _selectArray.end()) _selectArray.push_back(record);
}

void PQBaseTableView::tableViewDidDeselectRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath& indexPath) {
  if (!isEditing()) return;
  Record record = recordAt(indexPath);
  _selectArray.erase(std::remove(_selectArray.begin(), _selectArray.end(), record), _selectArray.end());
}
