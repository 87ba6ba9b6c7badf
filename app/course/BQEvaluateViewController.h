// BQEvaluateViewController: the list of evaluations the user received,
// opened from the recent list's evaluation row. The list comes with the
// course screens; until then it is an empty screen.
#pragma once

#include "app/core/BaseViewController.h"

class BQEvaluateViewController : public BaseViewController {};
