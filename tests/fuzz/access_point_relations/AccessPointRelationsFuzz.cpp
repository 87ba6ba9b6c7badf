// Fuzz target: the loopback access point's profile and relation commands
// reading a request body as it arrives decrypted from the client's frame
// (the first input byte picks the command, the rest is the body) and
// answering from a small record of friends, friend groups, requests
// received and sent, recommendations, decisions, nicknames and a black
// list (friend-list pages of one friend); relation changes queue
// their notices. Every
// answer is a framed reply of the command that carries a status.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "CirrelSnsBlackListAdd.pb.h"
#include "CirrelSnsBlackListDelete.pb.h"
#include "CirrelSnsBlackListGet.pb.h"
#include "CirrelSnsFriendAdd.pb.h"
#include "CirrelSnsFriendDelete.pb.h"
#include "CirrelSnsFriendResponse.pb.h"
#include "CirrelProfilePortraitGet.pb.h"
#include "CirrelProfilePortraitSet.pb.h"
#include "CirrelSnsFriendCheck.pb.h"
#include "CirrelSnsFriendGetAll.pb.h"
#include "CirrelSnsFriendGetList.pb.h"
#include "CirrelSnsFriendUpdate.pb.h"
#include "CirrelSnsGroupAdd.pb.h"
#include "CirrelSnsGroupDelete.pb.h"
#include "CirrelSnsGroupGet.pb.h"
#include "CirrelSnsGroupUpdate.pb.h"
#include "CirrelProfileSearchByNick.pb.h"
#include "CirrelSnsDecideDelete.pb.h"
#include "CirrelSnsFutureFriendGet.pb.h"
#include "CirrelSnsPendencyDelete.pb.h"
#include "CirrelSnsPendencyGet.pb.h"
#include "CirrelSnsPendencyReport.pb.h"
#include "CirrelSnsRecommendDelete.pb.h"
#include "CirrelSnsRecommendReport.pb.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "testnet/imserver/ImServerImpl.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzQuiet.h"

