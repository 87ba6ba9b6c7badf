// BQGroupListViewController: the chat-room lists. They come later; until
// then it is an empty screen.
#pragma once

#include "app/core/BaseViewController.h"

class BQGroupListViewController : public BaseViewController {};
