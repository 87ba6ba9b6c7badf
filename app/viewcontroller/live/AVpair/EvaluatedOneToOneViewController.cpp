#include "app/viewcontroller/live/AVpair/EvaluatedOneToOneViewController.h"

#include "app/core/LangUtil.h"
#include "platform/ui/View.h"

void EvaluatedOneToOneViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(LangUtil::langForKey("Evaluation details", "varsk"));
  view()->setBackgroundColor(plat::ui::Color::whiteColor());
}
