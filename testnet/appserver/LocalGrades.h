// LocalGrades: the local application server's teacher grades
// ("account/info/getGradeConfig"): for the asked "grade" its price limits
// in fen (one-to-one and live class, with their defaults and the live
// slider's top), the points it and the next grade require, and the
// signed-in account's "teacher_point" from its seeded profile (left out
// when the profile has none). A grade outside the table is refused.
#pragma once

namespace testnet {

class AppServer;

void registerLocalGradeHandler(AppServer& server);

}  // namespace testnet
