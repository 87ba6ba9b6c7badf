#include "tools/host/liveview/LiveView.h"

#include <algorithm>
#include <cstring>

#include "platform/AudioRecorder.h"
#include "platform/AudioUnit.h"
#include "platform/CaptureSession.h"
#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "platform/Device.h"
#include "platform/net/MediaPlayer.h"
#include "platform/net/PlayerLayer.h"
#include "platform/ui/Application.h"
#include "platform/ui/DrawnChanges.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"
#include "tools/host/liveview/LiveViewEncoder.h"
#include "tools/host/liveview/LiveViewMedia.h"
#include "tools/host/liveview/LiveViewServer.h"

namespace host {

namespace {
namespace liveview {
// The kinds of the binary messages: the speaker's sound to the pages, a
// page's microphone and camera to the host.
constexpr char kSoundKind = 'A';
constexpr char kMicrophoneKind = 'M';
constexpr char kCameraKind = 'C';
// The longest text message a page sends (its events are short).
constexpr size_t kTextMax = 64 * 1024;
// How many changes' times wait for their pictures.
constexpr size_t kTimesKept = 8;

double secondsOf(plat::Duration d) { return std::chrono::duration<double>(d).count(); }

// Whether anything under the layer draws by the clock: a running
// animation, a movie playing.
bool layerMoves(const plat::ui::Layer& layer) {
  if (layer.isHidden()) return false;
  if (!layer.animationKeys().empty()) return true;
  if (auto* movie = dynamic_cast<const plat::net::PlayerLayer*>(&layer)) {
    if (movie->player() && movie->player()->rate() > 0) return true;
  }
  for (const auto& sub : layer.sublayers()) {
    if (layerMoves(*sub)) return true;
  }
  return false;
}

bool viewMoves(const plat::ui::View& view) {
  if (view.isHidden() || view.alpha() <= 0) return false;
  if (auto* picture = dynamic_cast<const plat::ui::ImageView*>(&view)) {
    if (picture->isAnimating() || picture->animatedImage()) return true;
  }
  if (auto* scroll = dynamic_cast<const plat::ui::ScrollView*>(&view)) {
    if (!(scroll->drawnContentOffset() == scroll->contentOffset())) return true;
  }
  if (layerMoves(view.layer())) return true;
  for (const auto& sub : view.subviews()) {
    if (viewMoves(*sub)) return true;
  }
  return false;
}

bool samePixels(const plat::ui::Image& a, const plat::ui::Image& b) {
  if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
  const auto& pa = a.pixels();
  const auto& pb = b.pixels();
  return pa.size() == pb.size() && std::memcmp(pa.data(), pb.data(), pa.size() * sizeof(uint32_t)) == 0;
}

uint32_t bigEndian32(const std::string& bytes, size_t at) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
}
}  // namespace liveview
}  // namespace

LiveView::LiveView(WindowSource window, PictureSource picture)
    : window_(std::move(window)), picture_(std::move(picture)) {
  if (!window_) window_ = [] { return plat::ui::Application::sharedApplication().keyWindow(); };
  if (!picture_) picture_ = [](plat::ui::Window& w) { return plat::ui::snapshotImage(w); };
  microphone_ = std::make_shared<LiveViewMicrophone>();
  camera_ = std::make_shared<LiveViewCamera>();
  LiveViewServer::Handlers handlers;
  handlers.joined = [this](uint64_t viewer) { joined(viewer); };
  handlers.message = [this](uint64_t viewer, WebSocketReader::Message&& m) {
    if (m.opcode == kWebSocketText || m.opcode == kWebSocketBinary) {
      message(viewer, std::move(m.payload), m.opcode == kWebSocketText);
    }
  };
  handlers.left = [this](uint64_t viewer) { left(viewer); };
  server_ = std::make_shared<LiveViewServer>(kLiveViewPage, std::move(handlers));
  input_ = std::make_unique<LiveViewInput>(window_);
}

LiveView::~LiveView() { stop(); }

