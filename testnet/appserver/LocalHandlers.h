// LocalHandlers: the local application server's answers that a fixed
// answer cannot give, because they depend on who asks and for what (a
// user's own records). Each reads the seeded data (LocalData) of the
// server's store and is registered in the server's answer table like any
// answer. Used by the local content.
#pragma once

#include <string>

namespace testnet {

class AppServer;

class LocalData;
struct Answer;
struct RecordedRequest;

// A request that names a signed-in user ("login_uid") must carry that
// user's token; one that names none asks as a guest. False (with the
// refusal, code 208, in `refusal`) when the sign-in does not hold.
bool checkLocalSignIn(const LocalData& data, const RecordedRequest& request, Answer* refusal);

// True when both secrets are equal, comparing every byte so that the time
// taken says nothing of where they part.
bool sameLocalSecret(const std::string& a, const std::string& b);

// Adds every local handler to the server's table (signed routes).
void registerLocalHandlers(AppServer& server);

// The codes of the local handlers' refusals.
inline constexpr int kLocalSignedOutCode = 208;    // the sign-in is not (or no longer) valid
inline constexpr int kLocalNoSuchUserCode = 1001;  // the asked user does not exist
inline constexpr int kLocalNoSuchPostCode = 1002;  // the named post does not exist
inline constexpr int kLocalNotOwnerCode = 1003;    // the post, comment or notes are another user's
inline constexpr int kLocalNoSuchCommentCode = 1004;  // the named comment is not on that post
inline constexpr int kLocalBadRequestCode = 1005;  // a field is missing or out of range

}  // namespace testnet
