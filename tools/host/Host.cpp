#include "tools/host/Host.h"

#include <csignal>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "app/core/AppServerMgr.h"
#include "platform/AppPaths.h"
#include "platform/AudioRecorder.h"
#include "platform/AudioSession.h"
#include "platform/AudioUnit.h"
#include "platform/BuildSettings.h"
#include "platform/CameraAccess.h"
#include "platform/CaptureSession.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/LocalShareKit.h"
#include "platform/LocalStoreKit.h"
#include "platform/MainLoop.h"
#include "platform/StorageTrouble.h"
#include "platform/TextMessages.h"
#include "platform/UserDefaults.h"
#include "platform/net/HttpQueue.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/PermissionPrompt.h"
#include "platform/ui/StoreDialogs.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TreeDump.h"
#include "platform/ui/Window.h"
#include "tools/host/HostBanner.h"

namespace host {

void hostLog(const std::string& line) { std::cerr << "tavolen: " << line << std::endl; }

namespace {
// A new folder for this run's pictures under the data folder's
// "pictures": named by the local time it starts.
std::string newPicturesFolder(const std::string& dataDir) {
  const std::time_t now = std::chrono::system_clock::to_time_t(plat::Clock::current().wallNow());
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::filesystem::path pictures = std::filesystem::path(dataDir) / "pictures";
  std::filesystem::path folder = pictures / stamp;
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(folder, ec); ++n) {
    folder = pictures / (std::string(stamp) + "-" + std::to_string(n));
  }
  return folder.string();
}

// The outside accounts a person signs in with here: the share kit's
// local stand-in answers a QQ or Weibo sign-in with one of these profiles,
// as the service would once its user allowed it, so the sign-in goes on to
// the application server (which registers the account the first time).
// Each avatar is a picture of the local content below the resource base.
struct OutsideProfile {
  plat::SharePlatform platform;
  const char* openId;
  const char* nickname;
  const char* avatar;
};
constexpr OutsideProfile kOutsideProfiles[] = {
    {plat::SharePlatform::kQQ, "5F0C9A27D13B4E68A2C7", "Sam Rivers", "user/image/local/avatar/outside-sam.jpg"},
    {plat::SharePlatform::kSinaWeibo, "6208417735", "Nora Lind", "user/image/local/avatar/outside-nora.jpg"},
};

void offerOutsideProfiles() {
  auto* kit = dynamic_cast<plat::LocalShareKit*>(&plat::ShareKit::shared());
  if (!kit) return;
  const std::string resources = AppServerMgr::sharedInstance().getResUrl();
  for (const OutsideProfile& p : kOutsideProfiles) {
    plat::ShareUser user;
    user.uid = p.openId;
    user.nickname = p.nickname;
    user.icon = resources + p.avatar;
    kit->setOutcome(p.platform, plat::ShareResponseState::kSuccess, user, "");
  }
}
}  // namespace

Host::Host(HostOptions options) : options_(std::move(options)) {}

