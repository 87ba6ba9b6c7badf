// The live view around a window of the test's own, its pages played by
// plain WebSocket clients: a viewer is greeted and shown the screen as the
// window draws it; a change that draws nothing new sends nothing, one that
// does sends the next picture; pictures a page did not yet take give way
// to the newest; input from either of two pages acts, in order; the
// speaker plays in the pages, and a page's microphone and camera become
// the application's once it offers them, one page at a time.
#include "tools/host/liveview/LiveView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/AudioRecorder.h"
#include "platform/Clock.h"
#include "platform/AudioSession.h"
#include "platform/AudioUnit.h"
#include "platform/CaptureSession.h"
#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "platform/WorkQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/DrawnChanges.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/tools/host/liveview/LiveViewClient.h"

namespace liveviewtest {

namespace ui = plat::ui;
using host::WebSocketReader;
using liveviewclient::Client;
using Message = WebSocketReader::Message;
constexpr auto kLimit = std::chrono::seconds(10);

bool isPicture(const Message& m) { return liveviewclient::pictureNumber(m).has_value(); }
bool isNotice(const Message& m, const std::string& kind) {
  if (m.opcode != host::kWebSocketText) return false;
  const auto json = plat::json::parse(m.payload);
  return json && (*json)["t"].asString() == kind;
}

// The mean difference of the colour channels of two pictures of one size
// (255 when their sizes differ).
double meanDifference(const ui::Image& a, const ui::Image& b) {
  if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return 255;
  double sum = 0;
  for (size_t i = 0; i < a.pixels().size(); ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      sum += std::abs(static_cast<int>((a.pixels()[i] >> shift) & 0xFF) - static_cast<int>((b.pixels()[i] >> shift) & 0xFF));
    }
  }
  return sum / (3.0 * static_cast<double>(a.pixels().size()));
}

class LiveViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::MainLoop::main().resetForTesting();
    plat::MainLoop::main().bindToCurrentThread();
    ui::Application::sharedApplication().resetForTesting();
    ui::Keyboard::shared().resetForTesting();
    plat::AudioHardware::sharedInstance().resetForTesting();
    plat::CameraRig::shared().resetForTesting();
    window = ui::make<ui::Window>(ui::Rect(0, 0, 375, 667));
    window->setBackgroundColor(ui::Color::whiteColor());
    window->makeKeyAndVisible();
    button = ui::make<ui::Button>(ui::Rect(40, 100, 295, 80));
    button->setBackgroundColor(ui::Color::rgba(0.2, 0.4, 0.8));
    button->addTarget(this, [this](ui::Control&) { ++taps; }, ui::kControlEventTouchUpInside);
    window->addSubview(button);
    hiddenView = ui::make<ui::View>(ui::Rect(0, 300, 100, 100));
    hiddenView->setHidden(true);
    window->addSubview(hiddenView);
    field = ui::make<ui::TextField>(ui::Rect(20, 500, 335, 44));
    window->addSubview(field);
    view = std::make_unique<host::LiveView>([this] { return window.get(); });
    std::string error;
    ASSERT_TRUE(view->start(0, &error)) << error;
    view->attach();
  }
  void TearDown() override {
    if (view) view->setInputActed({});
    view.reset();
    window.reset();
    plat::AudioHardware::sharedInstance().resetForTesting();
    plat::CameraRig::shared().resetForTesting();
    ui::Keyboard::shared().resetForTesting();
    ui::Application::sharedApplication().resetForTesting();
    plat::MainLoop::main().resetForTesting();
  }

  std::string token() const { return view->address().substr(view->address().find("?t=") + 3); }

  // The main loop runs while the client waits for a message it wants.
  template <class Wanted>
  std::optional<Message> await(Client& client, Wanted wanted) {
    std::optional<Message> found;
    plat::MainLoop::main().runUntil(
        [&] {
          while (auto m = client.next(std::chrono::milliseconds(0))) {
            if (wanted(*m)) {
              found = std::move(m);
              return true;
            }
          }
          return false;
        },
        kLimit);
    return found;
  }
  // Opens a page: its greeting, then its first picture, acknowledged.
  std::optional<uint32_t> openPage(Client& client) {
    EXPECT_EQ(client.open(view->port(), token()), 101);
    EXPECT_TRUE(await(client, [](const Message& m) { return isNotice(m, "hello"); }).has_value());
    const auto first = await(client, isPicture);
    if (!first) return std::nullopt;
    const uint32_t n = *liveviewclient::pictureNumber(*first);
    EXPECT_TRUE(client.sendText("{\"t\":\"ack\",\"n\":" + std::to_string(n) + "}"));
    return n;
  }
  bool runUntil(const std::function<bool()>& done) { return plat::MainLoop::main().runUntil(done, kLimit); }
  // Until the live view is at rest: no look due (the one after a new
  // picture has been taken) and the next change listened for.
  bool untilAtRest() {
    return runUntil([this] { return !view->lookDue() && ui::DrawnChanges::isArmed(); });
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::Button> button;
  std::shared_ptr<ui::View> hiddenView;
  std::shared_ptr<ui::TextField> field;
  std::unique_ptr<host::LiveView> view;
  int taps = 0;
  std::atomic<uint32_t> ready{0};
};

