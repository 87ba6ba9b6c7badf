/*
 * Lets a developer try a socket exchange and a payment by hand, with the results shown in the
 * console log or as toasts. viewDidLoad builds the controls and the socket, and every button leads
 * to btnClick, which picks the action by the sender's tag. Connecting and sending only start work
 * on the socket; its outcome arrives later in the socketDid... methods. The payment goes through
 * MoneyMgr and reports through three callbacks.
 */
#include "app/core/TestViewController.h"

#include <random>

#include "app/money/MoneyMgr.h"
#include "platform/BuildSettings.h"
#include "platform/Bundle.h"
#include "platform/ConsoleLog.h"
#include "platform/FileManager.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Toast.h"

namespace {

constexpr const char* kTestHostSetting = "developer.testHost";
constexpr const char* kTestPortSetting = "developer.testPort";
constexpr int64_t kDefaultTestPort = 12345;
constexpr const char* kPayloadResource = "testNetStatus";
constexpr const char* kPayloadType = "txt";

constexpr const char* kConnectTitle = "链接服务器";
constexpr const char* kSendTitle = "test";
constexpr const char* kPayTitle = "支付";
constexpr double kTestButtonLeft = 90;
constexpr double kTestButtonWidth = 100;
constexpr double kTestButtonHeight = 60;

constexpr int kPayYuan = 1;
constexpr const char* kPayBody = "就是这么任性";
constexpr const char* kPaySuccText = "支付成功";
constexpr const char* kPayErrText = "支付失败";
constexpr const char* kPayRequestFailedText = "http请求或接口返回失败";

constexpr const char* kConnectOkLog = "ok";
// The placeholders in these texts are filled by plain text replacement or splitting, not by a
// formatter, so a changed placeholder must be changed where it is filled too.
constexpr const char* kConnectErrorLog = "error: %@";
constexpr const char* kConnectedLog = "连接到:%@";
constexpr const char* kReadLog = "%@:%@";
constexpr const char* kWroteLog = "didWrite tag:%ld ......";
constexpr const char* kDisconnectedLog = "did disconnect.....";

// getImage takes the number of names from the array itself, so a name can be added here alone.
constexpr const char* kStickerImages[] = {
    "Bear-Green",   "Bear-Purple",   "Bear-Red",   "Bear-Yellow",  "Heart-Green", "Heart-Purple",
    "Heart-Red",    "Heart-Yellow",  "Rabbit-Green", "Rabbit-Purple", "Rabbit-Red", "Rabbit-Yellow",
    "Star-Green",   "Star-Purple",   "Star-Red",   "Star-Yellow"};

}  // namespace

void TestViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(plat::ui::Color::whiteColor());
  // With a height of 60, tops at 120, 190 and 270 keep the buttons apart; the last ends at 330,
  // above the text view at 380.
  createButton({kTestButtonLeft, 120, kTestButtonWidth, kTestButtonHeight}, kConnectTitle,
               kConnectTag);
  createButton({kTestButtonLeft, 190, kTestButtonWidth, kTestButtonHeight}, kSendTitle, kSendTag);
  createButton({kTestButtonLeft, 270, kTestButtonWidth, kTestButtonHeight}, kPayTitle, kPayTag);

  textView_ = plat::ui::make<plat::ui::TextView>(plat::ui::Rect{100, 380, 260, 50});
  textView_->setBackgroundColor(plat::ui::Color::grayColor());
  // The delegate interface is not a base of the controller's base class, so this sideways cast has
  // to be dynamic. shared_from_this() also requires the screen to be owned by a shared_ptr
  // already, which rules out doing this in the constructor.
  textView_->setDelegate(std::dynamic_pointer_cast<plat::ui::TextViewDelegate>(shared_from_this()));
  view()->addSubview(textView_);

  // btnClick uses this socket without a null check, so it has to exist before a button can be
  // pressed.
  tcpSocket_ = plat::net::TcpSocket::create(
      std::dynamic_pointer_cast<plat::net::TcpSocketDelegate>(shared_from_this()));
}

std::shared_ptr<plat::ui::Button> TestViewController::greyButton(const plat::ui::Rect& frame,
                                                                  const std::string& title,
                                                                  int tag) {
  auto button = plat::ui::make<plat::ui::Button>(frame);
  // This is the value btnClick switches on; a button with an unknown tag does nothing there.
  button->setTag(tag);
  button->setTitle(title, plat::ui::kControlStateNormal);
  button->setBackgroundColor(plat::ui::Color::grayColor());
  return button;
}

std::shared_ptr<plat::ui::Button> TestViewController::createButton(const plat::ui::Rect& frame,
                                                                    const std::string& title,
                                                                    int tag) {
  auto button = greyButton(frame, title, tag);
  // The button sits in the screen's own view, so a strong pointer in its handler would keep
  // screen, view and button alive in a circle.
  std::weak_ptr<TestViewController> weak =
      std::static_pointer_cast<TestViewController>(shared_from_this());
  button->addTarget(
      this,
      [weak](plat::ui::Control& sender) {
        // The locked pointer also keeps the screen alive until the click has been handled.
        if (auto self = weak.lock()) self->btnClick(sender);
      },
      plat::ui::kControlEventTouchUpInside);
  view()->addSubview(button);
  return button;
}

