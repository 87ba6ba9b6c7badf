// TimeZone: a time zone of the system's zone database (IANA names such as
// "Asia/Shanghai"), or a fixed offset from GMT.
//
// Zones are read from the compiled zone files of the database directory
// (/usr/share/zoneinfo, or $TZDIR; tests may name another). Dates after the
// last transition of a file follow the rule its footer gives, so zones stay
// right in any year. The device's zone, which calendars and date formatters
// use unless told otherwise, is set by whoever holds the device settings;
// until then it is the host's own zone. Copies are cheap and thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.h"

namespace plat {

class TimeZone {
 public:
  // A zone of the database, "GMT" or "UTC"; none when the name is not a
  // zone name or its file is missing or unreadable.
  static std::optional<TimeZone> named(std::string_view name);
  // The zone without offset, named "GMT".
  static TimeZone gmt();
  // A fixed offset east of GMT, named like "GMT+0800" ("GMT" for 0).
  static TimeZone fixed(int secondsFromGmt);
  // The host's zone: $TZ, else /etc/localtime, else GMT; read again at
  // most once a second (at once when $TZ changes).
  static TimeZone systemTimeZone();
  // The device's zone: the one last set, else the host's.
  static TimeZone defaultTimeZone();
  // Sets (or with none, forgets) the device's zone.
  static void setDefaultTimeZone(std::optional<TimeZone> zone);

  // Where zone files are read; changing it forgets the zones read so far.
  static std::string databaseDirectory();
  static void setDatabaseDirectory(std::string directory);

  const std::string& name() const;
  // Seconds east of GMT in force at `date`.
  int secondsFromGmt(WallTime date) const;
  int secondsFromGmt(int64_t unixSeconds) const;
  bool isDaylightSavingTime(WallTime date) const;
  // The abbreviation the zone file gives ("CST", "EDT"); "GMT+0800" style
  // for fixed zones.
  std::string abbreviation(WallTime date) const;

  // How a wall-clock time of the zone maps to an instant.
  struct LocalResolution {
    int offset = 0;        // seconds east of GMT to subtract from the wall time
    bool skipped = false;  // the wall time does not exist (clocks moved forward)
  };
  // A repeated wall time (clocks moved back) takes the earlier instant; a
  // skipped one takes the offset before the change, so it lands as far
  // after the change as it was after the last valid time.
  LocalResolution resolveLocal(int64_t localSeconds) const;

  bool operator==(const TimeZone& other) const;

  struct Data;

 private:
  explicit TimeZone(std::shared_ptr<const Data> data);
  // The host's setting, read now.
  static TimeZone readSystemTimeZone();
  std::shared_ptr<const Data> data_;
};

}  // namespace plat
