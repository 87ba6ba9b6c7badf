// LiveEndViewController: a bare screen of the live end family with no
// behaviour of its own beyond its base's; nothing opens it.
#pragma once

#include "app/core/BaseViewController.h"

class LiveEndViewController : public BaseViewController {};
