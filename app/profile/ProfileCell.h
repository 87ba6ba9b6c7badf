// ProfileCell: the base of the profile page's rows. Until the profile page
// is built it adds nothing to BaseCell. Header-only. Owned by its table;
// main thread.
#pragma once

#include "app/ui/BaseCell.h"

class ProfileCell : public BaseCell {
 public:
  using BaseCell::BaseCell;
};
