// BQAdmireViewController: the list of admirations and discussions of the
// user's posts, opened from the recent list's admire row. The list comes
// with the feed's screens; until then it is an empty screen.
#pragma once

#include "app/core/BaseViewController.h"

class BQAdmireViewController : public BaseViewController {};
