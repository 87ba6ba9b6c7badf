// The application-wide notification names posted and observed by more than
// one component, spelled once.
#pragma once

inline constexpr const char* kNotificationLanguageUpdate = "LANGUAGE_UPDATE";
inline constexpr const char* kNotificationAppWillKill = "APP_WILL_KILL";
inline constexpr const char* kNotificationSystemCallStatus = "SYSTEM_CALL_STATUS";
// The signed-in user's information has been loaded from the server.
inline constexpr const char* kNotificationUserInfoLoaded = "10001";
// The user has signed out.
inline constexpr const char* kNotificationLoggedOut = "10002";
// The user picked a new region in the profile editor.
inline constexpr const char* kNotificationRegionUpdated = "BQNotificationUpdateDiQu";
