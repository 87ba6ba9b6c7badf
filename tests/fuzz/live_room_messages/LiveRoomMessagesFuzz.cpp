// Fuzz target: what a member of a live room's chat-room group may send to
// both rooms. The input is the text of the message's text element, read
// as the room message it holds and handled by the teacher's room and the
// viewer's room; then, for every type whose text carries a record or a
// number (chat, gift and system lines, member count, whiteboard status,
// member change, praise and the whiteboard's opening and closing), the
// input is that record's text inside a message of that type. The member
// count each room keeps is the one the message gives.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/core/DeviceMgr.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveMsgObj.h"
#include "app/live/MutilLiveViewController.h"
#include "app/live/WatchLiveViewController.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "platform/AppPaths.h"
#include "platform/MainLoop.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

// The teacher's room without its AV context.
class FuzzTeacherRoom : public MutilLiveViewController {
 public:
  void startContext() override {}
};

std::shared_ptr<LiveModel> fuzzCourse() {
  Json::Value dic(Json::objectValue);
  dic["course_id"] = "300001";
  dic["course_title"] = "Small talk";
  dic["teacher_uid"] = 200001;
  dic["live_status"] = 1;
  dic["im_room_id"] = "@TGS#fuzz";
  return LiveModel::modelWithDictionary(dic);
}

struct Rooms {
  Rooms() {
    teacher = std::make_shared<FuzzTeacherRoom>();
    teacher->setLiveinfo(fuzzCourse());
    teacher->view();
    viewer = WatchLiveViewController::initWithLiveModel(fuzzCourse());
    viewer->view();
  }
  std::shared_ptr<FuzzTeacherRoom> teacher;
  std::shared_ptr<WatchLiveViewController> viewer;
};

void handle(Rooms& rooms, const LiveMsgObj& msg) {
  rooms.teacher->handleRoomMsg(msg);
  rooms.viewer->handleRoomMsg(msg);
  const std::string text = msg.text.value_or(std::string());
  if (msg.type == kLiveMsgMemberCount) {
    FUZZ_CHECK(rooms.teacher->currentGroupMemberNum() == liveMemberCountFromText(text));
    FUZZ_CHECK(rooms.viewer->currentGroupMemberNum() == liveMemberCountFromText(text));
  }
  if (msg.type == kLiveMsgMemberChange) {
    const int64_t count = liveMemberChangeEffect(text, "", false).memberCount;
    FUZZ_CHECK(rooms.teacher->currentGroupMemberNum() == count);
    FUZZ_CHECK(rooms.viewer->currentGroupMemberNum() == count);
  }
  plat::MainLoop::main().runUntilIdle();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ScopedTestHome home;
  (void)home;
  static Rooms rooms;
  const std::string text(reinterpret_cast<const char*>(data), size);

  ZELTextElem elem;
  elem.text = text;
  if (const auto msg = liveMsgFromElem(&elem, "100001")) handle(rooms, *msg);

  for (int64_t type : {kLiveMsgChat, kLiveMsgBarrage, kLiveMsgGift, kLiveMsgSystem, kLiveMsgMemberCount,
                       kLiveMsgWhiteboardStatus, kLiveMsgMemberChange, kLiveMsgPraise, kLiveMsgWhiteboardOpen,
                       kLiveMsgWhiteboardClose}) {
    ZELTextElem wrapped;
    wrapped.text = LiveMsgObj(type, text, std::string("100001")).getJsonStr();
    const auto msg = liveMsgFromElem(&wrapped, "100001");
    FUZZ_CHECK(msg && msg->type == type);
    if (msg) handle(rooms, *msg);
  }
  return 0;
}
