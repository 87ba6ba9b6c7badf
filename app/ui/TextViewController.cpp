#include "app/ui/TextViewController.h"

#include "platform/ui/NavigationController.h"

void TextViewController::done() {
  auto keep = shared_from_this();
  if (content_ != original_) {
    if (auto d = delegate_.lock()) d->editTextViewDidFinish(content_, {}, {});
  }
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
