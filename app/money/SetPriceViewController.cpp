#include "app/money/SetPriceViewController.h"

#include "platform/ui/NavigationController.h"

void SetPriceViewController::done() {
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->priceChangeDidFinish(content_);
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
