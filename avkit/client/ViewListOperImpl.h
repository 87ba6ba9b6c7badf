// corvane::av::ViewListOperImpl: the room's view requests. No member's
// video is received until the application names it: a request turns the
// named members (camera or screen, at a size) into the room logic's
// request-view command and, once the server has answered, tells the remote
// video device which tiny ids to render, closes the receive channels of
// members no longer viewed and points the remote screen device at the
// screen member. A cancel sends the command with no views and clears both
// devices.
//
// One process-wide object, made when entering a room has completed and
// destroyed when leaving it has completed. Main thread; at most one request
// or cancel in flight. Replies arrive through the reply sinks and are
// handled on the main thread; a reply for an object that is gone, or for no
// command in flight, is dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "avkit/client/AVEndpoint.h"
#include "avkit/client/HVXBind.h"

struct tagCsCmdDataReply;
template <class THost>
class CAVGRequestViewCallback;

namespace corvane::av {

class AVContext;

class ViewListOperImpl : public HVXBase::BindTarget {
 public:
  using View = AVEndpoint::View;

  static void CreateInstance(AVContext* context);
  static ViewListOperImpl* GetInstance();
  static void DestroyInstance();
  // Destroys the object when it belongs to `context` (a context that goes
  // while its room is entered).
  static void DestroyInstanceFor(AVContext* context);

  // Result codes: 1007 off the main thread or without a context, 1201
  // unless started and entered or without a room logic, 1004 for bad
  // arguments or when no entry is accepted, 1002 while the other kind is in
  // flight, 1001 while the same kind is, 1 when the room logic refuses the
  // command, (cancel) 1301 without a remote device; else 0 and the
  // completion is called once, on a later turn.
  int32_t RequestViewList(const std::vector<std::string>& identifiers, const std::vector<View>& views,
                          AVEndpoint::RequestViewListCompleteCallback callback, void* custom_data);
  int32_t CancelAllView(AVEndpoint::CancelAllViewCompleteCallback callback, void* custom_data);

  // The reply sinks' ends (any thread; the work runs on the main thread).
  void OnRequestViewListCallback(int32_t result, tagCsCmdDataReply* reply);
  void OnCancelAllViewCallback(int32_t result, tagCsCmdDataReply* reply);

  // Members the room sends camera video of without a request: they become
  // the viewed camera members (camera, size type 1); the tiny ids viewed
  // stay as they were.
  void SetAutoReceivedCameraMembers(const std::vector<std::string>& identifiers);

  // The result code of a reply: the reply's return code converted, 1 for a
  // failed command without a server code, 1005 for a time-out.
  static int32_t ReplyCode(int32_t result, bool has_reply, int32_t ret_code);

  int32_t state() const { return state_; }
  const std::vector<std::string>& camera_identifier_list() const { return camera_identifier_list_; }
  const std::vector<uint64_t>& camera_tiny_id_list() const { return camera_tiny_id_list_; }
  const std::vector<View>& camera_view_list() const { return camera_view_list_; }
  const std::string& screen_identifier() const { return screen_identifier_; }
  uint64_t screen_tiny_id() const { return screen_tiny_id_; }

 private:
  explicit ViewListOperImpl(AVContext* context);
  ~ViewListOperImpl() override;
  ViewListOperImpl(const ViewListOperImpl&) = delete;
  ViewListOperImpl& operator=(const ViewListOperImpl&) = delete;

  // The common checks: 0, or the code to answer.
  int32_t CheckCommon(const char* function) const;
  void Reset();
  void HandleRequestReply(int32_t result, bool has_reply, int32_t ret_code);
  void HandleCancelReply(int32_t result, bool has_reply, int32_t ret_code);

  AVContext* context_;
  CAVGRequestViewCallback<ViewListOperImpl>* request_sink_;
  CAVGRequestViewCallback<ViewListOperImpl>* cancel_sink_;
  AVEndpoint::RequestViewListCompleteCallback request_callback_ = nullptr;
  void* request_custom_data_ = nullptr;
  AVEndpoint::CancelAllViewCompleteCallback cancel_callback_ = nullptr;
  void* cancel_custom_data_ = nullptr;
  std::vector<std::string> requesting_camera_identifier_list_;
  std::vector<uint64_t> requesting_camera_tiny_id_list_;
  std::vector<View> requesting_camera_view_list_;
  std::string requesting_screen_identifier_;
  uint64_t requesting_screen_tiny_id_ = 0;
  View requesting_screen_view_;
  std::vector<std::string> camera_identifier_list_;
  std::vector<uint64_t> camera_tiny_id_list_;
  std::vector<View> camera_view_list_;
  std::string screen_identifier_;
  uint64_t screen_tiny_id_ = 0;
  View screen_view_;
  bool first_request_pending_ = true;
  int32_t state_ = 0;
};

}  // namespace corvane::av
