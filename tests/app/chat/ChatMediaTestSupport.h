// Fixture of the chat's voice and picture tests: the chat fixture with the
// loopback application server serving resource files from a folder of the
// test's home, a key window, a steady tone as the microphone's sound, and
// voice clips made by the platform's AAC writer.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "app/chat/BQAudioMgr.h"
#include "app/core/AppServerMgr.h"
#include "platform/AppPaths.h"
#include "platform/AudioClip.h"
#include "platform/AudioRecorder.h"
#include "platform/FileManager.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"
#include "tests/app/chat/ChatTestSupport.h"

namespace chatmediatest {

class ChatMediaTest : public chattest::ChatTest {
 protected:
  void SetUp() override {
    chattest::ChatTest::SetUp();
    server_.stop();
    testnet::AppServerOptions options;
    options.idleTimeout = std::chrono::seconds(0);
    options.resourcesFolder = resourcesFolder();
    ASSERT_TRUE(plat::FileManager::createDirectory(options.resourcesFolder, true));
    std::string error;
    ASSERT_TRUE(server_.start(options, &error)) << error;
    apptest::useAppServerAt("127.0.0.1:" + std::to_string(server_.port()));
    AppServerMgr::resetForTesting();
    BQAudioMgr::resetForTesting();
    tone_ = std::make_shared<plat::ToneInputSource>(0.0);
    plat::AudioRecorder::setInputSource(tone_);
    window_ = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    BQAudioMgr::resetForTesting();
    plat::AudioRecorder::setInputSource(nullptr);
    window_.reset();
    chattest::ChatTest::TearDown();
  }
  static std::string resourcesFolder() { return plat::AppPaths::documents() + "/res"; }
  // A voice clip of that many seconds of a quiet tone.
  static std::string clip(double seconds) {
    const std::string path = plat::AppPaths::documents() + "/made-clip.mp4";
    plat::AacMp4Writer writer;
    if (!writer.open(path, 44100, 1, 64000)) return {};
    const auto frames = static_cast<size_t>(std::llround(seconds * 44100));
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i) samples[i] = static_cast<float>(0.2 * std::sin(i * 0.06));
    writer.write(samples.data(), frames);
    writer.finish();
    const std::string bytes = plat::FileManager::contentsOfFile(path).value_or(std::string());
    plat::FileManager::removeItem(path);
    return bytes;
  }
  // The text of the toast on screen; empty when none.
  static std::string toastText() {
    auto toast = plat::ui::Toast::current();
    return toast ? toast->text() : std::string();
  }
  size_t resourceRequests(const std::string& name) const {
    return requestsTo("/live-res/user/audio/" + name).size();
  }

  std::shared_ptr<plat::ToneInputSource> tone_;
  std::shared_ptr<plat::ui::Window> window_;
};

}  // namespace chatmediatest
