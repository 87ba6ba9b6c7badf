/*
 * Fills the public friendship records from the core's records, gives some of them a text form and
 * lists the archived fields of those built on ZELCodingModel. Data flows one way here, from core
 * to public record, and each fill overwrites the fields it names. Texts and numbers are copied as
 * they come, while nested profiles become new ZELUserProfile objects and relation texts become
 * numbers.
 */
#include "imkit/Vossa/source/ZELFriendRecords.h"

#include <array>
#include <string_view>

#include "platform/Text.h"

// These tables repeat the field names declared in the header, so a field added to one of these
// classes needs an entry here as well to be archived.
PLAT_RECORD_FIELDS(ZELAddFriendRequest, ZELCodingModel, PLAT_FIELD(identifier), PLAT_FIELD(remark),
                   PLAT_FIELD(addWording), PLAT_FIELD(addSource), PLAT_FIELD(friendGroup))

PLAT_RECORD_FIELDS(ZELFriendMetaInfo, ZELCodingModel, PLAT_FIELD(timestamp), PLAT_FIELD(infoSeq),
                   PLAT_FIELD(nextSeq), PLAT_FIELD(recover))

PLAT_RECORD_FIELDS(ZELFriendPendencyMeta, ZELCodingModel, PLAT_FIELD(seq), PLAT_FIELD(timestamp),
                   PLAT_FIELD(numPerPage), PLAT_FIELD(unReadCnt))

PLAT_RECORD_FIELDS(ZELFriendPendencyItem, ZELCodingModel, PLAT_FIELD(identifier),
                   PLAT_FIELD(addTime), PLAT_FIELD(addSource), PLAT_FIELD(addWording),
                   PLAT_FIELD(nickname), PLAT_FIELD(type))

PLAT_RECORD_FIELDS(ZELFriendFutureMeta, ZELCodingModel, PLAT_FIELD(directionType),
                   PLAT_FIELD(reqNum), PLAT_FIELD(timestamp), PLAT_FIELD(pendencySeq),
                   PLAT_FIELD(recommendSeq), PLAT_FIELD(decideSeq), PLAT_FIELD(pendencyUnReadCnt),
                   PLAT_FIELD(recommendUnReadCnt), PLAT_FIELD(decideUnReadCnt),
                   PLAT_FIELD(currentPendencyTimestamp), PLAT_FIELD(currentRecommendTimestamp),
                   PLAT_FIELD(currentDecideTimestamp))

PLAT_RECORD_FIELDS(ZELFriendFutureItem, ZELCodingModel, PLAT_FIELD(type), PLAT_FIELD(identifier),
                   PLAT_FIELD(profile), PLAT_FIELD(addTime), PLAT_FIELD(addSource),
                   PLAT_FIELD(addWording), PLAT_FIELD(recommendTags))

PLAT_RECORD_FIELDS(ZELFriendGroup, ZELCodingModel, PLAT_FIELD(name), PLAT_FIELD(userCnt),
                   PLAT_FIELD(friends))

PLAT_RECORD_FIELDS(ZELFriendGroupWithProfiles, ZELFriendGroup, PLAT_FIELD(profiles))

namespace {

// The relation texts in the order of their result types.
constexpr std::array<std::string_view, 4> kRelations = {
    "CheckResult_Type_NoRelation", "CheckResult_Type_AWithB", "CheckResult_Type_BWithA",
    "CheckResult_Type_BothWay"};

// Every call makes its own object, so two records filled from the same core profile do not share
// one.
std::shared_ptr<ZELUserProfile> profileOf(const imcore::FriendProfile& core) {
  auto profile = std::make_shared<ZELUserProfile>();
  profile->initWithIMCore(core);
  return profile;
}

}  // namespace

// Keeps only who the result is about and how it ended; the rest of the core profile is dropped.
// ZELFriendshipManager passes this method to convertAll as a member pointer, so its signature has
// to stay in step with that use.
void ZELFriendResult::fillFromIMCore(const imcore::FriendProfile& result) {
  identifier = result.identifier;
  status = static_cast<int64_t>(result.resultCode);
}

std::string ZELAddFriendRequest::description() const {
  // The c_str() pointers stay valid because temporaries live until the end of the full expression;
  // formatting must finish within this statement.
  return plat::text::format(
      "ZELAddFriendRequest:identifier=%s remark=%s addWording=%s addSource=%s friendGroup=%s",
      ZELDescribe(identifier).c_str(), ZELDescribe(remark).c_str(), ZELDescribe(addWording).c_str(),
      ZELDescribe(addSource).c_str(), ZELDescribe(friendGroup).c_str());
}

std::string ZELFriendResponse::description() const {
  // The cast matches %lld on platforms where int64_t is long rather than long long.
  return plat::text::format("ZELFriendResponse:identifier=%s remark=%s responseType=%lld",
                            ZELDescribe(identifier).c_str(), ZELDescribe(remark).c_str(),
                            static_cast<long long>(responseType));
}

