// BaseTableView: the base of the application's tables: it can cover
// itself with the network-error page and its retry button. Screens show the
// page when a list request fails and hide it when one succeeds; the
// delegate (not owned) retries and drops the rows shown. Main thread.
#pragma once

#include <memory>

#include "app/ui/NetErrorPage.h"
#include "platform/ui/TableView.h"

class BaseTableViewDelegate {
 public:
  virtual ~BaseTableViewDelegate() = default;
  // Retry the failed load.
  virtual void btnRefreshClick() {}
  // Drop the rows shown.
  virtual void clearDataSource() {}
};

class BaseTableView : public plat::ui::TableView {
 public:
  explicit BaseTableView(const plat::ui::Rect& frame = plat::ui::Rect(),
                         plat::ui::TableViewStyle style = plat::ui::TableViewStyle::Plain);

  void showNetErrorPage();
  void hideNetErrorPage();
  // The retry button's action.
  void refreshClick() { page_.refreshClick(); }
  // Null before the first showNetErrorPage.
  std::shared_ptr<plat::ui::View> getNetErrorView() const { return page_.view(); }
  std::shared_ptr<plat::ui::Button> btnRefresh() const { return page_.button(); }
  std::shared_ptr<plat::ui::ActivityIndicatorView> loading() const { return page_.loading(); }

  std::weak_ptr<BaseTableViewDelegate> baseTbDelegate() const { return baseTbDelegate_; }
  void setBaseTbDelegate(std::weak_ptr<BaseTableViewDelegate> d) { baseTbDelegate_ = std::move(d); }

 private:
  std::weak_ptr<BaseTableViewDelegate> baseTbDelegate_;
  NetErrorPage page_;
};