TEST_F(LiveViewTest, APageSeesTheScreenAsDrawnAndOnlyChangesThatDrawSomethingSendAPicture) {
  Client page;
  ASSERT_EQ(page.open(view->port(), token()), 101);
  const auto hello = await(page, [](const Message& m) { return isNotice(m, "hello"); });
  ASSERT_TRUE(hello.has_value());
  const auto greeting = plat::json::parse(hello->payload);
  EXPECT_EQ((*greeting)["width"].asDouble(), 375);
  EXPECT_EQ((*greeting)["height"].asDouble(), 667);
  EXPECT_EQ((*greeting)["scale"].asDouble(), 2);
  const auto first = await(page, isPicture);
  ASSERT_TRUE(first.has_value());
  // The picture is the window as drawn, JPEG's loss aside.
  const std::vector<uint8_t> jpeg(first->payload.begin() + 5, first->payload.end());
  const auto shown = ui::Image::imageWithData(jpeg);
  ASSERT_TRUE(shown);
  const auto drawn = ui::snapshotImage(*window);
  EXPECT_EQ(shown->pixelWidth(), 750);
  EXPECT_EQ(shown->pixelHeight(), 1334);
  EXPECT_LT(meanDifference(*shown, *drawn), 2);
  const uint32_t n = *liveviewclient::pictureNumber(*first);
  ASSERT_TRUE(page.sendText("{\"t\":\"ack\",\"n\":" + std::to_string(n) + "}"));

  // A change of something that draws nothing (a hidden view's colour) is
  // looked at, and sends nothing; a change that shows sends the next
  // picture, numbered next, so none came for the first.
  ASSERT_TRUE(untilAtRest());
  const uint64_t looksBefore = view->looksTaken();
  hiddenView->setBackgroundColor(ui::Color::rgba(1, 0, 0));
  ASSERT_TRUE(runUntil([&] { return view->looksTaken() > looksBefore; }));
  button->setBackgroundColor(ui::Color::rgba(0.9, 0.1, 0.1));
  const auto next = await(page, isPicture);
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(*liveviewclient::pictureNumber(*next), n + 1);
  EXPECT_EQ(view->picturesMade(), n + 1);
  const std::vector<uint8_t> nextJpeg(next->payload.begin() + 5, next->payload.end());
  const auto red = ui::Image::imageWithData(nextJpeg)->pixelAt(375, 280);
  EXPECT_GT(red.red, 0.8);
  EXPECT_LT(red.blue, 0.2);
}

