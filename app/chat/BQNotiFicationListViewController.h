// BQNotiFicationListViewController: the list of business notices, opened
// by the recent list's notice button. The list comes later; until then it
// is an empty screen.
#pragma once

#include "app/core/BaseViewController.h"

class BQNotiFicationListViewController : public BaseViewController {};
