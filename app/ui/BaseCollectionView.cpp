/*
 * Gives the error page a callback that looks up the delegate when it runs, so a delegate set after
 * construction still counts.
 */
#include "app/ui/BaseCollectionView.h"

BaseCollectionView::BaseCollectionView(const plat::ui::Rect& frame, plat::ui::CollectionViewFlowLayout layout)
    : plat::ui::CollectionView(frame, std::move(layout)), page_([this] { return NetErrorPage::actionsOf(baseTbDelegate_); }) {}

void BaseCollectionView::showNetErrorPage() { page_.show(*this, [this] { reloadData(); }); }

void BaseCollectionView::hideNetErrorPage() { page_.hide(); }
