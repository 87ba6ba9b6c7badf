// TestViewController: a plain developer screen of grey buttons at fixed
// places: it tries a raw TCP connection to the test host (settings
// "developer.testHost" and "developer.testPort"), sends it the test payload
// (the resource "testNetStatus.txt") and reads its answer, and starts a
// payment of one yuan. No screen of the application presents it. Its texts
// are fixed. Main thread; the socket tells it of its events on the main
// loop.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "platform/net/TcpSocket.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TextView.h"

namespace plat::ui {
class Button;
class Control;
}  // namespace plat::ui

class TestViewController : public BaseViewController,
                           public plat::ui::TextViewDelegate,
                           public plat::net::TcpSocketDelegate {
 public:
  static constexpr int kConnectTag = 1001;
  static constexpr int kSendTag = 1002;
  static constexpr int kPayTag = 1003;
  // The socket tag of the test exchange.
  static constexpr long kExchangeTag = 10099;

  // The buttons, the text view and the socket (its delegate this screen,
  // its events on the main loop).
  void viewDidLoad() override;
  std::shared_ptr<plat::ui::Button> createButton(const plat::ui::Rect& frame,
                                                 const std::string& title, int tag);
  // A button of the developer screens: the frame, tag and title on grey.
  static std::shared_ptr<plat::ui::Button> greyButton(const plat::ui::Rect& frame,
                                                      const std::string& title, int tag);
  void btnClick(plat::ui::Control& sender);

  void socketDidConnectToHost(plat::net::TcpSocket& sock, const std::string& host,
                              uint16_t port) override;
  void socketDidReadData(plat::net::TcpSocket& sock, const std::vector<uint8_t>& data,
                         long tag) override;
  void socketDidWriteDataWithTag(plat::net::TcpSocket& sock, long tag) override;
  void socketDidDisconnect(plat::net::TcpSocket& sock,
                           const std::optional<std::string>& error) override;
  bool textViewShouldChangeTextInRange(plat::ui::TextView& textView, plat::text::Range range,
                                       const std::string& replacement) override;

  // One of the sixteen sticker pictures, at random.
  static std::string getImage();

  const std::shared_ptr<plat::net::TcpSocket>& tcpSocket() const { return tcpSocket_; }
  // The test payload: the resource "testNetStatus" of type "txt" (empty
  // when it is missing).
  static std::string testPayload();

 private:
  std::shared_ptr<plat::net::TcpSocket> tcpSocket_;
  std::shared_ptr<plat::ui::TextView> textView_;
};