TEST_F(LiveViewTest, ChangesOutOfSightArePassedOverAndAViewsOwnHidingIsHeard) {
  auto underHidden = ui::make<ui::View>(ui::Rect(0, 0, 50, 50));
  hiddenView->addSubview(underHidden);
  Client page;
  ASSERT_TRUE(openPage(page).has_value());
  // At rest: the live view listens for the next change.
  ASSERT_TRUE(untilAtRest());
  const uint64_t looks = view->looksTaken();
  // A view in no window, and one under a hidden view, change: passed over
  // at once, nothing to look at.
  auto loose = ui::make<ui::View>(ui::Rect(0, 0, 10, 10));
  loose->setBackgroundColor(ui::Color::rgba(0, 1, 0));
  underHidden->setBackgroundColor(ui::Color::rgba(0, 1, 0));
  underHidden->setFrame(ui::Rect(5, 5, 40, 40));
  EXPECT_TRUE(ui::DrawnChanges::isArmed());
  // The hidden view shows: heard, and looked at.
  hiddenView->setHidden(false);
  EXPECT_FALSE(ui::DrawnChanges::isArmed());
  const auto shown = await(page, isPicture);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(view->looksTaken(), looks + 1);
  const std::vector<uint8_t> jpeg(shown->payload.begin() + 5, shown->payload.end());
  const auto green = ui::Image::imageWithData(jpeg)->pixelAt(20 * 2, 320 * 2);
  EXPECT_GT(green.green, 0.8);
  EXPECT_LT(green.red, 0.2);
}

TEST_F(LiveViewTest, PicturesAPageDidNotTakeGiveWayToTheNewest) {
  // (The encoder's thread tells: what it touches outlives the test's body.)
  view->setPictureReady([&](uint32_t number, const host::LiveView::PictureTiming& timing) {
    EXPECT_LE(timing.changed, timing.handed);
    EXPECT_LE(timing.handed, timing.ready);
    EXPECT_GT(timing.bytes, 1000u);
    ready = number;
  });
  Client page;
  ASSERT_EQ(page.open(view->port(), token()), 101);
  const auto first = await(page, isPicture);
  ASSERT_TRUE(first.has_value());
  // Picture 1 is not acknowledged: five changes are pictured meanwhile,
  // each looked at, none sent.
  for (int i = 0; i < 5; ++i) {
    const uint32_t made = view->picturesMade();
    button->setBackgroundColor(ui::Color::rgba(0.1 * i, 0.5, 0.5));
    ASSERT_TRUE(runUntil([&] { return view->picturesMade() > made; })) << i;
  }
  const uint32_t newest = view->picturesMade();
  ASSERT_EQ(newest, *liveviewclient::pictureNumber(*first) + 5);
  // Once the newest is encoded, the page takes picture 1: the next to
  // come is the newest.
  ASSERT_TRUE(runUntil([&] { return ready.load() == newest; }));
  ASSERT_TRUE(page.sendText("{\"t\":\"ack\",\"n\":" + std::to_string(*liveviewclient::pictureNumber(*first)) + "}"));
  const auto next = await(page, isPicture);
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(*liveviewclient::pictureNumber(*next), newest);
  // Nothing older was queued behind it: the change after it is next.
  ASSERT_TRUE(page.sendText("{\"t\":\"ack\",\"n\":" + std::to_string(newest) + "}"));
  button->setBackgroundColor(ui::Color::rgba(0.3, 0.3, 0.3));
  const auto after = await(page, isPicture);
  EXPECT_TRUE(after.has_value());
  if (after) EXPECT_EQ(*liveviewclient::pictureNumber(*after), newest + 1);
}