bool Host::start(std::string* error) {
  // The folder is this process's before anything else happens: a second
  // host on it, or a folder that cannot be written, ends here.
  dataFolder_ = plat::DataFolder::open(options_.dataDir, error);
  if (!dataFolder_) return false;
  // A refused write and a damaged file set aside are the host's report.
  plat::StorageTrouble::setReportSink(hostLog);
  // A harness's kill, a Ctrl-C or a hang-up ends the run as "quit" does,
  // so that what the last turns changed is written and the servers stop.
  if (!stopSignals_.install(
          [](int signal) {
            hostLog("signal " + HostStopSignals::nameOf(signal) + ": quitting");
            plat::MainLoop::main().quit();
          },
          error)) {
    return false;
  }
  // The interface's text engine and the HTTP client's network thread set
  // themselves up meanwhile, as the system's own start has them ready for
  // the application's first screens and requests.
  plat::ui::prepareTextInBackground();
  plat::net::HttpQueue::prepareInBackground();
  std::string why;
  if (!plat::AppPaths::setHome(options_.dataDir, &why) || !plat::AppPaths::ensureFolders(&why)) {
    if (error) *error = "cannot prepare data folder " + options_.dataDir + ": " + why;
    return false;
  }
  plat::Device::current().applyTimeZone();
  plat::MainLoop::main().bindToCurrentThread();
  // There is no microphone: voice recordings hear silence.
  plat::AudioRecorder::setInputSource(std::make_shared<plat::ToneInputSource>(0.0));
  // The lesson's sound and pictures: the microphone hears a file, the
  // speaker is kept in one, and the camera takes pictures at a rate.
  if (!options_.microphoneFile.empty() &&
      !plat::AudioHardware::sharedInstance().setInputWavFile(options_.microphoneFile)) {
    if (error) *error = "cannot read the microphone's file " + options_.microphoneFile;
    return false;
  }
  if (!options_.speakerFile.empty()) plat::AudioHardware::sharedInstance().setOutputWavFile(options_.speakerFile);
  // The user allowed the camera and the microphone before; otherwise the
  // system asks when the application first wants them, and a tap answers.
  if (options_.avAccessGranted) {
    plat::CameraAccess::shared().setAuthorizationStatus(plat::CameraAuthorization::Authorized);
    plat::AudioSession::sharedInstance().answerRecordPermission(true);
  }
  plat::ui::PermissionPrompt::install();
  // The store asks before it charges and tells once it has: its own
  // dialogs, which the pictures show and a tap answers.
  if (auto* store = dynamic_cast<plat::LocalStoreKit*>(&plat::StoreKit::shared())) {
    store->setSheet(std::make_shared<plat::ui::StoreDialogs>());
  }
  if (options_.cameraRate > 0) {
    // A page's camera in the live view takes the synthetic one's place.
    cameraTimer_ = std::make_unique<plat::Timer>(plat::seconds(1.0 / options_.cameraRate), true, [this] {
      if (!liveView_ || !liveView_->cameraIsLive()) plat::CameraRig::shared().shoot(1);
    });
  }
  const std::string pictures =
      options_.snapshotDir.empty() ? newPicturesFolder(options_.dataDir) : options_.snapshotDir;
  snapshots_ = std::make_unique<HostSnapshots>(pictures);
  if (!snapshots_->start(error)) return false;
  hostLog("platform started: data folder " + options_.dataDir + ", " +
          plat::BuildSettings::shared().string("bundle.CFBundleDisplayName") + " " +
          plat::BuildSettings::shared().string("bundle.CFBundleShortVersionString"));
  hostLog("pictures in " + pictures);
  if (serverSet() == kLocalServerSet) {
    if (options_.portBase) {
      LocalServerSet::usePorts(LocalServerSet::portsFrom(static_cast<uint16_t>(*options_.portBase)));
    }
    localServers_ = std::make_unique<LocalServerSet>();
    // Every server of the set is on 127.0.0.1: the loopback reaches them,
    // also on a machine with no other network.
    plat::net::Reachability::sharedInstance().setServersOnLoopback(true);
    // The SMS codes the set sends show on the host's output, where the
    // person at the keyboard reads them.
    localServers_->setSmsOutput([](const std::string& line) {
      plat::postToMain([line] { std::cout << (line + "\n") << std::flush; });
    });
    // The servers fill themselves once the application's first window is
    // up (run()): their filling, on a thread of its own, would otherwise
    // slow the launch down. What the application asks of them meanwhile
    // waits on their sockets.
    LocalServerSet* servers = localServers_.get();
    servers->startLater(options_.dataDir, [servers](bool ok, const std::string& failures) {
      // Most often another host serves the set on these ports already; the
      // application then talks to that one.
      if (!ok) hostLog("local server set not fully started: " + failures);
      hostLog(servers->description());
    });
    if (options_.portBase == 0) {
      // Free ports: the application is told those the system chose.
      LocalServerSet::Ports chosen = servers->listeningPorts();
      const LocalServerSet::Ports asked = LocalServerSet::configuredPorts();
      chosen.avTcp = asked.avTcp;
      chosen.avUdp = asked.avUdp;
      chosen.avOc = asked.avOc;
      LocalServerSet::usePorts(chosen);
    }
    useLocalApplicationServer();
  }
  offerOutsideProfiles();
  if (!options_.liveView.empty()) {
    // A port that is taken (another host's live view) is reported, and
    // the host carries on without one.
    // It pictures the screen as the host's pictures do.
    liveView_ = std::make_unique<LiveView>(LiveView::WindowSource{}, &hostsnapshots::screenPicture);
    std::string why;
    if (liveView_->start(liveViewPortFor(options_), &why)) {
      std::cout << ("live view: " + liveView_->address() + "\n") << std::flush;
    } else {
      hostLog("live view not started: " + why);
      liveView_.reset();
    }
  }
  return true;
}

void Host::useLocalApplicationServer() {
  // The application starts on the production set unless its own server
  // choice is stored; with the local set running, its first start talks to
  // the loopback application server instead. A choice made in the
  // application stays as it is.
  static const char* const kServerTypeKey = "SAVE_SERVER_TYPE_KEY";
  auto& defaults = plat::UserDefaults::standardUserDefaults();
  if (defaults.objectForKey(kServerTypeKey).isNull()) {
    defaults.setObject(Json::Value(std::to_string(AppServerMgr::kInsideServerType)), kServerTypeKey);
  }
}

std::string Host::serverSet() const {
  if (!options_.serverSet.empty()) return options_.serverSet;
  return plat::BuildSettings::shared().string("imServerSet", kLocalServerSet);
}

int Host::run() {
  plat::MainLoop& loop = plat::MainLoop::main();
  plat::ui::Application& app = plat::ui::Application::sharedApplication();
  app.launch();
  // What the launch put on the screen.
  if (plat::ui::Window* key = app.keyWindow()) std::cout << plat::ui::dumpWindow(*key) << std::flush;
  if (localServers_) localServers_->fill();
  if (snapshots_) snapshots_->check();
  commands_ = std::make_unique<HostCommands>(std::cout);
  HostSnapshots* snapshots = snapshots_.get();
  commands_->setSnapshotTaker([snapshots](const std::string& name, std::function<void(const std::string&)> done) {
    snapshots->writeNamed(name, std::move(done));
  });
  // What a touch acts on is pictured before it, standing or not.
  commands_->setBeforeAction([snapshots] {
    if (snapshots) snapshots->flush();
  });
  // The live view's input is pictured before it acts, as a command's is.
  if (liveView_) {
    liveView_->attach([snapshots] {
      if (snapshots) snapshots->flush();
    });
  }
  // A text the phone receives shows in the system's banner, in the live
  // view too.
  plat::TextMessages::setListener([](const std::string& text) { HostBanner::shared().show("SMS: " + text); });
  LiveView* liveView = liveView_.get();
  HostBanner::shared().setChanged([liveView] {
    if (liveView) liveView->redraw();
  });
  commands_->startReading(std::cin);
  if (options_.runForSeconds) {
    loop.runFor(plat::seconds(*options_.runForSeconds));
  } else {
    loop.run();
  }
  commands_.reset();
  plat::TextMessages::setListener({});
  HostBanner::shared().setChanged({});
  if (liveView_) liveView_->stop();
  app.terminate();
  if (snapshots_) snapshots_->writeExitPicture();
  hostLog("main loop stopped");
  if (localServers_) localServers_->stop();
  return 0;
}

}  // namespace host
