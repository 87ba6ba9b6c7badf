// The records of the public friendship interface besides the profile:
// per-user results and relation checks, friend requests and answers, the
// pages of the friend list, of pending requests and of future friends, and
// friend groups. Records on ZELCodingModel archive every field; the others
// are plain. Fresh records hold 0, false and nil unless a field says
// otherwise. The fill operations convert the core's records.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imkit/Vossa/source/ZELCodingModel.h"
#include "imkit/Vossa/source/ZELUserProfile.h"
#include "imkit/imcore/src/friendship_manager/FriendProfile.h"
#include "imkit/imcore/src/friendship_manager/FriendshipRecords.h"

struct ZELFriendResult {
  ZELText identifier;
  int64_t status = 0;  // 0 success

  void fillFromIMCore(const imcore::FriendProfile& result);
};

class ZELAddFriendRequest : public ZELCodingModel {
 public:
  PLAT_RECORD(ZELAddFriendRequest)
  ZELText identifier;  // a request without one is not sent
  ZELText remark;
  ZELText addWording;
  ZELText addSource;
  ZELText friendGroup;

  std::string description() const;
};

struct ZELFriendResponse {
  ZELText identifier;
  ZELText remark;
  int64_t responseType = 0;  // 0 agree, 1 agree and add, 2 reject

  std::string description() const;
};

class ZELFriendMetaInfo : public ZELCodingModel {
 public:
  PLAT_RECORD(ZELFriendMetaInfo)
  uint64_t timestamp = 0;
  uint64_t infoSeq = 0;
  uint64_t nextSeq = 0;
  bool recover = false;

  void fillFromIMCore(const imcore::FriendMetaInfo& meta);
  std::string description() const;
};

class ZELFriendPendencyMeta : public ZELCodingModel {
 public:
  PLAT_RECORD(ZELFriendPendencyMeta)
  uint64_t seq = 0;
  uint64_t timestamp = 0;
  uint64_t numPerPage = 0;
  uint64_t unReadCnt = 0;

  void fillFromIMCore(const imcore::FriendPendencyMeta& meta);
};

class ZELFriendPendencyItem : public ZELCodingModel {
 public:
  PLAT_RECORD(ZELFriendPendencyItem)
  ZELText identifier;
  uint64_t addTime = 0;
  ZELText addSource;
  ZELText addWording;
  ZELText nickname;
  int64_t type = 0;  // 1 came in, 2 sent out, 3 both

  void fillFromIMCore(const imcore::FriendPendencyItem& item);
};

class ZELFriendFutureMeta : public ZELCodingModel {
 public:
  PLAT_RECORD(ZELFriendFutureMeta)
  int64_t directionType = 1;  // 1 up, 2 down
  uint64_t reqNum = 10;
  uint64_t timestamp = 0;
  uint64_t pendencySeq = 0;
  uint64_t recommendSeq = 0;
  uint64_t decideSeq = 0;
  uint64_t pendencyUnReadCnt = 0;
  uint64_t recommendUnReadCnt = 0;
  uint64_t decideUnReadCnt = 0;
  uint64_t currentPendencyTimestamp = 0;
  uint64_t currentRecommendTimestamp = 0;
  uint64_t currentDecideTimestamp = 0;

  void fillFromIMCore(const imcore::FutureFriendMeta& meta);
};

class ZELFriendFutureItem : public ZELCodingModel {
 public:
  PLAT_RECORD(ZELFriendFutureItem)
  static constexpr int64_t kRecommendType = 0x4;

  int64_t type = 0;  // 0x1 came in, 0x2 sent out, 0x4 recommendation, 0x8 decision
  ZELText identifier;
  std::shared_ptr<ZELUserProfile> profile;
  uint64_t addTime = 0;
  // Every kind but recommendations.
  ZELText addSource;
  ZELText addWording;
  // Recommendations only: tag -> text.
  ZELDictionary recommendTags;

  void fillFromIMCore(const imcore::FriendFutureItem& item);
  std::string description() const;
};

class ZELFriendGroup : public ZELCodingModel {
 public:
  PLAT_RECORD(ZELFriendGroup)
  ZELText name;
  uint64_t userCnt = 0;
  ZELTextArray friends;  // identifiers

  void fillFromIMCore(const imcore::FriendGroup& group);
};

class ZELFriendGroupWithProfiles : public ZELFriendGroup {
 public:
  PLAT_RECORD(ZELFriendGroupWithProfiles)
  std::optional<std::vector<std::shared_ptr<ZELUserProfile>>> profiles;

  void fillFromIMCore(const imcore::FriendGroup& group);
};

struct ZELFriendCheckInfo {
  ZELTextArray users;
  int64_t checkType = 0;  // 1 one way, 2 and any other value both ways
};

struct ZELCheckFriendResult {
  ZELText identifier;
  // 0 no relation, 1 A with B, 2 B with A, 3 both ways.
  int64_t resultType = 0;
  int64_t status = 0;  // 0 success

  void fillFromIMCore(const imcore::FriendProfile& result);
  // The relation of a check result's relation text; 0 for a text it does
  // not know.
  static int64_t resultTypeOf(const std::string& relation);
};
