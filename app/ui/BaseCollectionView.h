// BaseCollectionView: the base of the application's collection views: it can cover
// itself with the network-error page and its retry button. Screens show the
// page when a list request fails and hide it when one succeeds; the
// delegate (not owned) retries and drops the rows shown. Main thread.
#pragma once

#include "app/ui/NetErrorPage.h"
#include "platform/ui/CollectionView.h"

using BaseCollectionViewDelegate = NetErrorPageDelegate;

class BaseCollectionView : public ListWithNetErrorPage<plat::ui::CollectionView> {
 public:
  using ListWithNetErrorPage<plat::ui::CollectionView>::ListWithNetErrorPage;
};