void ZELFriendMetaInfo::fillFromIMCore(const imcore::FriendMetaInfo& meta) {
  timestamp = meta.timestamp;
  infoSeq = meta.infoSeq;
  nextSeq = meta.nextSeq;
  recover = meta.recover;
}

std::string ZELFriendMetaInfo::description() const {
  return plat::text::format("ZELFriendMetaInfo:timestamp=%llu infoSeq=%llu nextSeq=%llu recover=%d",
                            static_cast<unsigned long long>(timestamp),
                            static_cast<unsigned long long>(infoSeq),
                            static_cast<unsigned long long>(nextSeq), recover ? 1 : 0);
}

void ZELFriendPendencyMeta::fillFromIMCore(const imcore::FriendPendencyMeta& meta) {
  seq = meta.seq;
  timestamp = meta.timestamp;
  numPerPage = meta.numPerPage;
  unReadCnt = meta.unReadCnt;
}

void ZELFriendPendencyItem::fillFromIMCore(const imcore::FriendPendencyItem& item) {
  identifier = item.identifier;
  addTime = item.addTime;
  addSource = item.addSource;
  addWording = item.addWording;
  nickname = item.nickname;
  type = item.type;
}

void ZELFriendFutureMeta::fillFromIMCore(const imcore::FutureFriendMeta& meta) {
  directionType = meta.directionType;
  reqNum = meta.reqNum;
  timestamp = meta.timestamp;
  pendencySeq = meta.pendencySeq;
  recommendSeq = meta.recommendSeq;
  decideSeq = meta.decideSeq;
  pendencyUnReadCnt = meta.pendencyUnReadCnt;
  recommendUnReadCnt = meta.recommendUnReadCnt;
  decideUnReadCnt = meta.decideUnReadCnt;
  currentPendencyTimestamp = meta.currentPendencyTimestamp;
  currentRecommendTimestamp = meta.currentRecommendTimestamp;
  currentDecideTimestamp = meta.currentDecideTimestamp;
}

void ZELFriendFutureItem::fillFromIMCore(const imcore::FriendFutureItem& item) {
  // The type has to be set first, because the branch below reads it.
  type = item.type;
  identifier = item.identifier;
  addTime = item.addTime;
  profile = profileOf(item.profile);
  // Type 0x4 takes the tags; 0x1, 0x2 and 0x8 take source and wording. The fields of the other
  // branch are not touched, so they are nil only if the record was fresh.
  if (type == kRecommendType) {
    recommendTags = item.recommendTags;
  } else {
    addSource = item.addSource;
    addWording = item.addWording;
  }
}

std::string ZELFriendFutureItem::description() const {
  return plat::text::format(
      "ZELFriendFutureItem:type=%lld identifier=%s profile=%s addTime=%llu addSource=%s "
      "addWording=%s recommendTags=%s",
      static_cast<long long>(type), ZELDescribe(identifier).c_str(),
      profile ? profile->description().c_str() : kZELNilText,
      static_cast<unsigned long long>(addTime), ZELDescribe(addSource).c_str(),
      ZELDescribe(addWording).c_str(), ZELDescribe(recommendTags).c_str());
}

void ZELFriendGroup::fillFromIMCore(const imcore::FriendGroup& group) {
  name = group.name;
  userCnt = group.userCnt;
  friends = group.identifiers;
}

void ZELFriendGroupWithProfiles::fillFromIMCore(const imcore::FriendGroup& group) {
  // The base name is needed: an unqualified call would be this method calling itself. The method
  // is not virtual, so a fill through a ZELFriendGroup reference sets the name, count and
  // identifiers but no profiles.
  ZELFriendGroup::fillFromIMCore(group);
  std::vector<std::shared_ptr<ZELUserProfile>> list;
  list.reserve(group.profiles.size());
  for (const imcore::FriendProfile& core : group.profiles) list.push_back(profileOf(core));
  // After a fill the optional always holds a list, an empty one for a group without profiles; nil
  // means that no fill has taken place.
  profiles = std::move(list);
}

void ZELCheckFriendResult::fillFromIMCore(const imcore::FriendProfile& result) {
  identifier = result.identifier;
  status = static_cast<int64_t>(result.resultCode);
  // In a check result the core carries the relation text in responseAction, the same field that
  // DoResponse uses for the answer it sends.
  resultType = resultTypeOf(result.responseAction);
}

int64_t ZELCheckFriendResult::resultTypeOf(const std::string& relation) {
  for (size_t i = 0; i < kRelations.size(); ++i) {
    // The index is the result, so the order of kRelations must not change:
    // "CheckResult_Type_BWithA" matches at i = 2 and gives 2. The comparison is exact, including
    // case.
    if (relation == kRelations[i]) return static_cast<int64_t>(i);
  }
  // An unknown text cannot be told from a real "no relation" by this value alone.
  return 0;
}
