#include "app/viewcontroller/live/AVpair/avPairUIViewController.h"

#include "app/chat/ChatNotifications.h"
#include "app/core/LangUtil.h"
#include "app/core/TimeUtil.h"
#include "app/viewcontroller/live/AVpair/avpairmessage.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/interface/source/ZELConversation.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/View.h"

namespace avpairui {

constexpr const char* kLessonTable = "demvo";
constexpr const char* kOnline = "online";
constexpr const char* kLeave = "leave";

}  // namespace avpairui

void avPairUIViewController::requtmessage(const plat::Notification& notification) {
  avEnvironmentalController::requtmessage(notification);
  const auto batch = notification.object.as<BQNewMessages>();
  if (!batch) return;
  dispatchSignals(batch->msgs);
}

void avPairUIViewController::dispatchSignals(const std::vector<std::shared_ptr<ZELMessage>>& msgs) {
  // The screen may close from inside a hook; it stays alive for the walk.
  auto keep = shared_from_this();
  for (const auto& message : msgs) {
    if (!message) continue;
    const int count = message->elemCount();
    for (int i = 0; i < count; ++i) {
      auto text = std::dynamic_pointer_cast<ZELTextElem>(message->getElem(i));
      if (!text) continue;
      // Only the partner speaks in the lesson group: anyone else's text
      // ends the batch.
      if (message->sender() != strOtherId) return;
      handleSignal(avpairmessage::initWithJsonStr(text->text.value_or("")));
      if (conversation) conversation->setReadMessage();
    }
  }
}

void avPairUIViewController::handleSignal(const avpairmessage& msg) {
  using namespace avpairui;
  if (msg.text == kAvpairSignalLeave) {
    otherstatus = kLeave;
  } else if (msg.text == kAvpairSignalComeBack) {
    otherstatus = kOnline;
    if (inroom) startavpair();
  }
  if (!inroom) return;
  if (msg.type == kAvpairTypeText) {
    addChatText(std::make_shared<avpairmessage>(msg));
    return;
  }
  if (msg.type != kAvpairTypeSystem) return;
  // Ends text editing where the screen has a view (it always has in the room).
  auto root = isViewLoaded() ? view() : nullptr;
  if (msg.text == kAvpairSignalPlant) {
    if (ispant) return;
    if (root) root->endEditing(true);
    beinvplant = true;
    hideItemList();
    plant(nullptr);
  } else if (msg.text == kAvpairSignalClosePlant) {
    if (!ispant) return;
    if (root) root->endEditing(true);
    beinvplant = true;
    if (!itemListFolded()) {
      std::weak_ptr<avPairUIViewController> weak =
          std::static_pointer_cast<avPairUIViewController>(shared_from_this());
      TimeUtil::delayCall(static_cast<float>(kClosePlantHomeDelay), [weak] {
        if (auto self = weak.lock()) self->putControlsHome();
      });
    }
    plant(nullptr);
  } else if (msg.text == kAvpairSignalContextStart) {
    othersisecontextstart = true;
    startavpair();
  } else if (msg.text == kAvpairSignalOpenCamera) {
    othersizeopencammer = true;
    if (othersisecontextstart && contextstart && selfstatus != kLeave) lookother();
    layoutPictures(true);
  } else if (msg.text == kAvpairSignalCloseCamera) {
    othersizeopencammer = false;
    layoutPictures(false);
  } else if (msg.text == kAvpairSignalBecomeVip) {
    reftip();
    addSystemMsgWithUserName(strusername, LangUtil::langForKey(kBecomeVipKey, kLessonTable));
  }
}

void avPairUIViewController::startavpair() {
  if (othersisecontextstart && contextstart && selfstatus == avpairui::kOnline) lookother();
}
