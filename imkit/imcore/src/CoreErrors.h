// Error codes and texts that the IM core itself produces. Failures travel
// as (code, text) pairs through error callbacks, never as exceptions.
#pragma once

namespace imcore {

// The core or the identifier is not signed in.
inline constexpr int kErrNotInitialised = 6013;
// A local read of messages failed.
inline constexpr int kErrLoadMessage = 6005;
// A request body does not serialise.
inline constexpr int kErrSerializeReq = 6002;
// The user is not signed in.
inline constexpr int kErrNotLoggedIn = 6014;
// A request's arguments were refused.
inline constexpr int kErrInvalidParameters = 6017;
// The local message store refused an operation or could not be opened.
inline constexpr int kErrLocalDb = 6019;

inline constexpr const char* kTextEnvNotSet = "IMCoreCtx not init or evn set NULL";
inline constexpr const char* kTextCurrentUserNotLogin = "current user not login";
inline constexpr const char* kTextSdkNotLoggedIn = "ERR_SDK_NOT_LOGGED_IN";
inline constexpr const char* kTextSdkNotLogin = "sdk not login";
inline constexpr const char* kTextLoadMessage = "load message failed.";
inline constexpr const char* kTextLocalDb = "local db operates failed";
inline constexpr const char* kTextSerializeReqFailed = "serialize req failed";

}  // namespace imcore
