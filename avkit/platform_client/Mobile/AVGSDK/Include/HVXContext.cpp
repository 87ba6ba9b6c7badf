#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXContext.h"

HVXContext::HVXContext() : videoCtrl_(std::make_shared<HVXVideoCtrl>()) {}

HVXContext::HVXContext(HVXContextParam param)
    : param_(std::move(param)), videoCtrl_(std::make_shared<HVXVideoCtrl>()) {}