bool LiveView::start(uint16_t port, std::string* error) {
  encoder_ = std::make_unique<LiveViewEncoder>(
      [this](uint32_t number, std::shared_ptr<const std::string> message, plat::MonoTime handed) {
        PictureTiming timing;
        timing.handed = handed;
        timing.ready = plat::Clock::current().monotonicNow();
        timing.bytes = message->size();
        std::function<void(uint32_t, const PictureTiming&)> hook;
        {
          std::lock_guard<std::mutex> lock(framesMutex_);
          newest_ = message;
          newestNumber_ = number;
          for (const auto& [n, at] : changedTimes_) {
            if (n == number) timing.changed = at;
          }
          hook = pictureReady_;
        }
        server_->offerPicture(number, message);
        if (hook) hook(number, timing);
      });
  return server_->start(port, error);
}

std::string LiveView::address() const { return server_->address(); }

uint16_t LiveView::port() const { return server_->port(); }

size_t LiveView::viewers() const { return server_->viewers(); }

void LiveView::setPictureReady(std::function<void(uint32_t, const PictureTiming&)> hook) {
  std::lock_guard<std::mutex> lock(framesMutex_);
  pictureReady_ = std::move(hook);
}

void LiveView::setInputActed(std::function<void(const LiveViewEvent&, plat::MonoTime, bool)> hook) {
  inputActed_ = std::move(hook);
}

void LiveView::attach(std::function<void()> beforeAction) {
  if (attached_) return;
  attached_ = true;
  input_->setBeforeAction(std::move(beforeAction));
  std::weak_ptr<bool> alive = alive_;
  plat::ui::DrawnChanges::setListener([this, alive](const plat::ui::View* view) {
    auto a = alive.lock();
    return !a || !*a || changed(view);
  });
  // The speaker, to every page as it plays.
  std::weak_ptr<LiveViewServer> weakServer = server_;
  plat::AudioHardware::sharedInstance().setOutputListener(
      [weakServer](const int16_t* samples, size_t count, int32_t rate, int32_t channels) {
        const auto server = weakServer.lock();
        if (!server || server->viewers() == 0 || channels <= 0 || channels > 255 || rate <= 0) return;
        std::string payload;
        payload.reserve(6 + count * 2);
        payload.push_back(liveview::kSoundKind);
        for (int shift = 24; shift >= 0; shift -= 8) payload.push_back(static_cast<char>((rate >> shift) & 0xFF));
        payload.push_back(static_cast<char>(channels));
        for (size_t i = 0; i < count; ++i) {
          const auto v = static_cast<uint16_t>(samples[i]);
          payload.push_back(static_cast<char>(v & 0xFF));
          payload.push_back(static_cast<char>(v >> 8));
        }
        server->addSound(webSocketFrame(kWebSocketBinary, payload));
      });
  // (Sessions start and stop on the thread that configures them, the one
  // that stops the live view too.)
  plat::CameraRig::shared().setRunningWatcher([this, weakServer](int width, int height) {
    const auto server = weakServer.lock();
    if (!server) return;
    cameraWidth_ = width;
    cameraHeight_ = height;
    Json::Value notice;
    notice["t"] = "camera";
    notice["width"] = width;
    notice["height"] = height;
    server->notice(plat::json::write(notice, plat::json::Style::kCompact));
  });
  // Viewers who came before the window was up get their first picture now.
  if (server_->viewers() > 0) {
    lookAgain_ = true;
    schedule(0);
  }
}

void LiveView::stop() {
  if (!*alive_) return;
  *alive_ = false;
  if (attached_) {
    plat::ui::DrawnChanges::setListener({});
    plat::AudioHardware::sharedInstance().setOutputListener({});
    plat::CameraRig::shared().setRunningWatcher({});
  }
  server_->stop();
  encoder_.reset();
  if (microphoneOwner_.exchange(0) != 0) {
    plat::AudioHardware::sharedInstance().setInputSource(nullptr);
    if (plat::isMainThread()) plat::AudioRecorder::setInputSource(recorderInput_);
  }
  if (cameraOwner_.exchange(0) != 0) plat::CameraRig::shared().setPictureSource(nullptr);
  if (lookTimer_) plat::MainLoop::main().cancel(lookTimer_);
  lookTimer_ = 0;
}

void LiveView::redraw() {
  if (!*alive_ || !attached_ || server_->viewers() == 0) return;
  changed(nullptr);
}

