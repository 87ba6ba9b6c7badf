/*
 * Hands the error page a way to reload this table and a lookup of the delegate as it stands then.
 */
#include "app/ui/BaseTableView.h"

BaseTableView::BaseTableView(const plat::ui::Rect& frame, plat::ui::TableViewStyle style)
    : plat::ui::TableView(frame, style), page_([this] { return NetErrorPage::actionsOf(baseTbDelegate_); }) {}

void BaseTableView::showNetErrorPage() { page_.show(*this, [this] { reloadData(); }); }

void BaseTableView::hideNetErrorPage() { page_.hide(); }
