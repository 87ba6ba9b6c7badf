#include "app/money/BQWithdrawCashViewController.h"

#include "app/core/LangUtil.h"

void BQWithdrawCashViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(LangUtil::langForKey("Converte into Hongbao", "varsk"));
}
