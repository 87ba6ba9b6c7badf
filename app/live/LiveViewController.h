// LiveViewController: the live-class entry screen, pushed by its caller on a
// navigation screen. The live-class lists come with the live subsystem's
// screens; until then it is an empty screen.
#pragma once

#include "app/core/BaseViewController.h"

class LiveViewController : public BaseViewController {};