namespace access_point_relations_fuzz {

// The account that sends every request; the other three ids exist only as its counterparts in the
// relation records.
constexpr uint64_t kSelf = 10001;
// Friend of kSelf in both directions, and the only id filed in its friend group.
constexpr uint64_t kFriend = 20001;
// Has a request waiting with kSelf while also being on its black list, so handlers meet an account
// that is in both states at once.
constexpr uint64_t kStranger = 30001;
// On the black list of kSelf, yet holding a request that kSelf sent.
constexpr uint64_t kBlocked = 40001;

// The reply parses as the command's reply and names a status.
template <class Rsp>
void checkReply(const std::string& data) {
  // Being readable and naming a status is enough; which status it names is not checked, so an
  // error reply passes.
  Rsp rsp;
  FUZZ_CHECK(imcore::parseFramedSsoMessage(data, rsp));
  // The reply messages name their status field in one of two ways. The requires test picks the
  // accessor that exists for Rsp, and the branch not taken is discarded at instantiation, so it
  // need not compile for that type. A reply type with neither accessor fails to build.
  if constexpr (requires { rsp.str_action_status(); }) {
    FUZZ_CHECK(!rsp.str_action_status().empty());
  } else {
    FUZZ_CHECK(!rsp.bytes_action_status().empty());
  }
}

// Whether the body is a request of the command at all.
template <class Req>
bool parsesAs(const std::string& body) {
  // Parses with the same framing as the reply check, into a message that is thrown away; only the
  // success of the parse matters.
  Req req;
  return imcore::parseFramedSsoMessage(body, req);
}

// Pairs a command's name with parsers already instantiated for its messages, so the entry point
// can stay free of message types.
struct Command {
  const char* name;
  void (*check)(const std::string&);
  bool (*parses)(const std::string&);
};

namespace cirrel = Corvane::Cirrel;
// The first input byte indexes this table, so a new entry changes the command that saved inputs
// reach, even when it is added at the end, because the divisor changes. The name is used both to
// find the handler and to fill the request, and the two templates beside it must be of the same
// command, or valid replies would be judged by the wrong message type.
const Command kCommands[] = {
    {"Profile.PortraitSet_PB", checkReply<cirrel::Profile::PortraitSet::RspBody>,
     parsesAs<cirrel::Profile::PortraitSet::ReqBody>},
    {"Profile.PortraitGet_PB", checkReply<cirrel::Profile::PortraitGet::RspBody>,
     parsesAs<cirrel::Profile::PortraitGet::ReqBody>},
    {"Sns.FriendGetList_PB", checkReply<cirrel::Sns::FriendGetList::RspBody>,
     parsesAs<cirrel::Sns::FriendGetList::ReqBody>},
    {"Sns.FriendUpdate_PB", checkReply<cirrel::Sns::FriendUpdate::RspBody>,
     parsesAs<cirrel::Sns::FriendUpdate::ReqBody>},
    {"Sns.GroupAdd_PB", checkReply<cirrel::Sns::GroupAdd::RspBody>,
     parsesAs<cirrel::Sns::GroupAdd::ReqBody>},
    {"Sns.GroupDelete_PB", checkReply<cirrel::Sns::GroupDelete::RspBody>,
     parsesAs<cirrel::Sns::GroupDelete::ReqBody>},
    {"Sns.GroupGet_PB", checkReply<cirrel::Sns::GroupGet::RspBody>,
     parsesAs<cirrel::Sns::GroupGet::ReqBody>},
    {"Sns.GroupUpdate_PB", checkReply<cirrel::Sns::GroupUpdate::RspBody>,
     parsesAs<cirrel::Sns::GroupUpdate::ReqBody>},
    {"Sns.FriendGetAll_PB", checkReply<cirrel::Sns::FriendGetAll::RspBody>,
     parsesAs<cirrel::Sns::FriendGetAll::ReqBody>},
    {"Sns.FriendCheck_PB", checkReply<cirrel::Sns::FriendCheck::RspBody>,
     parsesAs<cirrel::Sns::FriendCheck::ReqBody>},
    {"Sns.FriendAdd_PB", checkReply<cirrel::Sns::FriendAdd::RspBody>,
     parsesAs<cirrel::Sns::FriendAdd::ReqBody>},
    {"Sns.FriendDelete_PB", checkReply<cirrel::Sns::FriendDelete::RspBody>,
     parsesAs<cirrel::Sns::FriendDelete::ReqBody>},
    {"Sns.FriendResponse_PB", checkReply<cirrel::Sns::FriendResponse::RspBody>,
     parsesAs<cirrel::Sns::FriendResponse::ReqBody>},
    {"Sns.BlackListAdd_PB", checkReply<cirrel::Sns::BlackListAdd::RspBody>,
     parsesAs<cirrel::Sns::BlackListAdd::ReqBody>},
    {"Sns.BlackListDelete_PB", checkReply<cirrel::Sns::BlackListDelete::RspBody>,
     parsesAs<cirrel::Sns::BlackListDelete::ReqBody>},
    {"Sns.BlackListGet_PB", checkReply<cirrel::Sns::BlackListGet::RspBody>,
     parsesAs<cirrel::Sns::BlackListGet::ReqBody>},
    {"Sns.PendencyGet_PB", checkReply<cirrel::Sns::PendencyGet::RspBody>,
     parsesAs<cirrel::Sns::PendencyGet::ReqBody>},
    {"Sns.PendencyReport_PB", checkReply<cirrel::Sns::PendencyReport::RspBody>,
     parsesAs<cirrel::Sns::PendencyReport::ReqBody>},
    {"Sns.RecommendReport_PB", checkReply<cirrel::Sns::RecommendReport::RspBody>,
     parsesAs<cirrel::Sns::RecommendReport::ReqBody>},
    {"Sns.PendencyDelete_PB", checkReply<cirrel::Sns::PendencyDelete::RspBody>,
     parsesAs<cirrel::Sns::PendencyDelete::ReqBody>},
    {"Sns.RecommendDelete_PB", checkReply<cirrel::Sns::RecommendDelete::RspBody>,
     parsesAs<cirrel::Sns::RecommendDelete::ReqBody>},
    {"Sns.DecideDelete_PB", checkReply<cirrel::Sns::DecideDelete::RspBody>,
     parsesAs<cirrel::Sns::DecideDelete::ReqBody>},
    {"Sns.FutureFriendGet_PB", checkReply<cirrel::Sns::FutureFriendGet::RspBody>,
     parsesAs<cirrel::Sns::FutureFriendGet::ReqBody>},
    {"Profile.SearchByNick_PB", checkReply<cirrel::Profile::SearchByNick::RspBody>,
     parsesAs<cirrel::Profile::SearchByNick::ReqBody>},
};

}  // namespace access_point_relations_fuzz

