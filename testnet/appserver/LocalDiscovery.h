// LocalDiscovery: the find-teacher tab's lists on the local application
// server, answered from the seeded accounts and courses so that they cannot
// drift from them: the live courses ("v3/discovery/loadAllLivingCourse"),
// the live courses still to begin ("v3/discovery/loadAllRecommendCourse",
// "v3/mainpage/getInterestList"), a label's teachers
// ("/v2/discovery/loadLabelUserByPage") and the tab's default content
// ("/v3/discovery/loadDefault": the adverts of the content's answer file
// with the label sections, courses and online teachers filled in). A
// course's state is the seeded one until its room changes it
// (LiveRoomService). Registered with the local handlers; reads the store
// and the server's answer table.
#pragma once

#include <string>
#include <vector>

#include <json/value.h>

namespace testnet {

class AppServer;

// A label of the teaching-tag tree the server answers
// ("v3/base/label/loadListByGrade"), with the names of its tags at and
// below it.
struct LocalLabel {
  // "all", no label, or one the tree lacks: every teacher.
  bool all = true;
  std::vector<std::string> names;
  // True when the teacher's "labelV3" (names, each followed by ",") names
  // one of `names`; always for all.
  bool takes(const Json::Value& profile) const;
};
LocalLabel localLabel(const AppServer& server, const std::string& labelId);

void registerLocalDiscoveryHandlers(AppServer& server);

}  // namespace testnet
