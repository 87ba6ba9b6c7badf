#include "app/course/MyMainTagsViewController.h"

#include "platform/ui/NavigationController.h"

void MyMainTagsViewController::finishWithGroups(const std::vector<TagsModel>& groups) {
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->didFinishSelectedMainTags(groups, 1);
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
