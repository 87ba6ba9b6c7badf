#include "tools/host/LocalServerSet.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/BuildSettings.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/WebView.h"
#include "testnet/localcontent/LocalContent.h"
#include "tools/host/Host.h"

namespace host {

const char* const kLocalServerSet = "local";

namespace {

// The application's server set on the local test network.
constexpr const char* kAppApiHostSetting = "appServer.sets.inside.apiHost";
constexpr uint16_t kHttpPort = 80;
// The seeded accounts' phone numbers are Chinese mobile numbers.
constexpr const char* kSeededNationCode = "86";

uint16_t portOf(int64_t port) { return port > 0 && port < 65536 ? static_cast<uint16_t>(port) : 0; }

// The port of a "host[:port]" setting; 80 without one.
uint16_t hostPort(const std::string& path) {
  const std::string host = plat::BuildSettings::shared().string(path);
  const size_t colon = host.rfind(':');
  if (colon == std::string::npos) return kHttpPort;
  return portOf(plat::text::integerValue(host.substr(colon + 1)));
}

// The port of the first server of a server list in the settings ([{"ip",
// "port"}, …]): the transport's built-in list names the access point.
uint16_t firstListPort(const std::string& path) {
  const Json::Value list = plat::BuildSettings::shared().value(path);
  if (!list.isArray() || list.empty() || !list[0]["port"].isIntegral()) return 0;
  return portOf(list[0]["port"].asInt64());
}

}  // namespace

bool LocalServerSet::start(const std::string& dataDir, std::string* error) {
  stop();
  const std::filesystem::path folder = std::filesystem::path(dataDir) / "LocalServers";
  std::error_code ec;
  std::filesystem::create_directories(folder / "live-res", ec);
  if (ec) {
    if (error) *error = "cannot create " + folder.string() + ": " + ec.message();
    return false;
  }
  std::string failures;
  auto failed = [&](const std::string& what) {
    failures += (failures.empty() ? "" : "; ") + what;
  };
  testnet::AppServerOptions app;
  app.port = hostPort(kAppApiHostSetting);
  app.dataFile = (folder / "appserver.sqlite").string();
  app.resourcesFolder = (folder / "live-res").string();
  std::string why;
  if (!appServer_.start(app, &why)) failed("application server: " + why);
  testnet::ImServerOptions im;
  im.serverSet = kLocalServerSet;
  const std::string set = std::string("imServerSets.") + kLocalServerSet + ".";
  im.tcpPort = firstListPort(set + "ssoTcpServers");
  im.httpPort = firstListPort(set + "ssoHttpServers");
  if (!imServer_.start(im, &why)) failed("IM access point: " + why);
  testnet::BdhServerOptions bdh;
  const auto& settings = plat::BuildSettings::shared();
  bdh.tcpPort = portOf(settings.integer(set + "bdhTcpPort"));
  bdh.httpPort = portOf(settings.integer(set + "bdhHttpPort"));
  bdh.formPort = portOf(settings.integer(set + "bdhFormPort"));
  if (!bdhServer_.start(bdh, &why)) {
    failed("big-data server: " + why);
  } else {
    imServer_.setTransferKeys(bdhServer_.transferKeys());
  }
  if (!loadContent(&why)) failed("local content: " + why);
  if (!failures.empty() && error) *error = failures;
  return failures.empty();
}

bool LocalServerSet::loadContent(std::string* error) {
  testnet::LocalContent content;
  if (!content.load(testnet::LocalContent::defaultFolder(), error)) return false;
  if (imServer_.isRunning()) content.applyTo(imServer_);
  if (!appServer_.isRunning()) return true;
  // A request the content does not answer shows at once in the host's log.
  appServer_.setAnswerObserver([](const testnet::RecordedRequest& request) {
    if (request.status >= 200 && request.status < 300) return;
    hostLog("local application server refused " + request.method + " " + request.path + ": " +
            (request.status ? std::to_string(request.status) : std::string("closed unanswered")));
  });
  answers_ = content.answers().size();
  accounts_ = content.accounts().size();
  // The service first: the content's answers and local handlers win over
  // its routes of the same path.
  accountService_ = std::make_unique<testnet::AccountService>(appServer_);
  if (!accountService_->install(error)) return false;
  testnet::ImServer* im = &imServer_;
  accountService_->setSignatureObserver([im](const testnet::LocalAccount& account, const std::string& sig) {
    testnet::LocalAccount issued = account;
    issued.imUserSig = sig;
    if (im->isRunning()) testnet::LocalContent::registerImAccount(*im, issued);
  });
  if (!content.applyTo(appServer_, error)) return false;
  for (const testnet::LocalAccount& account : content.accounts()) {
    const Json::Value* phone = plat::json::find(account.profile, "phone");
    if (phone && phone->isString() && !phone->asString().empty()) {
      accountService_->addPhoneAccount(account.uid, kSeededNationCode, phone->asString(), "");
    }
  }
  return true;
}

std::string LocalServerSet::pagesFolder() {
  return (std::filesystem::path(testnet::LocalContent::defaultFolder()) / "pages").string();
}

size_t LocalServerSet::registerPages(const std::string& folder, const std::string& resourceBase) {
  std::error_code ec;
  size_t count = 0;
  const std::filesystem::path root(folder);
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::stringstream html;
    html << in.rdbuf();
    // The pages' paths start with "/" below a base that ends with one, as
    // the application joins them.
    const std::string path = std::filesystem::relative(it->path(), root, ec).generic_string();
    plat::ui::WebView::registerHTML(resourceBase + "/" + path, html.str());
    ++count;
  }
  return count;
}

void LocalServerSet::stop() {
  bdhServer_.stop();
  imServer_.stop();
  appServer_.stop();
  accountService_.reset();
}

std::string LocalServerSet::description() const {
  std::string text = "local server set:";
  if (appServer_.isRunning()) {
    text += " application server " + appServer_.baseAddress() + " (" + std::to_string(answers_) +
            " answers, " + std::to_string(accounts_) + " accounts)";
  }
  if (imServer_.isRunning()) {
    const std::string host = imServer_.options().bindAddress;
    text += std::string(appServer_.isRunning() ? "," : "") + " IM access point " + host + ":" +
            std::to_string(imServer_.tcpPort()) + " (TCP), " + host + ":" +
            std::to_string(imServer_.httpPort()) + " (HTTP)";
  }
  if (bdhServer_.isRunning()) {
    const std::string host = bdhServer_.options().bindAddress;
    text += std::string(appServer_.isRunning() || imServer_.isRunning() ? "," : "") +
            " big-data server " + host + ":" + std::to_string(bdhServer_.tcpPort()) + " (TCP), " +
            host + ":" + std::to_string(bdhServer_.httpPort()) + " (HTTP)";
    if (bdhServer_.formPort() != 0) {
      text += ", " + host + ":" + std::to_string(bdhServer_.formPort()) + " (download form)";
    } else if (!bdhServer_.formPortError().empty()) {
      text += " (download form: " + bdhServer_.formPortError() + ")";
    }
  }
  if (!appServer_.isRunning() && !imServer_.isRunning() && !bdhServer_.isRunning()) {
    text += " nothing runs";
  }
  return text;
}

}  // namespace host
