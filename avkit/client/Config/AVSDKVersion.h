// The AV kit's version: its packed number goes out in the enter-room
// request, its text in the group-video head, the log and the SDK
// environment. Both are computed on the first call and kept.
#pragma once

#include <cstdint>
#include <string>

namespace corvane::av {

// major << 24 | minor << 20 | fix << 16 | build: 0x018100DB.
uint32_t GetSDKVersionCode();
// "major.minor.fix.build": "1.8.1.219".
std::string GetSDKVersionString();
// The record's build number; a record without one takes it from the
// build date (AVSDKBuildNumberFromDate with the compiler's date).
uint16_t GetSDKBuildNumber();

// `build` when it is not 0; otherwise month × 100 + day of a date written
// "Mmm dd yyyy" (the first of "Jan" to "Dec" found in the text gives the
// month, 0 when none is; the two characters from position 4 the day).
uint16_t AVSDKBuildNumberFromDate(uint16_t build, const char* date);

}  // namespace corvane::av
