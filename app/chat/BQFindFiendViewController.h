// BQFindFiendViewController: the friend search. It comes later; until then
// it is an empty screen.
#pragma once

#include "app/core/BaseViewController.h"

class BQFindFiendViewController : public BaseViewController {};