TEST_F(LiveViewTest, InputFromEitherPageActsInOrderAndKeysTypeIntoTheField) {
  Client one;
  Client two;
  ASSERT_TRUE(openPage(one).has_value());
  ASSERT_TRUE(openPage(two).has_value());
  std::vector<std::pair<host::LiveViewEvent::Kind, bool>> acted;
  view->setInputActed([&](const host::LiveViewEvent& e, plat::MonoTime received, bool done) {
    EXPECT_LE(received, plat::Clock::current().monotonicNow());
    acted.emplace_back(e.kind, done);
  });
  // A tap from each page.
  ASSERT_TRUE(one.sendText(R"({"t":"down","x":180,"y":140})"));
  ASSERT_TRUE(one.sendText(R"({"t":"up","x":180,"y":140})"));
  ASSERT_TRUE(runUntil([&] { return taps == 1; }));
  ASSERT_TRUE(two.sendText(R"({"t":"down","x":100,"y":120})"));
  ASSERT_TRUE(two.sendText(R"({"t":"up","x":100,"y":120})"));
  ASSERT_TRUE(runUntil([&] { return taps == 2; }));
  // Keys with no field holding the keyboard do nothing; with one, they
  // type there, in the order sent.
  ASSERT_TRUE(one.sendText(R"({"t":"text","s":"lost"})"));
  ASSERT_TRUE(runUntil([&] { return acted.size() == 5; }));
  EXPECT_FALSE(acted.back().second);
  ASSERT_TRUE(field->becomeFirstResponder());
  for (const char* message : {R"({"t":"text","s":"13800"})", R"({"t":"text","s":"00000"})", R"({"t":"key","k":"Backspace"})",
                              R"({"t":"text","s":"01"})"}) {
    ASSERT_TRUE(one.sendText(message));
  }
  ASSERT_TRUE(runUntil([&] { return field->text() == "13800000001"; })) << field->text();
  // A page's message that is no event changes nothing.
  ASSERT_TRUE(two.sendText(R"({"t":"down","x":"here"})"));
  ASSERT_TRUE(two.sendText(R"({"t":"text","s":"!"})"));
  ASSERT_TRUE(runUntil([&] { return field->text() == "13800000001!"; }));
  EXPECT_EQ(taps, 2);
}

// On the test's clock: a change right after a picture waits for the pace
// (a frame), but what a page's tap changes is pictured at once, however
// soon after the last picture it comes.
class LiveViewPaceTest : public LiveViewTest {
 protected:
  void SetUp() override {
    scope = std::make_unique<plat::ScopedClock>(clock);
    LiveViewTest::SetUp();
  }
  void TearDown() override {
    LiveViewTest::TearDown();
    scope.reset();
  }
  std::shared_ptr<plat::ManualClock> clock = std::make_shared<plat::ManualClock>();
  std::unique_ptr<plat::ScopedClock> scope;
};

TEST_F(LiveViewPaceTest, WhatATapChangesIsPicturedAtOnceOtherChangesAtThePace) {
  Client page;
  ASSERT_TRUE(openPage(page).has_value());
  clock->advanceSeconds(1);
  ASSERT_TRUE(untilAtRest());
  // A change at rest is pictured at once; one right after it waits for
  // the next frame.
  uint32_t made = view->picturesMade();
  button->setBackgroundColor(ui::Color::rgba(0.9, 0.2, 0.2));
  ASSERT_TRUE(runUntil([&] { return view->picturesMade() == made + 1; }));
  button->setBackgroundColor(ui::Color::rgba(0.2, 0.9, 0.2));
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(view->picturesMade(), made + 1) << "not before the pace's next tick";
  EXPECT_TRUE(view->lookDue());
  clock->advanceSeconds(host::LiveView::kFrameSeconds);
  EXPECT_EQ(view->picturesMade(), made + 2);

  // A tap whose action changes the screen, right after that picture: its
  // picture comes without the clock moving.
  made = view->picturesMade();
  button->addTarget(this, [this](ui::Control&) { button->setBackgroundColor(ui::Color::rgba(0.2, 0.2, 0.9)); },
                    ui::kControlEventTouchUpInside);
  ASSERT_TRUE(page.sendText(R"({"t":"down","x":180,"y":140})"));
  ASSERT_TRUE(page.sendText(R"({"t":"up","x":180,"y":140})"));
  ASSERT_TRUE(runUntil([&] { return taps == 1 && view->picturesMade() > made; }))
      << "taps " << taps << ", pictures " << view->picturesMade() - made;
  // And it shows the tap's change.
  const auto shown = await(page, isPicture);
  ASSERT_TRUE(shown.has_value());
}

