// LiveBarrageView: flies one barrage comment across a live room's view:
// the sender's nickname, then the text, on a translucent band from the
// right edge at a random height. The comment itself comes with the live
// rooms; until then each call is only kept, in order. Main thread.
#pragma once

#include <string>
#include <vector>

namespace plat::ui {
class View;
}

class LiveBarrageView {
 public:
  struct Shown {
    const plat::ui::View* inView = nullptr;
    std::string fromUid;
    std::string str;
    double fontSize = 0;
  };
  static void showInView(plat::ui::View& inView, const std::string& fromUid, const std::string& str, double fontSize);
  static const std::vector<Shown>& shownForTesting();
  static void resetForTesting();
};
