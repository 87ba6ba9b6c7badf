// LocalHandlers: the local application server's answers that a fixed
// answer cannot give, because they depend on who asks and for what (a
// user's own records). Each reads the seeded data (LocalData) of the
// server's store and is registered in the server's answer table like any
// answer. Used by the local content.
#pragma once

namespace testnet {

class AppServer;

// Adds every local handler to the server's table (signed routes).
void registerLocalHandlers(AppServer& server);

// The codes of the local handlers' refusals.
inline constexpr int kLocalSignedOutCode = 208;    // the sign-in is not (or no longer) valid
inline constexpr int kLocalNoSuchUserCode = 1001;  // the asked user does not exist

}  // namespace testnet
