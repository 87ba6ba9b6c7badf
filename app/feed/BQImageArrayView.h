// BQImageArrayView: the feed's full-screen paging picture viewer, opened on
// a list of pictures at the one whose identifier is the key, growing from a
// rectangle of the key window. The caller adds it to the key window.
//
// Until the feed's viewer pages are built it is the black, full-screen
// backdrop that knows its pictures and the page it opens on; it shows no
// pictures and loads none.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/feed/BQImageArrayModel.h"
#include "platform/ui/View.h"

class BQImageArrayView : public plat::ui::View {
 public:
  BQImageArrayView(std::vector<std::shared_ptr<BQImageArrayModel>> array, const std::string& key,
                   const plat::ui::Rect& fromRect);

  const std::vector<std::shared_ptr<BQImageArrayModel>>& array() const { return array_; }
  // The page shown first: the first record whose identifier is the key,
  // else 0.
  size_t currentPage() const { return currentPage_; }
  // The rectangle (key-window coordinates) the pages grow from.
  plat::ui::Rect fromRect() const { return fromRect_; }

 private:
  std::vector<std::shared_ptr<BQImageArrayModel>> array_;
  size_t currentPage_ = 0;
  plat::ui::Rect fromRect_;
};
