// SeedTime: the times of the local content's seed and answer files, moved
// to the day the server starts. A file names the moment its times were
// written as of ("seeded_at", milliseconds since 1970, beside its data);
// every time in it then moves by the whole days from that moment to the
// server's start, so that seeded history stays in the past and planned
// courses in the future, on whatever date the server runs, and a time of
// day stays that time of day. A file without "seeded_at" keeps its times
// as written. Used by the local content and by the services' seed files.
#pragma once

#include <cstdint>
#include <string>

#include <json/value.h>

namespace testnet::seedtime {

// The member that names a file's moment.
inline constexpr const char* kSeededAtKey = "seeded_at";
inline constexpr int64_t kDayMillis = 86400000;

// The server's start as the seeded times see it: the wall clock's time the
// first time this process asks, fixed from then on, so that every file of
// one start moves alike (a test's manual clock does not move the content).
int64_t startMillis();
// The whole days (in milliseconds) from `seededAtMs` to the start, rounded
// down: a time written at or before `seededAtMs` is at or before the start.
int64_t shiftMillis(int64_t seededAtMs);
// The same for a start of `startMs`.
int64_t shiftMillis(int64_t seededAtMs, int64_t startMs);
// One time moved by `shiftMs`: milliseconds since 1970, or seconds when it
// is below 10^11; a value below 10^8 (no date) stays as it is.
int64_t shifted(int64_t time, int64_t shiftMs);
// The times of a tree (the members named "create_time", "course_time",
// "expire_time", "register_time", "join_time", "quit_time",
// "latest_report_time", "attention_time" and "time", numbers or decimal
// texts, at any depth) moved by `shiftMs`, as shifted() moves one.
void shiftTimes(Json::Value& value, int64_t shiftMs);
// Each of those times reduced to its time of day (milliseconds or seconds
// since midnight UTC, as the time was written): what a whole-day shift
// leaves as it is.
void reduceToTimesOfDay(Json::Value& value);
// The document's times moved by the shift of its top-level "seeded_at",
// which is taken out; `shiftMs`, when given, receives that shift (0 for a
// document without "seeded_at"). False, with `error`, when "seeded_at" is
// no time.
bool shiftDocument(Json::Value& document, std::string* error, int64_t* shiftMs = nullptr);

}  // namespace testnet::seedtime
