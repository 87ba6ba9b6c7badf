// The element classes of a public message: ZELElem, the base of the twelve
// kinds (text, image, voice clip, file, custom data, face, location, video,
// and the notices only the server sends: group tips, group system notices,
// relation changes and profile changes), with the version and member
// records they carry. They are plain value holders: ZELMessage copies them
// into the core's record on addElem and builds new ones on getElem.
//
// The download, answer and progress operations work for the signed-in user
// named by `selfIdentifier`, which getElem sets; an element the application
// made itself has none, and then they fail at once with 6014. Their blocks
// run on the main loop, except refusals reported by the core itself, which
// run at once on the calling thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imkit/Vossa/source/ZELCodingModel.h"

class ZELUserProfile;
class ZELGroupMemberInfo;

namespace imcore {
struct GroupTipsElem;
}

// Codes and texts of the element operations.
inline constexpr int32_t kErrElemDownload = 6003;
inline constexpr int32_t kErrElemHttp = 6010;
inline constexpr int32_t kErrElemAnswerType = 6016;
inline constexpr const char* kTextUuidIllegal = "uuid illegal, cannot download";
inline constexpr const char* kTextCannotDownload = "cannot download";
inline constexpr const char* kTextWriteFailed = "write to path failed";
inline constexpr const char* kTextHttpFail = "HTTP FAIL %d";
inline constexpr const char* kTextAnswerType =
    "type should be ZEL_GROUP_SYSTEM_ADD_GROUP_REQUEST_TYPE or "
    "ZEL_GROUP_SYSTEM_INVITED_TO_GROUP_TYPE";
// Seconds a download request may go without progress.
inline constexpr double kElemDownloadTimeoutSeconds = 300;

// What a download's uuid names.
inline constexpr uint32_t kDownloadSnapshot = 0;
inline constexpr uint32_t kDownloadFile = 1;
inline constexpr uint32_t kDownloadVideo = 2;
inline constexpr uint32_t kDownloadSound = 3;

// Group system notices that can be answered.
inline constexpr int64_t ZEL_GROUP_SYSTEM_ADD_GROUP_REQUEST_TYPE = 1;
inline constexpr int64_t ZEL_GROUP_SYSTEM_INVITED_TO_GROUP_TYPE = 12;

using ZELSucc = std::function<void()>;
using ZELDataSucc = std::function<void(const std::string& data)>;
using ZELFail = std::function<void(int code, const std::string& text)>;

// The object form of a download's callbacks.
class ZELElemCallback {
 public:
  virtual ~ZELElemCallback() = default;
  virtual void onSucc() {}
  virtual void onSucc(const std::string& data) { (void)data; }
  virtual void onErr(int code, const std::string& errMsg) { (void)code, (void)errMsg; }
};

class ZELElem {
 public:
  virtual ~ZELElem() = default;
  virtual std::string description() const;
};

class ZELTextElem : public ZELElem {
 public:
  ZELText text;
  std::string description() const override;
};

class ZELImage {
 public:
  ZELText uuid;
  int64_t type = 0;  // 1 as sent, 2 thumbnail, 4 large
  int32_t size = 0;
  int32_t width = 0;
  int32_t height = 0;
  ZELText url;
  // Fetches `url` (no signed-in user needed) and writes it to the path.
  void getImage(const std::string& path, ZELSucc succ, ZELFail fail) const;
  void getImage(const std::string& path, std::shared_ptr<ZELElemCallback> cb) const;
  std::string description() const;
};

class ZELImageElem : public ZELElem {
 public:
  ZELText path;
  std::vector<std::shared_ptr<ZELImage>> imageList;
  uint32_t taskId = 0;
  int64_t level = 1;
  int64_t format = 0;
  ZELText selfIdentifier;
  uint32_t getUploadingProgress() const;
  std::string description() const override;
  // Appends the version `type` (1 as sent, 2 thumbnail, 4 large) of the
  // stored picture `pictureId`, with its uuid "%x_%s" of type and id; a
  // version without an address is left out.
  void addImageVersion(int64_t type, uint32_t height, uint32_t width, uint32_t size,
                       const std::string& url, const std::string& pictureId);
};

class ZELSoundElem : public ZELElem {
 public:
  uint32_t taskId = 0;
  ZELText path;
  ZELData data;
  ZELText uuid;
  int32_t dataSize = 0;
  int32_t second = 0;
  ZELText selfIdentifier;
  void getSoundToFile(const std::string& path, ZELSucc succ, ZELFail fail) const;
  void getSoundToFile(const std::string& path, std::shared_ptr<ZELElemCallback> cb) const;
  void getSound(ZELDataSucc succ, ZELFail fail) const;
  void getSound(std::shared_ptr<ZELElemCallback> cb) const;
  uint32_t getUploadingProgress() const;
  std::string description() const override;
};

class ZELFileElem : public ZELElem {
 public:
  uint32_t taskId = 0;
  ZELText path;
  ZELData data;
  ZELText uuid;
  int32_t fileSize = 0;
  ZELText filename;
  ZELText selfIdentifier;
  void getToFile(const std::string& path, ZELSucc succ, ZELFail fail) const;
  void getToFile(const std::string& path, std::shared_ptr<ZELElemCallback> cb) const;
  void getFileData(ZELDataSucc succ, ZELFail fail) const;
  uint32_t getUploadingProgress() const;
  std::string description() const override;
};