TEST_F(LiveViewTest, APageThatFloodsTheInputFarFasterThanItIsTakenGoes) {
  Client page;
  ASSERT_TRUE(openPage(page).has_value());
  ASSERT_TRUE(field->becomeFirstResponder());
  // The main thread takes nothing meanwhile: past the bound the page is
  // closed, from its own thread, with the policy's code.
  std::string flood;
  for (size_t i = 0; i < host::LiveView::kInputWaiting + 10; ++i) {
    flood += host::webSocketFrame(host::kWebSocketText, R"({"t":"text","s":"x"})", static_cast<uint32_t>(i));
  }
  ASSERT_TRUE(page.sendRaw(flood));
  const auto closed = page.nextWhere([](const Message& m) { return m.opcode == host::kWebSocketClose; }, kLimit);
  ASSERT_TRUE(closed.has_value());
  EXPECT_EQ(closed->closeCode, host::kWebSocketPolicyViolation);
  // What was queued before is still typed, no more.
  ASSERT_TRUE(runUntil([&] { return field->text().size() == host::LiveView::kInputWaiting; })) << field->text().size();
}

// A unit that plays a 1000 Hz tone at 16000 Hz mono and takes the
// microphone's samples.
struct ToneUnit {
  plat::AudioUnit* unit = nullptr;
  std::mutex mutex;
  std::vector<int16_t> heard;
  int64_t played = 0;
  static int32_t input(void* context, uint32_t* flags, const plat::AudioUnitTimeStamp* stamp, uint32_t bus,
                       uint32_t frames, plat::AudioUnitBufferList*) {
    auto* self = static_cast<ToneUnit*>(context);
    std::vector<int16_t> samples(frames);
    plat::AudioUnitBufferList list;
    list.count = 1;
    list.buffers[0] = plat::AudioUnitBuffer{1, static_cast<uint32_t>(frames * 2), samples.data()};
    if (self->unit->render(flags, stamp, bus, frames, &list) == 0) {
      std::lock_guard<std::mutex> lock(self->mutex);
      self->heard.insert(self->heard.end(), samples.begin(), samples.end());
    }
    return 0;
  }
  static int32_t render(void* context, uint32_t*, const plat::AudioUnitTimeStamp*, uint32_t, uint32_t,
                        plat::AudioUnitBufferList* data) {
    auto* self = static_cast<ToneUnit*>(context);
    auto* out = static_cast<int16_t*>(data->buffers[0].data);
    for (uint32_t i = 0; i < data->buffers[0].bytes / 2; ++i) {
      out[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 1000 * static_cast<double>(self->played++) / 16000));
    }
    return 0;
  }
  bool start() {
    plat::AudioComponentDescription d;
    d.type = plat::kAudioUnitTypeOutput;
    d.subtype = plat::kAudioUnitSubTypeVoiceProcessingIO;
    d.manufacturer = plat::kAudioUnitManufacturerApple;
    if (plat::AudioUnit::newInstance(d, &unit) != 0) return false;
    plat::AudioStreamFormat format;
    format.sampleRate = 16000;
    format.channelsPerFrame = 1;
    format.bitsPerChannel = 16;
    const uint32_t one = 1;
    const plat::AudioUnitCallback in{&ToneUnit::input, this};
    const plat::AudioUnitCallback out{&ToneUnit::render, this};
    unit->setProperty(plat::kAudioUnitPropertyStreamFormat, plat::kAudioUnitScopeInput, 0, &format, sizeof(format));
    unit->setProperty(plat::kAudioUnitPropertyStreamFormat, plat::kAudioUnitScopeOutput, 1, &format, sizeof(format));
    unit->setProperty(plat::kAudioUnitPropertyEnableIO, plat::kAudioUnitScopeInput, 1, &one, sizeof(one));
    unit->setProperty(plat::kAudioUnitPropertySetInputCallback, plat::kAudioUnitScopeGlobal, 1, &in, sizeof(in));
    unit->setProperty(plat::kAudioUnitPropertySetRenderCallback, plat::kAudioUnitScopeGlobal, 0, &out, sizeof(out));
    return unit->initialize() == 0 && unit->start() == 0;
  }
  ~ToneUnit() {
    if (unit) plat::AudioUnit::dispose(unit);
  }
};

