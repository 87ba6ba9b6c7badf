// The four records every room command and push is built on: the request
// record (tagCsCmdDataSend), the reply record (tagCsCmdDataReply), the push
// record (tagScPushDataRecv) and the push reply record (tagScPushDataReply),
// with the optional simple body extension a request may carry into the
// protobuf access head. Each command family derives its own records from
// these, adding its fields after the base ones.
//
// Records are counted bi objects (tag_st_obj): born with one reference owned
// by the creator, destroyed by the Release that reaches 0.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/tag_st_obj.h"

// Every request is sent up to this many times, this many milliseconds apart.
inline constexpr uint32_t kCsCmdTryCount = 10;
inline constexpr uint32_t kCsCmdRetryInterval = 1000;
// The hello is sent once and times out after about two seconds.
inline constexpr uint32_t kHelloTryCount = 1;
inline constexpr uint32_t kHelloRetryInterval = 2000;

// Three values a request job may carry into the protobuf access head; bit i
// of the mask marks value i + 1 present (only present values are sent).
inline constexpr uint32_t kSimpleBodyExtValue1 = 0x1;
inline constexpr uint32_t kSimpleBodyExtValue2 = 0x2;
inline constexpr uint32_t kSimpleBodyExtValue3 = 0x4;
struct tagSimpleBodyExt : public tag_st_obj {
  uint32_t dwMask = 0;
  uint32_t dwValue1 = 0;
  uint32_t dwValue2 = 0;
  uint32_t dwValue3 = 0;
};

// Head of every request record. The held further record (tag_pt_obj) is the
// optional body extension.
struct tagCsCmdDataSend : public tag_pt_obj {
  tagCsCmdDataSend(uint16_t subCmdSend, uint16_t subCmdReply, uint32_t tryCount = kCsCmdTryCount,
                   uint32_t retryInterval = kCsCmdRetryInterval)
      : wSubCmdSend(subCmdSend),
        wSubCmdReply(subCmdReply),
        dwTryCount(tryCount),
        dwRetryInterval(retryInterval) {}

  // Holds `ext` (null drops the one held).
  void SetBodyExt(tagSimpleBodyExt* ext) { SetPtObj(ext); }
  tagSimpleBodyExt* GetBodyExt() const { return dynamic_cast<tagSimpleBodyExt*>(GetPtObj()); }

  uint16_t wSubCmdSend;
  // The sub-command the reply must carry; replies are matched on it.
  uint16_t wSubCmdReply;
  uint32_t dwTryCount;
  // Milliseconds between two sends of the same frame.
  uint32_t dwRetryInterval;
  // Written by the command processor when the frame is queued.
  uint32_t dwCookie = 0;
  tag_bi_buf bufData;
};

// The result codes by which a room server refuses the user (a hello or a
// full member list answered with one of them).
inline bool AVGIsRefusalCode(int32_t code) { return code == -8 || code == -10 || code == -11 || code == -12; }

// Which receive path a reply or push came by.
inline constexpr uint8_t kChannelMarkChannel = 0;
inline constexpr uint8_t kChannelMarkMerged = 1;

// Head of every reply record.
struct tagCsCmdDataReply : public tag_pt_obj {
  explicit tagCsCmdDataReply(uint16_t subCmdReply) : wSubCmdReply(subCmdReply) {}

  uint16_t wSubCmdReply;
  // The server's result from the frame head; 1 until a reply fills it, 0 is
  // success.
  uint32_t nResult = 1;
  tag_bi_stru16 strRetMsg;
  tag_bi_buf bufData;
  uint8_t cChannelMark = kChannelMarkChannel;
};

// Head of every push record.
struct tagScPushDataRecv : public tag_pt_obj {
  tag_bi_buf bufData;
  uint8_t cChannelMark = kChannelMarkChannel;
};

// Head of every push reply record.
struct tagScPushDataReply : public tag_pt_obj {
  explicit tagScPushDataReply(uint16_t subCmdReply = 0) : wSubCmdReply(subCmdReply) {}

  uint16_t wSubCmdReply;
  // Carried in the push reply frame head; 1 for every reply of the kit.
  uint32_t nResult = 1;
  // Sent as the body when the reply goes out without a codec.
  tag_bi_buf bufBody;
  uint32_t dwReplyValue = 0;
};
