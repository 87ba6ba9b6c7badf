// LocalDiscovery: the find-teacher tab's lists on the local application
// server, answered from the seeded accounts and courses so that they cannot
// drift from them: the live courses ("v3/discovery/loadAllLivingCourse"),
// the live courses still to begin ("v3/discovery/loadAllRecommendCourse",
// "v3/mainpage/getInterestList"), a label's teachers
// ("/v2/discovery/loadLabelUserByPage") and the tab's default content
// ("/v3/discovery/loadDefault": the adverts of the content's answer file
// with the label sections, courses and online teachers filled in), and the
// home tab's course and post fields (localHotRows, localFollowCards). A
// course's state is the seeded one until its room changes it
// (LiveRoomService). Registered with the local handlers; reads the store
// and the server's answer table.
#pragma once

#include <string>
#include <vector>

#include <json/value.h>

namespace testnet {

class AppServer;
class AppServerStore;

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

// The home lists as the stores tell them, from the rows of their answer
// files (`rows`, their other fields as the files give them). Hot: each
// teacher's row names the course the teacher is live in now (its id,
// title and minute price, "multilive_status" 1), else the course it
// names with the store's title and price, not live, or none.
Json::Value localHotRows(AppServerStore& store, const Json::Value& rows);
// Follow: a card for each user `viewer` follows (the file's card of that
// user, else one from the profile), newest first: its owner's public
// fields, and its live state and latest post: the course the owner is
// live in now ("live_status" 1, the course as "record_id", its title,
// minute price and picture, dated when it began), else the owner's
// newest post, a feed post or a course ("data_type" 3, or 1 for a live
// course and 2 for a one-to-one offer, with its state), as its list sends
// it; a card of a user who has posted nothing stays as the file has it.
Json::Value localFollowCards(AppServerStore& store, const Json::Value& cards, const std::string& viewer);

}  // namespace testnet
