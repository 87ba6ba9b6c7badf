#include "app/ui/SimpleCellModel.h"

PLAT_RECORD_FIELDS(SimpleCellModel, plat::Record, PLAT_FIELD(leftText), PLAT_FIELD(rightText),
                   PLAT_FIELD(showImgView), PLAT_FIELD(cellValue))