// ---- Viewers (their threads) ----

std::string LiveView::helloNotice(uint64_t viewer) const {
  const auto bounds = plat::Device::current().screenBounds();
  Json::Value hello;
  hello["t"] = "hello";
  hello["viewer"] = Json::UInt64(viewer);
  hello["width"] = bounds.width;
  hello["height"] = bounds.height;
  hello["scale"] = plat::Device::current().screenScale();
  Json::Value camera(Json::arrayValue);
  camera.append(cameraWidth_.load());
  camera.append(cameraHeight_.load());
  hello["camera"] = camera;
  const auto status = plat::json::parse(statusNotice());
  if (status) {
    hello["style"] = (*status)["style"];
    hello["hidden"] = (*status)["hidden"];
  }
  return plat::json::write(hello, plat::json::Style::kCompact);
}

std::string LiveView::statusNotice() const {
  // Read on the main thread when a look takes it; the viewers' threads
  // read the application's settings as they stand.
  const auto& app = plat::ui::Application::sharedApplication();
  Json::Value status;
  status["t"] = "status";
  status["style"] = app.statusBarStyle() == plat::ui::StatusBarStyle::LightContent ? "light" : "dark";
  status["hidden"] = app.isStatusBarHidden();
  return plat::json::write(status, plat::json::Style::kCompact);
}

void LiveView::joined(uint64_t viewer) {
  std::weak_ptr<bool> alive = alive_;
  // The greeting and the newest picture at once; a look from the main
  // thread when there is none yet.
  plat::postToMain([this, alive, viewer] {
    if (auto a = alive.lock(); !a || !*a) return;
    server_->noticeTo(viewer, helloNotice(viewer));
    std::shared_ptr<const std::string> newest;
    uint32_t number = 0;
    {
      std::lock_guard<std::mutex> lock(framesMutex_);
      newest = newest_;
      number = newestNumber_;
    }
    if (newest) server_->offerPictureTo(viewer, number, newest);
    if (!attached_) return;
    // The screen may have changed while nobody looked: a look finds out
    // (and the first viewer gets a first picture whatever it finds).
    if (!newest) lookAgain_ = true;
    if (!lookTimer_) schedule(0);
  });
}

void LiveView::left(uint64_t viewer) {
  claimMedia(viewer, true, false);
  claimMedia(viewer, false, false);
  std::weak_ptr<bool> alive = alive_;
  plat::postToMain([this, alive, viewer] {
    if (auto a = alive.lock(); a && *a) input_->viewerLeft(viewer);
  });
}

void LiveView::message(uint64_t viewer, std::string&& payload, bool text) {
  if (!text) {
    if (payload.empty()) return;
    if (payload[0] == liveview::kMicrophoneKind && payload.size() >= 5) {
      if (microphoneOwner_.load() != viewer) return;
      const uint32_t rate = liveview::bigEndian32(payload, 1);
      const size_t count = (payload.size() - 5) / 2;
      std::vector<int16_t> samples(count);
      for (size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(payload[5 + 2 * i])) |
                                          static_cast<uint16_t>(static_cast<uint8_t>(payload[6 + 2 * i])) << 8);
      }
      microphone_->hear(samples.data(), samples.size(), static_cast<int>(rate));
    } else if (payload[0] == liveview::kCameraKind) {
      const int width = cameraWidth_;
      const int height = cameraHeight_;
      if (cameraOwner_.load() != viewer || width == 0 || !camera_->take(payload.substr(1), width, height)) return;
      // Every running session takes the page's newest picture, one shot
      // waiting at a time.
      if (!shootPosted_.exchange(true)) {
        std::weak_ptr<bool> alive = alive_;
        plat::postToMain([this, alive] {
          if (auto a = alive.lock(); !a || !*a) return;
          shootPosted_ = false;
          if (cameraOwner_.load() != 0) plat::CameraRig::shared().shoot(1);
        });
      }
    }
    return;
  }
  if (payload.size() > liveview::kTextMax) return;
  const plat::MonoTime received = plat::Clock::current().monotonicNow();
  if (auto event = parseLiveViewEvent(payload)) {
    std::lock_guard<std::mutex> lock(inputMutex_);
    // A page whose events come faster than the application takes them, by
    // far, is not a person's: it goes.
    if (inputQueue_.size() >= kInputWaiting) {
      server_->close(viewer, kWebSocketPolicyViolation);
      return;
    }
    inputQueue_.push_back({viewer, std::move(*event), received});
    if (!drainPosted_) {
      drainPosted_ = true;
      std::weak_ptr<bool> alive = alive_;
      plat::postToMain([this, alive] {
        if (auto a = alive.lock(); a && *a) drainInput();
      });
    }
    return;
  }
  const auto parsed = plat::json::parse(payload);
  if (!parsed || !parsed->isObject() || !(*parsed)["t"].isString()) return;
  const std::string kind = (*parsed)["t"].asString();
  if (kind == "ack" && (*parsed)["n"].isUInt()) {
    server_->acknowledged(viewer, (*parsed)["n"].asUInt());
  } else if ((kind == "microphone" || kind == "camera") && (*parsed)["on"].isBool()) {
    claimMedia(viewer, kind == "microphone", (*parsed)["on"].asBool());
  }
}

