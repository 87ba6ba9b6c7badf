// LocalNotices: the local application server's business notices
// ("im/busiNotify/load"). The local content's answer of that path holds
// every notice, each naming its receiver ("to_uid"); the signed-in user is
// answered only the notices addressed to that user, without "to_uid",
// newest first: "page_size" of them older than "create_time" ("-1" or
// none: from the newest; no page size: all). The reminders of reserved
// courses (type 2) come from the reservations the user holds
// (LiveCourseService): each sent five minutes before its course begins,
// on the server's clock, and none before. A sign-in that does not hold is
// refused (208). Registered after the content's answers, whose notice list
// it takes over; nothing without one.
#pragma once

namespace testnet {

class AppServer;

void registerLocalNoticeHandler(AppServer& server);

}  // namespace testnet
