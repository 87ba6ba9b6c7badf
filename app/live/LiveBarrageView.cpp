#include "app/live/LiveBarrageView.h"

namespace livebarrageview {
std::vector<LiveBarrageView::Shown>& shown() {
  static std::vector<LiveBarrageView::Shown> calls;
  return calls;
}
}  // namespace livebarrageview

void LiveBarrageView::showInView(plat::ui::View& inView, const std::string& fromUid, const std::string& str,
                                 double fontSize) {
  livebarrageview::shown().push_back({&inView, fromUid, str, fontSize});
}

const std::vector<LiveBarrageView::Shown>& LiveBarrageView::shownForTesting() { return livebarrageview::shown(); }

void LiveBarrageView::resetForTesting() { livebarrageview::shown().clear(); }
