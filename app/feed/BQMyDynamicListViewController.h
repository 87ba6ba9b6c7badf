// BQMyDynamicListViewController: the signed-in user's own posts, pushed by
// its caller. The list comes with the feed's screens; until then it is an
// empty screen.
#pragma once

#include "app/core/BaseViewController.h"

class BQMyDynamicListViewController : public BaseViewController {};