void LiveView::claimMedia(uint64_t viewer, bool microphone, bool on) {
  std::atomic<uint64_t>& owner = microphone ? microphoneOwner_ : cameraOwner_;
  uint64_t expected = on ? 0 : viewer;
  // The first page to offer one holds it until it lets go or goes.
  if (owner.compare_exchange_strong(expected, on ? viewer : 0)) {
    if (microphone) {
      plat::AudioHardware::sharedInstance().setInputSource(on ? microphone_ : nullptr);
      std::weak_ptr<bool> alive = alive_;
      plat::postToMain([this, alive, on] {
        if (auto a = alive.lock(); !a || !*a) return;
        // Voice recordings hear the page too.
        if (on) {
          recorderInput_ = plat::AudioRecorder::inputSource();
          plat::AudioRecorder::setInputSource(microphone_);
        } else {
          plat::AudioRecorder::setInputSource(recorderInput_);
        }
      });
    } else {
      plat::CameraRig::shared().setPictureSource(on ? camera_ : nullptr);
    }
  }
  tellMedia(viewer);
}

void LiveView::tellMedia(uint64_t viewer) {
  // The page hears whether its own microphone and camera are the phone's.
  Json::Value media;
  media["t"] = "media";
  media["microphone"] = microphoneOwner_.load() == viewer;
  media["camera"] = cameraOwner_.load() == viewer;
  server_->noticeTo(viewer, plat::json::write(media, plat::json::Style::kCompact));
}

// ---- The screen (main thread) ----

bool LiveView::inSight(const plat::ui::View* view) const {
  // A change of a view whose window is none of the screen's, or under a
  // view that draws nothing, cannot show (its own hiding shows).
  if (!view) return true;
  const plat::ui::Window* window = view->window();
  if (!window || (window != window_() && window != plat::ui::Keyboard::shared().window())) return false;
  for (const plat::ui::View* v = view->superview(); v; v = v->superview()) {
    if (v->isHidden() || v->alpha() <= 0) return false;
  }
  return true;
}

bool LiveView::changed(const plat::ui::View* view) {
  // Nobody looks: nothing is listened for until a viewer comes.
  if (server_->viewers() == 0) return true;
  // A change out of sight is passed over: the next one is heard.
  if (!inSight(view)) return false;
  if (!changeWaiting_) {
    changeWaiting_ = true;
    changedAt_ = plat::Clock::current().monotonicNow();
  }
  const plat::MonoTime now = plat::Clock::current().monotonicNow();
  // What a person's input changed is pictured as soon as it is drawn: a
  // look at once, not at the pace's next tick.
  if (liveview::secondsOf(now - inputActedAt_) < kInputAnswerSeconds) {
    if (lookTimer_ && lookDue_ <= now) return true;
    if (lookTimer_) plat::MainLoop::main().cancel(lookTimer_);
    schedule(0);
    return true;
  }
  if (lookTimer_) return true;
  // At most a frame's rate, leaving the main thread at least as long
  // again as the last look took.
  const double gap = std::max(kFrameSeconds, 2 * lastLookSeconds_);
  const double since = liveview::secondsOf(now - lastLookEnd_) + lastLookSeconds_;
  schedule(std::max(0.0, gap - since));
  return true;
}