std::string TestViewController::testPayload() {
  const std::optional<std::string> path =
      plat::Bundle::main().pathForResource(kPayloadResource, kPayloadType);
  if (!path) return std::string();
  // A file that cannot be read gives the same empty text as a missing one, so the send button then
  // writes zero bytes.
  return plat::FileManager::contentsOfFile(*path).value_or(std::string());
}

void TestViewController::btnClick(plat::ui::Control& sender) {
  switch (sender.tag()) {
    case kConnectTag: {
      auto& settings = plat::BuildSettings::shared();
      const std::string host = settings.string(kTestHostSetting);
      const int64_t port = settings.integer(kTestPortSetting, kDefaultTestPort);
      std::string error;
      // The port setting must lie between 0 and 65535, because the cast keeps only the low 16
      // bits: 70000 would become 4464. "ok" reports this call's result; the connection itself is
      // reported by socketDidConnectToHost.
      if (tcpSocket_->connectToHost(host, static_cast<uint16_t>(port), &error)) {
        plat::ConsoleLog::log(kConnectOkLog);
      } else {
        plat::ConsoleLog::log(plat::text::replaceOccurrences(kConnectErrorLog, "%@", error));
      }
      break;
    }
    case kSendTag: {
      const std::string payload = testPayload();
      tcpSocket_->writeData(std::vector<uint8_t>(payload.begin(), payload.end()), -1, kExchangeTag);
      // Reads are requested here and once on connecting. socketDidReadData requests no further
      // one, so the number of answers logged is bounded by these requests.
      tcpSocket_->readDataWithTimeout(-1, kExchangeTag);
      break;
    }
    case kPayTag:
      // The callbacks stand for success, failed payment and failed request, in that order. They
      // capture nothing, so they don't depend on the screen still existing.
      MoneyMgr::sharedInstance().payWithType(
          MoneyMgr::kPayTypeWeChat, kPayYuan, kPayBody,
          [](const Json::Value&) { plat::ui::Toast::tip(std::string(kPaySuccText)); },
          [](const Json::Value&) { plat::ui::Toast::tip(std::string(kPayErrText)); },
          [](const Json::Value&) { plat::ui::Toast::tip(std::string(kPayRequestFailedText)); });
      break;
    default:
      break;
  }
}

void TestViewController::socketDidConnectToHost(plat::net::TcpSocket& sock,
                                                const std::string& host, uint16_t /*port*/) {
  plat::ConsoleLog::log(plat::text::replaceOccurrences(kConnectedLog, "%@", host));
  // Requested at once so that a server that speaks first is heard before anything is sent.
  sock.readDataWithTimeout(-1, kExchangeTag);
}

void TestViewController::socketDidReadData(plat::net::TcpSocket& sock,
                                           const std::vector<uint8_t>& data, long /*tag*/) {
  // TCP keeps no message boundaries, so a read may end inside a multi-byte character; the decoder
  // must cope with incomplete text.
  const std::string text = plat::text::decodeUtf8Lenient(std::string(data.begin(), data.end()));
  // The host first, then the text (which may hold "%@" itself).
  const std::vector<std::string> parts = plat::text::componentsSeparatedByString(kReadLog, "%@");
  // Splitting "%@:%@" gives "", ":" and "", so the line reads host, colon, text. The three indexes
  // hold only while kReadLog has two placeholders.
  plat::ConsoleLog::log(parts[0] + sock.connectedHost() + parts[1] + text + parts[2]);
}

void TestViewController::socketDidWriteDataWithTag(plat::net::TcpSocket& /*sock*/, long tag) {
  // For the exchange tag this logs "didWrite tag:10099 ......".
  plat::ConsoleLog::log(plat::text::replaceOccurrences(kWroteLog, "%ld", std::to_string(tag)));
}

void TestViewController::socketDidDisconnect(plat::net::TcpSocket& /*sock*/,
                                             const std::optional<std::string>& /*error*/) {
  // The error is not used, so a failure and an ordinary close log the same line.
  plat::ConsoleLog::log(kDisconnectedLog);
}

bool TestViewController::textViewShouldChangeTextInRange(plat::ui::TextView& /*textView*/,
                                                         plat::text::Range /*range*/,
                                                         const std::string& /*replacement*/) {
  plat::ConsoleLog::log("");
  // Returning true lets the edit go ahead.
  return true;
}

std::string TestViewController::getImage() {
  // Seeded once, on the first call, and shared by later calls, which advance the same sequence.
  static std::mt19937 random{std::random_device{}()};
  constexpr size_t count = sizeof(kStickerImages) / sizeof(kStickerImages[0]);
  // The generator yields 32-bit values and 16 divides 2^32, so the remainder favours no picture;
  // another count could bring a tiny bias. A draw of 35 gives index 3, "Bear-Yellow".
  return kStickerImages[random() % count];
}