TEST_F(LiveViewTest, TheSpeakerPlaysInThePagesAndAPagesMicrophoneIsTheApplications) {
  Client one;
  Client two;
  ASSERT_TRUE(openPage(one).has_value());
  ASSERT_TRUE(openPage(two).has_value());
  ToneUnit unit;
  ASSERT_TRUE(unit.start());
  // Both pages hear the speaker: the rate, the channels, the samples as
  // played.
  for (Client* page : {&one, &two}) {
    const auto sound = await(*page, [](const Message& m) { return m.opcode == host::kWebSocketBinary && m.payload[0] == 'A'; });
    ASSERT_TRUE(sound.has_value());
    const std::string& p = sound->payload;
    EXPECT_EQ(liveviewclient::pictureNumber(*sound), std::nullopt);
    const uint32_t rate = (static_cast<uint8_t>(p[1]) << 24) | (static_cast<uint8_t>(p[2]) << 16) |
                          (static_cast<uint8_t>(p[3]) << 8) | static_cast<uint8_t>(p[4]);
    EXPECT_EQ(rate, 16000u);
    EXPECT_EQ(p[5], 1);
    ASSERT_EQ((p.size() - 6) % 2, 0u);
    int16_t loudest = 0;
    for (size_t i = 6; i + 1 < p.size(); i += 2) {
      const auto v = static_cast<int16_t>(static_cast<uint8_t>(p[i]) | (static_cast<uint8_t>(p[i + 1]) << 8));
      loudest = std::max<int16_t>(loudest, static_cast<int16_t>(std::abs(v)));
    }
    EXPECT_GT(loudest, 7000);
  }
  // The first page to offer its microphone holds it; the second's offer
  // is told it does not.
  ASSERT_TRUE(one.sendText(R"({"t":"microphone","on":true})"));
  const auto held = await(one, [](const Message& m) { return isNotice(m, "media"); });
  ASSERT_TRUE(held.has_value());
  EXPECT_TRUE((*plat::json::parse(held->payload))["microphone"].asBool());
  ASSERT_TRUE(two.sendText(R"({"t":"microphone","on":true})"));
  const auto refused = await(two, [](const Message& m) { return isNotice(m, "media"); });
  ASSERT_TRUE(refused.has_value());
  EXPECT_FALSE((*plat::json::parse(refused->payload))["microphone"].asBool());
  // Its samples reach the unit's microphone (the other page's do not).
  auto samples = [](uint32_t rate, int16_t value, size_t count) {
    std::string m = "M";
    for (int shift = 24; shift >= 0; shift -= 8) m.push_back(static_cast<char>((rate >> shift) & 0xFF));
    for (size_t i = 0; i < count; ++i) {
      m.push_back(static_cast<char>(static_cast<uint16_t>(value) & 0xFF));
      m.push_back(static_cast<char>(static_cast<uint16_t>(value) >> 8));
    }
    return m;
  };
  auto heardValue = [&](int16_t value) {
    std::lock_guard<std::mutex> lock(unit.mutex);
    return std::count(unit.heard.begin(), unit.heard.end(), value);
  };
  ASSERT_TRUE(runUntil([&] {
    two.sendBinary(samples(16000, -1234, 320));
    one.sendBinary(samples(16000, 4321, 320));
    return heardValue(4321) > 1000;
  }));
  EXPECT_EQ(heardValue(-1234), 0);
  // The recorders hear the page too, until it lets go.
  EXPECT_TRUE(runUntil([&] { return plat::AudioRecorder::inputSource() != nullptr; }));
  ASSERT_TRUE(one.sendText(R"({"t":"microphone","on":false})"));
  ASSERT_TRUE(await(one, [](const Message& m) { return isNotice(m, "media"); }).has_value());
  ASSERT_EQ(unit.unit->stop(), 0);
}

