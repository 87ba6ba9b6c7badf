// The callbacks that the public layer implements and hands to the user
// object: video invitations, group updates and tips, picture uploads and
// download addresses. The user object keeps them without owning them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imcore {

struct GroupTipsElem;

class IAvInviteCallBack {
 public:
  virtual ~IAvInviteCallBack() = default;
  // The raw content bytes of a video invitation.
  virtual void OnAvInvite(const std::string& body) = 0;
};

class IGroupUpdateCallback {
 public:
  virtual ~IGroupUpdateCallback() = default;
  virtual void OnMembersUpdate(const GroupTipsElem& tips) = 0;
};

class IGroupTipsEventCallback {
 public:
  virtual ~IGroupTipsEventCallback() = default;
  virtual void OnGroupTipsEvent(const GroupTipsElem& tips) = 0;
};

// What a finished picture upload reports.
struct PicUpResult {
  std::string uuid;
  uint32_t origin_width = 0;
  uint32_t origin_height = 0;
  uint32_t origin_size = 0;
  uint32_t thumb_width = 0;
  uint32_t thumb_height = 0;
  uint32_t thumb_size = 0;
  uint32_t large_width = 0;
  uint32_t large_height = 0;
  uint32_t large_size = 0;
  std::string origin_url;
  std::string thumb_url;
  std::string large_url;
  uint32_t number = 0;
};

class IImageUploadCallback {
 public:
  virtual ~IImageUploadCallback() = default;
  virtual void OnSuccess(const PicUpResult& result) = 0;
  virtual void OnError(int code, const std::string& text) = 0;
};

class IApplyDownloadFileCallback {
 public:
  virtual ~IApplyDownloadFileCallback() = default;
  virtual void OnSuccess(const std::vector<std::string>& urls) = 0;
  virtual void OnError(int code, const std::string& text) = 0;
};

}  // namespace imcore
