// Fuzz target: what the lesson screen reads of its partner's signals, fed
// one text: as a lesson record (`initWithJsonStr`), as text elements of
// batches from the partner and from someone else through the screen's
// dispatch (in the waiting room and in the room, whiteboard mode on or
// off), and as the "content" of the topic tree. Whatever the text holds: a
// record's JSON reads back the same record, a text that is no JSON object
// gives an empty record, a batch that opens with another sender's text
// changes nothing, the partner's status is only ever none, "online" or
// "leave", and the topics are the root entries' children. The own AV
// context is never started here, so no signal asks the AV kit for anything.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/viewcontroller/live/AVpair/AVpairtheme.h"
#include "app/viewcontroller/live/AVpair/ChatViewController.h"
#include "app/viewcontroller/live/AVpair/avpairmessage.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzQuiet.h"

namespace lesson_signals_fuzz {

constexpr const char* kPartner = "7001";

std::shared_ptr<ZELMessage> from(const std::string& sender, const std::vector<std::string>& texts) {
  auto message = std::make_shared<ZELMessage>();
  for (const auto& t : texts) {
    auto elem = std::make_shared<ZELTextElem>();
    elem->text = t;
    message->addElem(elem);
  }
  message->getMessagePtr()->GetMsgNode()->Write([&](imcore::pb::Msg& r) { r.set_sender(sender); });
  return message;
}

struct State {
  std::string otherstatus;
  bool ispant;
  bool beinvplant;
  bool othersizeopencammer;
  bool othersisecontextstart;
  bool operator==(const State&) const = default;
};

State stateOf(const avPairUIViewController& s) {
  return {s.otherstatus, s.ispant, s.beinvplant, s.othersizeopencammer, s.othersisecontextstart};
}

bool sameRecord(const avpairmessage& a, const avpairmessage& b) {
  return a.text == b.text && a.type == b.type && a.senderid == b.senderid && a.toid == b.toid && a.tra == b.tra;
}

}  // namespace lesson_signals_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lesson_signals_fuzz;
  static const bool ready = [] {
    FuzzQuietConsole();
    plat::MainLoop::main().bindToCurrentThread();
    return true;
  }();
  (void)ready;
  const std::string text(reinterpret_cast<const char*>(data), size);

  // The record and its JSON form.
  const avpairmessage record = avpairmessage::initWithJsonStr(text);
  const auto parsed = plat::json::parse(text);
  if (!parsed || !parsed->isObject()) FUZZ_CHECK(sameRecord(record, avpairmessage()));
  FUZZ_CHECK(sameRecord(avpairmessage::initWithJsonStr(record.getJsonStr()), record));

  // The dispatch, before and in the room.
  const std::string leave = avpairmessage(kAvpairTypeSystem, kAvpairSignalLeave, kPartner, "5001", false).getJsonStr();
  for (int variant = 0; variant < 3; ++variant) {
    auto screen = std::make_shared<ChatViewController>();
    screen->strOtherId = kPartner;
    screen->inroom = variant > 0;
    screen->ispant = variant == 2;
    screen->selfstatus = "online";
    const State before = stateOf(*screen);
    // Someone else first: the partner's texts after it are not looked at.
    screen->dispatchSignals({from("9009", {text}), from(kPartner, {leave, text})});
    FUZZ_CHECK(stateOf(*screen) == before);
    screen->dispatchSignals({from(kPartner, {text, text})});
    const std::string& status = screen->otherstatus;
    FUZZ_CHECK(status.empty() || status == "online" || status == "leave");
    if (!screen->inroom) {
      FUZZ_CHECK(screen->ispant == before.ispant && !screen->beinvplant);
      FUZZ_CHECK(screen->othersizeopencammer == before.othersizeopencammer);
    }
    FUZZ_CHECK(screen->_viewList.empty());
  }
  plat::MainLoop::main().resetForTesting();
  plat::MainLoop::main().bindToCurrentThread();

  // The topic tree: a list of root entries, each with its children.
  const Json::Value content = parsed ? *parsed : Json::Value();
  const Json::Value topics = AVpairtheme::topicsOfContent(content);
  FUZZ_CHECK(topics.isArray());
  Json::ArrayIndex expected = 0;
  if (content.isArray()) {
    for (const auto& root : content) {
      const Json::Value* children = plat::json::find(root, "childNode");
      if (children && children->isArray()) expected += children->size();
    }
  }
  FUZZ_CHECK(topics.size() == expected);
  return 0;
}