TEST_F(LiveViewTest, APagesCameraIsTheApplicationsWhileASessionRuns) {
  Client page;
  ASSERT_TRUE(openPage(page).has_value());
  auto session = plat::CaptureSession::create();
  session->addInput(plat::CaptureDeviceInput::deviceInputWithDevice(plat::CaptureDevice::defaultVideoDevice()));
  auto output = plat::CaptureVideoDataOutput::create();
  struct Taker : plat::SampleBufferDelegate {
    std::mutex mutex;
    std::vector<uint8_t> lumas;
    void captureOutputDidOutputSampleBuffer(plat::CaptureVideoDataOutput&, const plat::SampleBuffer& buffer,
                                            plat::CaptureConnection*) override {
      std::lock_guard<std::mutex> lock(mutex);
      lumas.push_back(buffer.imageBuffer->pictureStart(0)[0]);
    }
  };
  auto taker = std::make_shared<Taker>();
  output->setSampleBufferDelegate(taker, std::make_shared<plat::WorkQueue>("live-view-test-camera"));
  session->addOutput(output);
  session->startRunning();
  // The page hears the size the camera takes.
  const auto wanted = await(page, [](const Message& m) { return isNotice(m, "camera"); });
  ASSERT_TRUE(wanted.has_value());
  EXPECT_EQ((*plat::json::parse(wanted->payload))["width"].asInt(), 480);
  EXPECT_EQ((*plat::json::parse(wanted->payload))["height"].asInt(), 360);
  // Its pictures, once it offers its camera, are the session's.
  EXPECT_FALSE(view->cameraIsLive());
  ASSERT_TRUE(page.sendText(R"({"t":"camera","on":true})"));
  ASSERT_TRUE(await(page, [](const Message& m) { return isNotice(m, "media"); }).has_value());
  EXPECT_TRUE(view->cameraIsLive());
  const auto white = ui::drawImage({480, 360}, true, 1, [](ui::GraphicsContext& ctx) {
    ctx.setFillColor(ui::Color::whiteColor());
    ctx.fillRect({0, 0, 480, 360});
  });
  const auto jpeg = white->jpegData(0.9);
  ASSERT_TRUE(runUntil([&] {
    page.sendBinary("C" + std::string(jpeg.begin(), jpeg.end()));
    std::lock_guard<std::mutex> lock(taker->mutex);
    return std::count_if(taker->lumas.begin(), taker->lumas.end(), [](uint8_t l) { return l > 250; }) >= 3;
  }));
  // Letting go gives the synthetic camera back.
  ASSERT_TRUE(page.sendText(R"({"t":"camera","on":false})"));
  ASSERT_TRUE(await(page, [](const Message& m) { return isNotice(m, "media"); }).has_value());
  EXPECT_FALSE(view->cameraIsLive());
  session->stopRunning();
  const auto stopped = await(page, [](const Message& m) { return isNotice(m, "camera"); });
  ASSERT_TRUE(stopped.has_value());
  EXPECT_EQ((*plat::json::parse(stopped->payload))["width"].asInt(), 0);
}

}  // namespace liveviewtest
