#include "app/viewcontroller/live/AVpair/AVPairfinshViewController.h"

#include "app/core/LangUtil.h"
#include "platform/ui/View.h"

void AVPairfinshViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(LangUtil::langForKey("Evaluation", "varsk"));
  view()->setBackgroundColor(plat::ui::Color::whiteColor());
}
