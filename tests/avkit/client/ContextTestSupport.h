// Test support for the tests that run a whole AV context: its build record
// for the tests' application, the context layer's process-wide state put
// back before and after, the tests' IM channel installed on IPv4 sockets,
// the control configuration's download answered by a loopback application
// server from the local server set's document, a channel and a room
// delegate for the tests that enter a room on a loopback AV room server,
// and the context's lines as the crash report got them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xpnetstack.h"
#include "avkit/client/AVContext.h"
#include "avkit/client/AVRoomMulti.h"
#include "avkit/client/Config/AVControlConfig.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/client/IMChannel/IMChannel.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/ConfigSystem/ConfigPBProtocol.h"
#include "platform/BuildSettings.h"
#include "platform/LocalCrashReportKit.h"
#include "platform/MainLoop.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/avserver/AvServer.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/avkit/client/AppLogic/Multi/MultiAppTestSupport.h"
#include "tests/avkit/client/ReadyChannel.h"

namespace avclienttest {

// The context's build record: the tests' application and `identifier`.
inline corvane::av::AVContext::Config ContextConfig(const std::string& identifier, int32_t sdkAppId = 1400) {
  corvane::av::AVContext::Config config;
  config.sdk_app_id = sdkAppId;
  config.account_type = "884";
  config.app_id_at3rd = "1400";
  config.identifier = identifier;
  return config;
}

// The log writer, the identifier map and the configuration system as a
// new process has them.
inline void ResetContextShared() {
  LogWriter::resetForTesting();
  CAVIdentifierMap::GetInstance()->Clear();
  ConfigPBProtocol::Instance()->resetForTesting();
}

// Installs `channel` as the context layer's IM channel, on IPv4 sockets.
inline void UseChannel(CIMChannel* channel) {
  CIMChannel::SetInstanceForTesting(channel);
  xpnet_setstacktypefortesting(XPNET_STACK_IPV4);
}

// Takes the channel out again and lets go of it.
inline void LeaveChannel(CIMChannel* channel) {
  xpnet_setstacktypefortesting(-1);
  CIMChannel::SetInstanceForTesting(nullptr);
  channel->Release();
  CAVIdentifierMap::GetInstance()->Clear();
}

// Starts `server` as the control configuration's host, answering with the
// local server set's document.
inline void ServeControlConfig(testnet::AppServer& server) {
  std::string error;
  ASSERT_TRUE(server.start(testnet::AppServerOptions{}, &error)) << error;
  plat::BuildSettings::shared().overrideForTesting(corvane::av::kAVControlConfigHostSetting,
                                                   "127.0.0.1:" + std::to_string(server.port()));
  testnet::LocalContent content;
  ASSERT_TRUE(content.load(testnet::LocalContent::defaultFolder(), &error)) << error;
  for (const testnet::LocalAnswer& answer : content.answers()) {
    if (answer.path == "/index.php") server.setRoute(answer.path, answer.route);
  }
}

// The IM channel of a context that enters rooms: ready at once, the
// application commands answered by the room server it is pointed at
// (answerFrom).
using ReadyRoomChannel = ReadyChannel<multiapptest::TestIMChannel>;

// The entries and exits a room reported.
class RoomEntries : public corvane::av::AVRoomMulti::Delegate {
 public:
  void OnEnterRoomComplete(int32_t result) override { enters.push_back(result); }
  void OnExitRoomComplete(int32_t result) override { exits.push_back(result); }
  void OnEndpointsUpdateInfo(corvane::av::AVRoom::EndpointEventId, const std::vector<std::string>&) override {}
  std::vector<int32_t> enters;
  std::vector<int32_t> exits;
};

// Installs `channel`, starts `room` to answer its application commands
// and `config` as the control configuration's host.
inline void ServeRoomAndConfig(multiapptest::TestIMChannel* channel, testnet::AvServer& room,
                               testnet::AppServer& config) {
  UseChannel(channel);
  std::string error;
  ASSERT_TRUE(room.start({}, &error)) << error;
  channel->answerFrom(&room);
  ServeControlConfig(config);
}

// The AV kit's lines the crash report got, in order.
inline std::vector<std::string> AvKitLines(const plat::LocalCrashReportKit& kit) {
  std::vector<std::string> lines;
  for (const auto& call : kit.recorder().callsOf("log")) {
    if (call.args["tag"].asString() == "avsdk") lines.push_back(call.args["text"].asString());
  }
  return lines;
}

}  // namespace avclienttest
