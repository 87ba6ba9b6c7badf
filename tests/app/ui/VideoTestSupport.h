// VideoTestSupport: the world of the video view tests: the shared-view
// fixture (manual clock, key window, finger) with a loopback application
// server whose resource files come from a folder of the test's, and movie
// files written for the tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/core/AppServerMgr.h"
#include "app/core/HttpHelper.h"
#include "app/core/LangUtil.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/UserDefaults.h"
#include "platform/WorkQueue.h"
#include "platform/ui/Toast.h"
#include "tests/app/core/AppClientTestSupport.h"
#include "tests/app/ui/ViewKitTestSupport.h"
#include "tests/platform/ui/MovieTestFiles.h"
#include "testnet/appserver/AppServer.h"

namespace videotest {

class VideoTest : public viewkittest::ViewKitTest {
 protected:
  void SetUp() override {
    ViewKitTest::SetUp();
    apptest::resetClient();
    LangUtil::initUserLanguage();
    ASSERT_TRUE(plat::FileManager::createDirectory(resources(), true));
    startServer(false);
  }
  // (Re)starts the server; holding, it answers nothing until released.
  void startServer(bool hold) {
    server_.stop();
    testnet::AppServerOptions options;
    options.idleTimeout = std::chrono::seconds(0);
    options.resourcesFolder = resources();
    options.holdAnswers = hold;
    std::string error;
    ASSERT_TRUE(server_.start(options, &error)) << error;
    apptest::useAppServerAt("127.0.0.1:" + std::to_string(server_.port()));
    plat::UserDefaults::standardUserDefaults().setObject(Json::Value("10"), "SAVE_SERVER_TYPE_KEY");
    AppServerMgr::resetForTesting();
    server_.setAnswer("/liveapi/base/bug/gather", testnet::Answer::envelope(0, "", Json::Value(Json::objectValue)));
  }
  void TearDown() override {
    server_.stop();
    apptest::resetClient();
    ViewKitTest::TearDown();
  }

  std::string resources() const { return plat::AppPaths::documents() + "/res"; }
  // A movie of `frames` pictures at 10 a second at `path`, padded with a
  // free box to 4000 bytes at least, so that it passes for a whole
  // download.
  static void writeMovie(const std::string& path, int frames = 25, int width = 64, int height = 48) {
    ASSERT_TRUE(plat::FileManager::createDirectory(path.substr(0, path.rfind('/')), true));
    ASSERT_TRUE(movietest::writeMovie(path, frames, 10, width, height));
    std::string bytes = plat::FileManager::contentsOfFile(path).value_or("");
    constexpr uint32_t kPad = 4000;
    std::string box(kPad, '\0');
    box[0] = static_cast<char>(kPad >> 24);
    box[1] = static_cast<char>((kPad >> 16) & 0xFF);
    box[2] = static_cast<char>((kPad >> 8) & 0xFF);
    box[3] = static_cast<char>(kPad & 0xFF);
    box.replace(4, 4, "free");
    ASSERT_TRUE(plat::FileManager::writeAtomically(path, bytes + box));
  }
  // A movie served as the stored video `name`.
  void serveVideo(const std::string& name, int frames = 25) { writeMovie(resources() + "/user/video/" + name, frames); }
  std::vector<testnet::RecordedRequest> requestsTo(const std::string& path) const {
    std::vector<testnet::RecordedRequest> found;
    for (auto& request : server_.recordedRequests()) {
      if (request.path == path) found.push_back(request);
    }
    return found;
  }
  size_t videoRequests(const std::string& name) const { return requestsTo("/live-res/user/video/" + name).size(); }
  // Runs the main loop until `done`, giving work of other threads (the HTTP
  // client, the server) up to `limitSeconds` of real time; the manual clock
  // stands still.
  bool runUntil(const std::function<bool()>& done, double limitSeconds = 10) {
    const auto limit = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<int64_t>(limitSeconds * 1000));
    while (!done() && std::chrono::steady_clock::now() < limit) {
      plat::WorkQueue::global().drain();
      if (plat::MainLoop::main().runUntilIdle() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  // Lets `seconds` pass on the manual clock and delivers what falls due on
  // the way, delayed calls of the background queue included.
  void pass(double seconds) {
    clock_->advanceSeconds(seconds);
    for (int i = 0; i < 5; ++i) {
      plat::WorkQueue::global().drain();
      plat::MainLoop::main().runUntilIdle();
    }
  }
  static std::string toastText() {
    auto toast = plat::ui::Toast::current();
    return toast ? toast->text() : std::string();
  }

  testnet::AppServer server_;
};

}  // namespace videotest
