// RoomMsg: one whiteboard action as it travels between devices, and its
// frame. A frame is little-endian with no padding: int32 marker 1100, int32
// body length (the frame's length minus 8), int32 type, the id (at most 47
// characters and a NUL), then the type's body:
//   100 stroke      int32 width, int32 reserved, int32 colour index, int16
//                   canvas width, int16 canvas height, int32 point count N,
//                   N × (int16 x, int16 y)
//   201 undo        nothing (the id names the stroke)
//   202 redo        the stroke's complete frame
//   203 clear       nothing, empty id
//   204 background  the picture's path (at most 979 characters) and a NUL,
//                   empty id
// Recordings keep frames as they were sent, so the format never changes.
// Messages are owned by whoever receives them. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/whiteboard/DrawAction.h"

inline constexpr int32_t kRoomMsgMarker = 1100;
inline constexpr int32_t kRoomMsgPencil = 100;
inline constexpr int32_t kRoomMsgBack = 201;
inline constexpr int32_t kRoomMsgFront = 202;
inline constexpr int32_t kRoomMsgClear = 203;
inline constexpr int32_t kRoomMsgChangeBkg = 204;
// No frame is sent that is larger than this.
inline constexpr int32_t kRoomMsgMaxFrame = 10240;
inline constexpr size_t kRoomMsgMaxPath = 979;

class RoomMsg {
 public:
  virtual ~RoomMsg() = default;
  virtual std::string getId() const { return id_; }
  // An id of more than 47 characters is ignored.
  virtual void setId(const std::string& id);
  // The frame's length as counted for the size limit.
  virtual int32_t getSize() const = 0;
  // The whole frame; empty when refused (larger than 10,240 bytes, or
  // missing what the kind needs).
  std::vector<uint8_t> serialize() const;
  virtual const DrawAction* getAction() const { return nullptr; }
  virtual int32_t getType() const = 0;

 protected:
  // Whether the kind holds what its body needs.
  virtual bool hasBody() const { return true; }
  virtual bool writeBody(uint8_t* buf, size_t size, size_t& offset) const = 0;
  int32_t headSize() const { return 13 + static_cast<int32_t>(getId().size()); }

  std::string id_;
};

class Room_Pencil_Msg : public RoomMsg {
 public:
  std::string getId() const override { return pencil_.id(); }
  void setId(const std::string& id) override;
  int32_t getSize() const override;
  const DrawAction* getAction() const override { return &pencil_; }
  int32_t getType() const override { return kRoomMsgPencil; }
  ActionPencil& pencil() { return pencil_; }
  const ActionPencil& pencil() const { return pencil_; }

 protected:
  bool writeBody(uint8_t* buf, size_t size, size_t& offset) const override;

 private:
  ActionPencil pencil_;
};

class Room_Back_Msg : public RoomMsg {
 public:
  int32_t getSize() const override { return headSize(); }
  int32_t getType() const override { return kRoomMsgBack; }

 protected:
  bool writeBody(uint8_t*, size_t, size_t&) const override { return true; }
};

class Room_Front_Msg : public RoomMsg {
 public:
  explicit Room_Front_Msg(std::vector<uint8_t> frame = {}) : frame_(std::move(frame)) {}
  int32_t getSize() const override { return headSize() + static_cast<int32_t>(frame_.size()); }
  int32_t getType() const override { return kRoomMsgFront; }
  // The embedded stroke frame, header included.
  const std::vector<uint8_t>& frame() const { return frame_; }

 protected:
  bool hasBody() const override { return !frame_.empty(); }
  bool writeBody(uint8_t* buf, size_t size, size_t& offset) const override;

 private:
  std::vector<uint8_t> frame_;
};

class Room_Clear_Msg : public RoomMsg {
 public:
  int32_t getSize() const override { return headSize(); }
  int32_t getType() const override { return kRoomMsgClear; }

 protected:
  bool writeBody(uint8_t*, size_t, size_t&) const override { return true; }
};

class Room_Change_Bkg_Msg : public RoomMsg {
 public:
  explicit Room_Change_Bkg_Msg(std::optional<std::string> path) : path_(std::move(path)) {}
  // The path is not counted.
  int32_t getSize() const override { return headSize(); }
  int32_t getType() const override { return kRoomMsgChangeBkg; }
  const std::optional<std::string>& path() const { return path_; }

 protected:
  bool hasBody() const override { return path_ && path_->size() <= kRoomMsgMaxPath; }
  bool writeBody(uint8_t* buf, size_t size, size_t& offset) const override;

 private:
  std::optional<std::string> path_;
};

// The header that parsers skip: marker and body length.
constexpr size_t RoomMsgHeaderSize() { return 8; }
// Whether a whole frame lies at the start of `available` bytes, and its
// total length. A negative body length is no frame. The marker is not
// looked at.
bool RoomMsgFrameLength(const uint8_t* buf, size_t available, size_t& total);
// The message of a frame's bytes after its header (`count` = body length);
// none for a frame that does not parse. Nothing beyond `count` is read.
std::unique_ptr<RoomMsg> ParseRoomMsg(const uint8_t* bytes, size_t count);
// A stroke body (from the width on); none when it is shorter than its 20
// fixed bytes or its declared points. Points past 2,400 are dropped.
std::unique_ptr<Room_Pencil_Msg> ParsePencilMsg(const uint8_t* body, size_t length);
std::unique_ptr<Room_Change_Bkg_Msg> ParseChangeBkgMsg(const std::optional<std::string>& path);

// None when the action is no stroke.
std::unique_ptr<Room_Pencil_Msg> NewPencilMsg(const DrawAction& action);
std::unique_ptr<Room_Back_Msg> NewBackMsg(const DrawAction& action);
// Holds the stroke's complete frame.
std::unique_ptr<Room_Front_Msg> NewFrontMsg(const DrawAction& action);
std::unique_ptr<Room_Clear_Msg> NewClearMsg();
std::unique_ptr<Room_Change_Bkg_Msg> NewChangeBkgMsg(const std::optional<std::string>& path);
