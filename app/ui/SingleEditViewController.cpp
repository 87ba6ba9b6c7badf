#include "app/ui/SingleEditViewController.h"

#include "platform/ui/NavigationController.h"

void SingleEditViewController::done() {
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->singleEditViewEndEdited(content_, editType_);
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
