#include "platform/net/PlayerLayer.h"

namespace plat::net {

const char* const kLayerVideoGravityResizeAspect = "LayerVideoGravityResizeAspect";
const char* const kLayerVideoGravityResizeAspectFill = "LayerVideoGravityResizeAspectFill";
const char* const kLayerVideoGravityResize = "LayerVideoGravityResize";

}  // namespace plat::net
