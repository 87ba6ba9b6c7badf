// CAVResultConverter: turns the result codes of the room servers into the
// kit's result codes (AVError.h), and the answers of the application's
// callbacks into the engine's convention. Pure conversions; one
// process-wide object, made on first use and never freed.
#pragma once

#include <cstdint>

class CAVResultConverter {
 public:
  static CAVResultConverter* GetInstance();

  // The enter-room reply's server code: the table for 0 to 34, 10001 for
  // any other value.
  int ConvertEnterRoomResult(int32_t serverCode) const;
  // A room command's result (request, quit, view, state and role
  // replies): the table for -19 to 0 (-1 and 0 are success), 10001 for
  // any other value.
  int ConvertRoomCommandResult(int32_t result) const;
  // 0 stays 0, anything else is -1.
  int ConvertCallbackResult(int32_t answer) const;

 private:
  CAVResultConverter() = default;
};
