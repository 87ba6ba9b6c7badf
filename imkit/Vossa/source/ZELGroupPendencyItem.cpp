#include "imkit/Vossa/source/ZELGroupPendencyItem.h"

PLAT_RECORD_FIELDS(ZELGroupPendencyOption, ZELCodingModel, PLAT_FIELD(timestamp),
                   PLAT_FIELD(numPerPage))

PLAT_RECORD_FIELDS(ZELGroupPendencyMeta, ZELCodingModel, PLAT_FIELD(nextStartTime),
                   PLAT_FIELD(readTimeSeq), PLAT_FIELD(unReadCnt))

PLAT_RECORD_FIELDS(ZELGroupPendencyItem, ZELCodingModel, PLAT_FIELD(auth), PLAT_FIELD(groupId),
                   PLAT_FIELD(fromUser), PLAT_FIELD(toUser), PLAT_FIELD(addTime),
                   PLAT_FIELD(getType), PLAT_FIELD(handleStatus), PLAT_FIELD(handleResult),
                   PLAT_FIELD(requestMsg), PLAT_FIELD(handledMsg), PLAT_FIELD(selfIdentifier))

void ZELGroupPendencyMeta::fillFromIMCore(const imcore::GroupPendencyMeta& meta) {
  nextStartTime = meta.nextStartTime;
  readTimeSeq = meta.readTimeSeq;
  unReadCnt = meta.unReadCnt;
}

void ZELGroupPendencyItem::fillFromIMCore(const imcore::GroupPendencyItem& item) {
  groupId = item.groupId;
  fromUser = item.fromUser;
  toUser = item.toUser;
  addTime = item.addTime;
  getType = item.getType;
  handleStatus = item.handleStatus;
  handleResult = item.handleResult;
  requestMsg = item.requestMsg;
  handledMsg = item.handledMsg;
  auth = item.auth;
  selfIdentifier = item.selfIdentifier;
}