void LiveView::schedule(double delaySeconds) {
  std::weak_ptr<bool> alive = alive_;
  lookDue_ = plat::Clock::current().monotonicNow() + plat::seconds(delaySeconds);
  lookTimer_ = plat::MainLoop::main().postDelayed(plat::seconds(delaySeconds), [this, alive] {
    if (auto a = alive.lock(); !a || !*a) return;
    lookTimer_ = 0;
    look();
  });
}

void LiveView::look() {
  plat::ui::Window* window = window_();
  // Nobody looks: nothing is drawn until a viewer comes (its arrival
  // looks), and no change is listened for meanwhile.
  if (server_->viewers() == 0) {
    changeWaiting_ = false;
    return;
  }
  if (!window) {
    changeWaiting_ = false;
    plat::ui::DrawnChanges::arm();
    return;
  }
  const plat::MonoTime began = plat::Clock::current().monotonicNow();
  const plat::MonoTime changedAt = changeWaiting_ ? changedAt_ : began;
  changeWaiting_ = false;
  const bool forced = lookAgain_.exchange(false);
  std::shared_ptr<const plat::ui::Image> picture = picture_(*window);
  ++looks_;
  // Drawing lays the tree out, which may tell of changes: those are in
  // this picture. The next change from here on is heard.
  plat::ui::DrawnChanges::arm();
  const bool differs = picture && (!last_ || forced || !liveview::samePixels(*picture, *last_));
  if (const std::string status = statusNotice(); status != status_) {
    status_ = status;
    server_->notice(status);
  }
  if (differs) {
    last_ = picture;
    const uint32_t number = ++pictureNumber_;
    {
      std::lock_guard<std::mutex> lock(framesMutex_);
      changedTimes_.emplace_back(number, changedAt);
      while (changedTimes_.size() > liveview::kTimesKept) changedTimes_.pop_front();
    }
    encoder_->submit(number, picture);
  }
  lastLookEnd_ = plat::Clock::current().monotonicNow();
  lastLookSeconds_ = liveview::secondsOf(lastLookEnd_ - began);
  const double gap = std::max(kFrameSeconds, 2 * lastLookSeconds_) - lastLookSeconds_;
  if (differs) {
    stillFrames_ = 0;
    schedule(std::max(0.0, gap));
  } else if (movesByTheClock(*window)) {
    // A spinner's turn or a movie's next picture shows without a setter.
    ++stillFrames_;
    schedule(stillFrames_ < kStillFramesBeforeSlowing ? std::max(0.0, gap) : kRestingLookSeconds);
  } else {
    stillFrames_ = 0;
  }
}

bool LiveView::movesByTheClock(plat::ui::Window& window) const { return liveview::viewMoves(window); }

void LiveView::drainInput() {
  // An event's touch runs the loop (TouchInjector), which may come back
  // here: the outer drain goes on in order, the inner one leaves it.
  if (draining_) return;
  draining_ = true;
  while (true) {
    Queued next;
    {
      std::lock_guard<std::mutex> lock(inputMutex_);
      if (inputQueue_.empty()) {
        drainPosted_ = false;
        break;
      }
      next = std::move(inputQueue_.front());
      inputQueue_.pop_front();
      // A run of one finger's moves counts by its last.
      if (next.event.kind == LiveViewEvent::Kind::Move && !inputQueue_.empty() &&
          inputQueue_.front().viewer == next.viewer && inputQueue_.front().event.kind == LiveViewEvent::Kind::Move) {
        continue;
      }
    }
    const bool acted = input_->apply(next.viewer, next.event);
    if (inputActed_) inputActed_(next.event, next.received, acted);
    // What the input changed is pictured at once, and so is what it
    // changes in the frame after it (the first step of what it set off).
    if (acted) inputActedAt_ = plat::Clock::current().monotonicNow();
    if (acted && server_->viewers() > 0) changed(nullptr);
  }
  draining_ = false;
}

}  // namespace host
