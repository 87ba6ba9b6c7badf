/*
 * Default construction stamps the current whole second; copies keep the original's stamp.
 */
#include "imkit/DrxSDK/source/base/CNetworkRequestSO.h"

#include "platform/Clock.h"

CNetworkRequestSO::CNetworkRequestSO()
    : createTime(uint32_t(plat::Clock::current().unixMillis() / 1000)) {}
