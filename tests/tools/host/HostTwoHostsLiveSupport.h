// What the live-class tests between two hosts share: the seeded sides and
// course, waiting on the real clock the hosts run on, and the start of two
// signed-in hosts beside the test's own local server set with the seeded
// course's time come.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "tests/tools/host/HostE2eSupport.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/imserver/ImServer.h"

namespace twohostslive {

struct Side {
  const char* uid;
  const char* phone;
  uint64_t tinyId;
  const char* name;
};
constexpr Side kStudent{"100001", "13800000001", 1100001, "student"};
constexpr Side kTeacher{"200001", "13800000002", 1200001, "teacher"};
constexpr const char* kCourse = "300001";

// The local server set, the two hosts and the folder named after the test
// that they keep their data and pictures in ("student-shots",
// "teacher-shots").
struct LiveHosts {
  explicit LiveHosts(const std::string& name) : run(name) {}
  hoste2e::SetInFolder run;
  const std::filesystem::path& folder = run.folder;
  host::LocalServerSet& set = run.set;
  hoste2e::HostProcess student;
  hoste2e::HostProcess teacher;
};

// Starts the set on free ports and both hosts (camera allowed, a synthetic
// camera), signs both sides in by phone, waits for their IM sign-ins, and
// moves the seeded course's time to a minute ago (a teacher's course opens
// only from its time on).
inline void startLiveHosts(LiveHosts& hosts) {
  namespace fs = std::filesystem;
  ASSERT_NE(hosts.run.base, 0) << hosts.run.error;
  ASSERT_TRUE(hosts.set.accountService());
  ASSERT_TRUE(hosts.set.accountService()->addPhoneAccount(kTeacher.uid, "86", kTeacher.phone, ""));
  auto start = [&](hoste2e::HostProcess& host, const Side& side) {
    const fs::path data = hosts.folder / side.name;
    hoste2e::skipIntroduction(data);
    return host.start({TAVOLEN_PROGRAM, "--data", data.string(), "--server-set", "local", "--port-base",
                       std::to_string(hosts.run.base), "--snapshot",
                       (hosts.folder / (std::string(side.name) + "-shots")).string(), "--av-access", "granted",
                       "--camera-rate", "10"});
  };
  ASSERT_TRUE(start(hosts.student, kStudent));
  ASSERT_TRUE(start(hosts.teacher, kTeacher));
  ASSERT_NO_FATAL_FAILURE(hoste2e::signInByPhone(hosts.teacher, hosts.set, kTeacher.phone, kTeacher.tinyId));
  ASSERT_NO_FATAL_FAILURE(hoste2e::signInByPhone(hosts.student, hosts.set, kStudent.phone, kStudent.tinyId));
  for (const Side* side : {&kStudent, &kTeacher}) {
    ASSERT_TRUE(hoste2e::until([&] {
      for (const auto& sync : hosts.set.imServer().syncRequests()) {
        if (sync.account == std::to_string(side->tinyId)) return true;
      }
      return false;
    })) << side->name;
  }
  testnet::LocalData data(hosts.set.appServer().store());
  std::string error;
  bool moved = false;
  for (testnet::LocalCourse course : data.courses()) {
    if (course.recordId != kCourse) continue;
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    course.record["course_time"] = Json::Int64(now.count() - 60000);
    moved = data.putCourse(course, &error);
  }
  ASSERT_TRUE(moved) << error;
}

}  // namespace twohostslive