class ZELLocationElem : public ZELElem {
 public:
  ZELText desc;
  double latitude = 0;
  double longitude = 0;
  std::string description() const override;
};

class ZELCustomElem : public ZELElem {
 public:
  ZELData data;
  ZELText desc;
  ZELText ext;
  ZELText sound;
  std::string description() const override;
};

class ZELFaceElem : public ZELElem {
 public:
  int32_t index = 0;
  ZELData data;
  std::string description() const override;
};

class ZELGroupSystemElem : public ZELElem {
 public:
  int64_t type = 0;
  ZELText group;
  ZELText user;
  ZELText msg;
  uint64_t msgKey = 0;
  ZELData authKey;
  ZELData userData;
  std::shared_ptr<ZELUserProfile> opUserInfo;
  std::shared_ptr<ZELGroupMemberInfo> opGroupMemberInfo;
  ZELText selfIdentifier;
  ZELText platform;
  // Answer a join application (type 1) or an invitation (type 12).
  void accept(const ZELText& msg, ZELSucc succ, ZELFail fail) const;
  void refuse(const ZELText& msg, ZELSucc succ, ZELFail fail) const;
  std::string description() const override;

 private:
  void answer(const ZELText& reply, uint32_t decision, ZELSucc succ, ZELFail fail) const;
};

class ZELGroupTipsElemGroupInfo {
 public:
  int64_t type = 0;  // 1 name, 2 introduction, 3 notification, 4 face URL, 5 owner
  ZELText value;
  std::string description() const;
};

class ZELGroupTipsElemMemberInfo {
 public:
  ZELText identifier;
  uint32_t shutupTime = 0;
  // The changed members of the core's record, in its order.
  static std::vector<std::shared_ptr<ZELGroupTipsElemMemberInfo>> listFromCore(
      const imcore::GroupTipsElem& tips);
  std::string description() const;
};

class ZELGroupTipsElem : public ZELElem {
 public:
  ZELText group;
  int64_t type = 0;
  ZELText opUser;
  std::vector<std::string> userList;
  ZELText groupName;  // nil when the tips carry none
  std::vector<std::shared_ptr<ZELGroupTipsElemGroupInfo>> groupChangeList;
  std::vector<std::shared_ptr<ZELGroupTipsElemMemberInfo>> memberChangeList;
  std::shared_ptr<ZELUserProfile> opUserInfo;
  std::shared_ptr<ZELGroupMemberInfo> opGroupMemberInfo;
  // Nil when the tips carry none.
  std::optional<std::map<std::string, std::shared_ptr<ZELGroupMemberInfo>>> changedGroupMemberInfo;
  std::optional<std::map<std::string, std::shared_ptr<ZELUserProfile>>> changedUserInfo;
  ZELText platform;
  // A new element from the core's record; `platform` is left unset.
  static std::shared_ptr<ZELGroupTipsElem> fromCore(const imcore::GroupTipsElem& tips);
  std::string description() const override;
};

class ZELSNSChangeInfo {
 public:
  ZELText identifier;
  ZELText nickname;
  ZELText wording;
  ZELText source;
  ZELText remark;
  std::string description() const;
};

class ZELSNSSystemElem : public ZELElem {
 public:
  int64_t type = 0;
  std::vector<std::shared_ptr<ZELSNSChangeInfo>> users;
  uint64_t pendencyReportTimestamp = 0;
  uint64_t recommendReportTimestamp = 0;
  uint64_t decideReportTimestamp = 0;
  std::string description() const override;
};

class ZELProfileSystemElem : public ZELElem {
 public:
  int64_t type = 0;
  ZELText fromUser;
  ZELText nickName;
  std::string description() const override;
};

class ZELVideo {
 public:
  ZELText uuid;
  ZELText type;
  int32_t size = 0;
  int32_t duration = 0;
  ZELText selfIdentifier;
  void getVideo(const std::string& path, ZELSucc succ, ZELFail fail) const;
  std::string description() const;
};

class ZELSnapshot {
 public:
  ZELText uuid;
  ZELText type;
  int32_t size = 0;
  int32_t width = 0;
  int32_t height = 0;
  ZELText selfIdentifier;
  void getImage(const std::string& path, ZELSucc succ, ZELFail fail) const;
  std::string description() const;
};

class ZELVideoElem : public ZELElem {
 public:
  uint32_t taskId = 0;
  ZELText videoPath;
  std::shared_ptr<ZELVideo> video;
  ZELText snapshotPath;
  std::shared_ptr<ZELSnapshot> snapshot;
  ZELText selfIdentifier;
  uint32_t getUploadingProgress() const;
  std::string description() const override;
};

// The "%@" text of a data value: "(null)", or its bytes in hexadecimal
// between angle brackets, a space after every four bytes.
std::string ZELDescribeData(const ZELData& data);
// The "%@" text of a list: "(", one indented line per item, ")".
std::string ZELDescribeList(const std::vector<std::string>& items);
