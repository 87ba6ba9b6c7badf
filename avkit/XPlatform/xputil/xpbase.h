// Time, pseudo-random numbers, number parsing and byte order of the AV
// network layer.
//
// Ticks and time read plat::Clock::current() (monotonic milliseconds and
// wall seconds), so a manual clock drives them in tests; the tick is 64-bit
// here and cut to 32 bits only where a record stores it. xp_sleep sleeps in
// real time: its callers are short pauses that must not hang on a manual
// clock.
#pragma once

#include <sys/time.h>

#include <cstdint>
#include <ctime>

void xp_sleep(uint32_t ms);
// Wall-clock seconds since 1970.
time_t xp_time();
// Monotonic milliseconds.
uint64_t xp_gettickcount();
// The tick count split into seconds and microseconds.
void xp_gettimeval(struct timeval* out);

// Next pseudo-random number, 0..32767 (one process-wide state).
int xp_rand();

// Prints `value` with "%llu" into a new 21-byte buffer (the caller frees it
// with free()); false when an out pointer is null.
bool xp_u64tostr(uint64_t value, char** outText, uint32_t* outLength);
// Parses an unsigned 32-bit decimal or "0x" hexadecimal number between
// blanks, with at most one plus sign; true only when the whole text was a
// valid number. The value is written to *out as it grows.
bool xp_strtoul(const char* text, uint32_t* out);
// The name the room layer reads "0x"-prefixed numbers under: xp_strtoul.
inline bool xp_strtoul_hex(const char* text, uint32_t* out) { return xp_strtoul(text, out); }

uint16_t xp_htons(uint16_t v);
uint16_t xp_ntohs(uint16_t v);
uint32_t xp_htonl(uint32_t v);
uint32_t xp_ntohl(uint32_t v);
uint64_t xp_htonll(uint64_t v);
uint64_t xp_ntohll(uint64_t v);
