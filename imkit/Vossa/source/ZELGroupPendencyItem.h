// The join applications and invitations of the public group interface:
// ZELGroupPendencyOption (where a page starts and how long it is),
// ZELGroupPendencyMeta (the paging state delivered with a page) and
// ZELGroupPendencyItem (one entry). Archived through ZELCodingModel; fresh
// records hold 0 and nil everywhere. Answering an entry belongs to the
// group manager.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "imkit/Vossa/source/ZELCodingModel.h"
#include "imkit/imcore/src/group_manager_proto/GroupRecords.h"

class ZELGroupPendencyOption : public ZELCodingModel {
 public:
  PLAT_RECORD(ZELGroupPendencyOption)
  uint64_t timestamp = 0;
  uint32_t numPerPage = 0;
};

class ZELGroupPendencyMeta : public ZELCodingModel {
 public:
  PLAT_RECORD(ZELGroupPendencyMeta)
  uint64_t nextStartTime = 0;
  uint64_t readTimeSeq = 0;
  uint32_t unReadCnt = 0;

  void fillFromIMCore(const imcore::GroupPendencyMeta& meta);
};

class ZELGroupPendencyItem : public ZELCodingModel {
 public:
  PLAT_RECORD(ZELGroupPendencyItem)
  ZELData auth;
  ZELText groupId;
  ZELText fromUser;
  ZELText toUser;
  uint64_t addTime = 0;
  int64_t getType = 0;  // 0 join application, 1 invitation
  int64_t handleStatus = 0;
  int64_t handleResult = 0;
  ZELText requestMsg;
  ZELText handledMsg;
  // The signed-in user to whom the entry was delivered.
  ZELText selfIdentifier;

  void fillFromIMCore(const imcore::GroupPendencyItem& item);

  // Answers the entry for its selfIdentifier's core user: getType 0 a join
  // application, 1 an invitation, any other 6017. Without selfIdentifier
  // the failure block gets 6014 "sdk not login" at once. A nil reply is "".
  using Succ = std::function<void()>;
  using Fail = std::function<void(int code, const std::string& text)>;
  void accept(const ZELText& msg, Succ succ, Fail fail) const;
  void refuse(const ZELText& msg, Succ succ, Fail fail) const;

 private:
  void answer(const ZELText& msg, bool accepted, Succ succ, Fail fail) const;
};
