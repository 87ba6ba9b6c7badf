// The cookie of the configuration exchange: empty when the process starts,
// replaced by each accepted reply that carries one, and sent with every
// request. One value for the whole process, shared by the request and the
// reply side; used on the AV context's thread only, like the rest of the
// configuration system.
#pragma once

#include <string>

namespace configsys {

std::string& ConfigInfoCookie();

}  // namespace configsys
