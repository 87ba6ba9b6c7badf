// LocalHandlers: the local application server's answers that a fixed
// answer cannot give, because they depend on who asks and for what (a
// user's own records). Each reads the seeded data (LocalData) of the
// server's store and is registered in the server's answer table like any
// answer. Used by the local content.
#pragma once

#include <optional>
#include <string>

#include <json/value.h>

namespace testnet {

class AppServer;

class LocalData;
struct Answer;
struct LocalAccount;
struct RecordedRequest;

// A request that names a signed-in user ("login_uid") must carry that
// user's token; one that names none asks as a guest. False (with the
// refusal, code 208, in `refusal`) when the sign-in does not hold.
bool checkLocalSignIn(const LocalData& data, const RecordedRequest& request, Answer* refusal);

// The uid of a request that must come from a signed-in user: its
// "login_uid" when that user's token holds; none (with the refusal, code
// 208, in `refusal`) for a guest or a sign-in that does not hold.
std::optional<std::string> localSignedInUid(const LocalData& data, const RecordedRequest& request,
                                            Answer* refusal);

// A request that must come from a signed-in user: one that names none is
// refused too (code 208).
bool requireLocalSignIn(const LocalData& data, const RecordedRequest& request, Answer* refusal);

// The post of that id as its detail answers it (a seeded or published
// post, or a course post of the seeded courses), with the praise of
// `viewerUid` told; none for an unknown id.
std::optional<Json::Value> findLocalPost(const LocalData& data, const std::string& id, const std::string& viewerUid);

// A seeded user as the user lists send one: its public record with "uid",
// its "hot_tag" as "label" and "isNoticed" "1" when `viewerUid` follows it,
// else "0".
Json::Value localUserItem(const LocalData& data, const LocalAccount& account, const std::string& viewerUid);

// True when both secrets are equal, comparing every byte so that the time
// taken says nothing of where they part.
bool sameLocalSecret(const std::string& a, const std::string& b);

// Adds every local handler to the server's table (signed routes).
void registerLocalHandlers(AppServer& server);
// The local content's answer to "v2/dynamic/publish" (a new post of the
// signed-in user, its id under "dynamic_id"), for services that put their
// own handling before it.
Answer answerLocalPublish(AppServer& server, const RecordedRequest& request);

// The codes of the local handlers' refusals.
inline constexpr int kLocalSignedOutCode = 208;    // the sign-in is not (or no longer) valid
inline constexpr int kLocalNoSuchUserCode = 1001;  // the asked user does not exist
inline constexpr int kLocalNoSuchPostCode = 1002;  // the named post does not exist
inline constexpr int kLocalNotOwnerCode = 1003;    // the post, comment or notes are another user's
inline constexpr int kLocalNoSuchCommentCode = 1004;  // the named comment is not on that post
inline constexpr int kLocalBadRequestCode = 1005;  // a field is missing or out of range

}  // namespace testnet
