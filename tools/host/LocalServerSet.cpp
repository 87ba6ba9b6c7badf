#include "tools/host/LocalServerSet.h"

#include <filesystem>

#include "platform/BuildSettings.h"

namespace host {

const char* const kLocalServerSet = "local";

namespace {

uint16_t portSetting(const std::string& path) {
  const int64_t port = plat::BuildSettings::shared().integer(path, 0);
  return port > 0 && port < 65536 ? static_cast<uint16_t>(port) : 0;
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
  testnet::AppServerOptions app;
  app.port = portSetting("appServer.localPort");
  app.dataFile = (folder / "appserver.sqlite").string();
  app.resourcesFolder = (folder / "live-res").string();
  std::string why;
  if (!appServer_.start(app, &why)) {
    if (error) *error = "application server: " + why;
    return false;
  }
  testnet::ImServerOptions im;
  im.serverSet = kLocalServerSet;
  const std::string set = std::string("imServerSets.") + kLocalServerSet + ".";
  im.tcpPort = portSetting(set + "ssoTcpPort");
  im.httpPort = portSetting(set + "ssoHttpPort");
  if (!imServer_.start(im, &why)) {
    appServer_.stop();
    if (error) *error = "IM access point: " + why;
    return false;
  }
  return true;
}

void LocalServerSet::stop() {
  imServer_.stop();
  appServer_.stop();
}

std::string LocalServerSet::description() const {
  const std::string host = imServer_.options().bindAddress;
  return "local server set: application server " + appServer_.baseAddress() +
         ", IM access point " + host + ":" + std::to_string(imServer_.tcpPort()) + " (TCP), " +
         host + ":" + std::to_string(imServer_.httpPort()) + " (HTTP)";
}

}  // namespace host
