// Taking a live room off the screen: popped from its navigation stack when
// it is pushed on one, dismissed otherwise.
#pragma once

namespace plat::ui {
class ViewController;
}

void closeLiveRoomScreen(plat::ui::ViewController& room);
