// BaseTableView: the base of the application's tables: it can cover
// itself with the network-error page and its retry button. Screens show the
// page when a list request fails and hide it when one succeeds; the
// delegate (not owned) retries and drops the rows shown. Main thread.
#pragma once

#include "app/ui/NetErrorPage.h"
#include "platform/ui/TableView.h"

using BaseTableViewDelegate = NetErrorPageDelegate;

class BaseTableView : public ListWithNetErrorPage<plat::ui::TableView> {
 public:
  using ListWithNetErrorPage<plat::ui::TableView>::ListWithNetErrorPage;
};