// Runs one request per input: it resets the record, copies the handler out, calls it without the
// lock, then judges the answer or the lack of one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace aprf = access_point_relations_fuzz;
  // Initialized once per process, so the quieting calls are not repeated for each input.
  static const bool quiet = (FuzzQuietProtobuf(), FuzzQuietConsole(), true);
  (void)quiet;
  // Shared by all inputs and never deleted. Whatever a handler may change in it therefore outlives
  // the input unless the block below puts it back.
  static testnet::ImServer::Impl* server = [] {
    auto* s = new testnet::ImServer::Impl();
    s->installRelationHandlers();
    return s;
  }();
  // One byte is enough to pick a command; an input of that length sends an empty body.
  if (size == 0) return 0;
  // With 24 entries, a first byte of 26 wraps to entry 2, Sns.FriendGetList_PB.
  const aprf::Command& command = aprf::kCommands[data[0] % std::size(aprf::kCommands)];
  {
    // Every input starts from the same record: two friends, one group.
    std::lock_guard<std::mutex> lock(server->mutex);
    // Everything below relies on this: operator[] then creates each account's record anew, so no
    // friend, request or tag of an earlier input remains.
    server->relations.clear();
    // Friendship is kept as one entry in each account's record, so both sides are filled in to
    // make it mutual.
    server->relations[aprf::kSelf].friends.emplace(aprf::kFriend, testnet::RelationFriend());
    server->relations[aprf::kFriend].friends.emplace(aprf::kSelf, testnet::RelationFriend());
    // Refers to a friend by id, so it must name one that was entered above for the group to agree
    // with the friend list.
    server->relations[aprf::kSelf].friendGroups["classmates"] = {aprf::kFriend};
    server->relations[aprf::kSelf].friendListTimestamp = 70;
    server->relations[aprf::kSelf].friendListInfoSeq = 8;
    // Requests are filed with the account that received them, under the id of the sender; this is
    // one that kSelf can answer.
    server->relations[aprf::kSelf].requestsFrom[aprf::kStranger] = testnet::RelationRequest();
    server->relations[aprf::kSelf].blackList = {aprf::kBlocked, aprf::kStranger};
    // Set on the stranger alone; the other accounts are left without this tag.
    server->relations[aprf::kStranger].profileTags["Tag_Profile_IM_AllowType"] =
        "AllowType_Type_NeedConfirm";
    // The stranger and the friend share a nickname, so it alone does not identify one account.
    server->relations[aprf::kStranger].profileTags["Tag_Profile_IM_Nick"] = "Al";
    server->relations[aprf::kFriend].profileTags["Tag_Profile_IM_Nick"] = "Al";
    // The opposite direction of the request above: one sent by kSelf lies in the receiver's
    // record, not in its own.
    server->relations[aprf::kBlocked].requestsFrom[aprf::kSelf] = testnet::RelationRequest();
    server->relations[aprf::kSelf].recommendations[aprf::kStranger] = 5;
    server->relations[aprf::kSelf].decisions[aprf::kBlocked] = 6;
    // Relation changes queue notices here, and the server lives on between inputs, so without this
    // the queues would carry over and grow during a long run.
    server->offlineQueues.clear();
    server->friendPageSize = 1;
  }
  testnet::SsoHandler handler;
  {
    // Holds the lock only for the lookup and the copy. at() throws for a name without a handler,
    // so a table entry that was not installed shows up at once.
    std::lock_guard<std::mutex> lock(server->mutex);
    handler = server->handlers.at(command.name);
  }
  testnet::SsoRequestRecord request;
  request.command = command.name;
  // The asker is fixed, unlike the body, because the record above is built around this account.
  request.account = std::to_string(aprf::kSelf);
  // Skips the command byte; all the remaining bytes are the framed body, passed on unchanged even
  // when they form no valid request.
  request.body.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::optional<testnet::SsoReply> reply = handler(request);
  if (!reply) {
    // Only a body that is no request goes unanswered.
    FUZZ_CHECK(!command.parses(request.body));
    return 0;
  }
  // Reached only with a reply in hand, so even a body that does not parse must, if answered, get a
  // well-formed reply of the chosen command.
  command.check(reply->data);
  return 0;
}
