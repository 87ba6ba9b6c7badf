#include "app/money/MoneyBillViewController.h"

#include "app/core/LangUtil.h"
#include "app/money/BillCell.h"

void MoneyBillViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(LangUtil::langForKey("Bill details", "varsk"));
}
