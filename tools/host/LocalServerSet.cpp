#include "tools/host/LocalServerSet.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/BuildSettings.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalHandlers.h"
#include "testnet/appserver/LoopbackPeer.h"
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
// The money service's packages and opening balances.
constexpr const char* kPackageListPath = "/liveapi/bank/applePay/loadProductList";
constexpr const char* kOpeningBalancesFile = "seed/money.json";
constexpr const char* kLessonSeedFile = "seed/lessons.json";
constexpr const char* kLiveCourseSeedFile = "seed/live.json";
constexpr const char* kSuperStudentSeedFile = "seed/superstudents.json";
constexpr const char* kBillDetailSeedFile = "seed/billdetail.json";
constexpr const char* kActivitySeedFile = "seed/activity.json";
// What a live room's push is watched as: the local content's class stream
// below the resource base (the room's id keeps each room's address its
// own). No server here re-serves a broadcaster's camera.
constexpr const char* kPushPlayPathFormat = "user/video/local/live/class-stream.mp4?room=%u";
// As the servers listen when they bind for themselves.
constexpr int kListenBacklog = 64;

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

constexpr const char* kLoopbackAddress = "127.0.0.1";
constexpr const char* kSetPrefix = "imServerSets.local.";
constexpr const char* kGroupRelayPath = "/liveapi/im/group/send";
constexpr int kGroupRelayRefusedCode = 1201;
constexpr const char* kGroupRelayRefusedText = "no such chat room";
constexpr const char* kSmsPrefix = "sms to +";
// Live-room messages (a JSON object with "type", "text", "sender" in a
// group's text): a viewer's room sends type 6 once it has entered and
// built its chat; types 1 and 2 are chat lines and barrages.
constexpr int64_t kRoomEntered = 6;
constexpr int64_t kRoomChatLine = 1;
constexpr int64_t kRoomBarrage = 2;
// The chat lines a viewer who comes in is caught up on.
constexpr size_t kRoomCatchUpLines = 20;
// A viewer came into the room or left it: the service tells the room.
constexpr int64_t kRoomMemberChange = 18;

int64_t roomMessageType(const std::string& text) {
  const auto message = plat::json::parse(text);
  return message && message->isObject() ? plat::json::integerValue((*message)["type"]) : -1;
}

// The room message of a member change as the service sends it into the
// room's group: its text the change's record (who, entered or left, how
// many are in the room now, whether a super student of the teacher's).
std::string memberChangeMessage(const testnet::LiveRoomService::MemberChange& change, bool superStudent,
                                const std::string& sender) {
  Json::Value record(Json::objectValue);
  record["change_type"] = change.changeType;
  record["total_number"] = Json::Int64(change.total);
  record["uid"] = change.uid;
  record["is_superstudent"] = superStudent;
  Json::Value message(Json::objectValue);
  message["type"] = Json::Int64(kRoomMemberChange);
  message["text"] = plat::json::write(record, plat::json::Style::kCompact);
  message["sender"] = sender;
  return plat::json::write(message, plat::json::Style::kCompact);
}

// Every setting that names a port of the set, and how it names it.
enum class PortForm { Number, HostAndPort, Address, FirstOfList };
struct PortSetting {
  const char* path;  // under the set's prefix unless it starts with "appServer." or "im."
  PortForm form;
  uint16_t LocalServerSet::Ports::*port;
};
using SetPorts = LocalServerSet::Ports;
constexpr PortSetting kPortSettings[] = {
    {"appServer.sets.inside.apiHost", PortForm::HostAndPort, &SetPorts::app},
    {"appServer.sets.inside.resHost", PortForm::HostAndPort, &SetPorts::app},
    {"appServer.sets.inside.updateHost", PortForm::HostAndPort, &SetPorts::app},
    {"ssoTcpServers", PortForm::FirstOfList, &SetPorts::imTcp},
    {"ssoHttpServers", PortForm::FirstOfList, &SetPorts::imHttp},
    {"ssoTcpPort", PortForm::Number, &SetPorts::imTcp},
    {"ssoHttpPort", PortForm::Number, &SetPorts::imHttp},
    {"configServerHost", PortForm::HostAndPort, &SetPorts::imHttp},
    {"wifiTestPageUrl", PortForm::Address, &SetPorts::imHttp},
    {"im.logUpload.fileEndpoint", PortForm::Address, &SetPorts::imHttp},
    {"bdhTcpPort", PortForm::Number, &SetPorts::bdhTcp},
    {"bdhHttpPort", PortForm::Number, &SetPorts::bdhHttp},
    {"bdhFormPort", PortForm::Number, &SetPorts::bdhForm},
    {"avRoomTcpPort", PortForm::Number, &SetPorts::avTcp},
    {"avRoomUdpPort", PortForm::Number, &SetPorts::avUdp},
    {"avRoomOcPort", PortForm::Number, &SetPorts::avOc},
};

std::string settingPath(const PortSetting& setting) {
  const std::string path = setting.path;
  if (path.rfind("appServer.", 0) == 0 || path.rfind("im.", 0) == 0) return path;
  return kSetPrefix + path;
}

// "host:port" with the port replaced (added when there is none).
std::string withPort(const std::string& hostAndPort, uint16_t port) {
  const size_t colon = hostAndPort.rfind(':');
  return (colon == std::string::npos ? hostAndPort : hostAndPort.substr(0, colon)) + ":" + std::to_string(port);
}

// "scheme://host[:port][/path]" with the port replaced.
std::string addressWithPort(const std::string& address, uint16_t port) {
  const size_t scheme = address.find("://");
  if (scheme == std::string::npos) return address;
  const size_t start = scheme + 3;
  const size_t slash = address.find('/', start);
  const size_t end = slash == std::string::npos ? address.size() : slash;
  return address.substr(0, start) + withPort(address.substr(start, end - start), port) + address.substr(end);
}

// A socket listening on the loopback address and `port` (0: an ephemeral
// one), or -1 with `error` saying why.
int listenOn(uint16_t port, std::string* error) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  ::inet_pton(AF_INET, kLoopbackAddress, &address.sin_addr);
  const int on = 1;
  if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, kListenBacklog) != 0) {
    const int cause = errno;
    if (fd >= 0) ::close(fd);
    if (error) {
      *error = std::string("cannot listen on ") + kLoopbackAddress + ":" + std::to_string(port) +
               ": " + std::strerror(cause);
    }
    return -1;
  }
  return fd;
}

uint16_t boundPort(int fd) {
  sockaddr_in name{};
  socklen_t length = sizeof name;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&name), &length) != 0) return 0;
  return ntohs(name.sin_port);
}

void closeSocket(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

LocalServerSet::Ports LocalServerSet::configuredPorts() {
  const auto& settings = plat::BuildSettings::shared();
  const std::string set = kSetPrefix;
  Ports ports;
  ports.app = hostPort(kAppApiHostSetting);
  ports.imTcp = firstListPort(set + "ssoTcpServers");
  ports.imHttp = firstListPort(set + "ssoHttpServers");
  ports.bdhTcp = portOf(settings.integer(set + "bdhTcpPort"));
  ports.bdhHttp = portOf(settings.integer(set + "bdhHttpPort"));
  ports.bdhForm = portOf(settings.integer(set + "bdhFormPort"));
  ports.avTcp = portOf(settings.integer(set + "avRoomTcpPort"));
  ports.avUdp = portOf(settings.integer(set + "avRoomUdpPort"));
  ports.avOc = portOf(settings.integer(set + "avRoomOcPort"));
  return ports;
}

namespace {
// The build's own ports, read as the program starts: before a run or a
// test changes them.
const LocalServerSet::Ports kBuildPorts = LocalServerSet::configuredPorts();
constexpr uint16_t SetPorts::*kAllPorts[] = {&SetPorts::app,     &SetPorts::imTcp,   &SetPorts::imHttp,
                                            &SetPorts::bdhTcp,  &SetPorts::bdhHttp, &SetPorts::bdhForm,
                                            &SetPorts::avTcp,   &SetPorts::avUdp,   &SetPorts::avOc};
}  // namespace

LocalServerSet::Ports LocalServerSet::buildPorts() { return kBuildPorts; }

uint16_t LocalServerSet::portSpan() {
  const Ports& build = buildPorts();
  int span = 0;
  for (auto port : kAllPorts) span = std::max(span, build.*port - build.imTcp);
  return static_cast<uint16_t>(span);
}

LocalServerSet::Ports LocalServerSet::portsFrom(uint16_t base) {
  Ports ports;
  if (base == 0) return ports;
  const Ports& build = buildPorts();
  for (auto port : kAllPorts) ports.*port = static_cast<uint16_t>(base + (build.*port - build.imTcp));
  return ports;
}

void LocalServerSet::usePorts(const Ports& ports) {
  auto& settings = plat::BuildSettings::shared();
  for (const PortSetting& setting : kPortSettings) {
    const std::string path = settingPath(setting);
    const uint16_t port = ports.*(setting.port);
    Json::Value value = settings.value(path);
    switch (setting.form) {
      case PortForm::Number:
        value = static_cast<int>(port);
        break;
      case PortForm::HostAndPort:
        value = withPort(value.isString() ? value.asString() : kLoopbackAddress, port);
        break;
      case PortForm::Address:
        if (!value.isString()) continue;
        value = addressWithPort(value.asString(), port);
        break;
      case PortForm::FirstOfList:
        if (!value.isArray() || value.empty()) {
          value = Json::Value(Json::arrayValue);
          value[0]["ip"] = kLoopbackAddress;
        }
        value[0]["port"] = static_cast<int>(port);
        break;
    }
    settings.replaceValue(path, value);
  }
}

std::string LocalServerSet::smsLine(const std::string& nationCode, const std::string& phone,
                                    const std::string& code) {
  return kSmsPrefix + nationCode + " " + phone + ": " + code;
}

bool LocalServerSet::start(const std::string& dataDir, std::string* error) {
  startInBackground(dataDir, nullptr);
  waitUntilStarted();
  if (!started_ && error) *error = startError_;
  return started_;
}

void LocalServerSet::startInBackground(const std::string& dataDir, Started started) {
  startLater(dataDir, std::move(started));
  fill();
}

void LocalServerSet::fill() {
  if (!filling_) return;
  starting_ = std::thread(std::move(filling_));
  filling_ = nullptr;
}

void LocalServerSet::startLater(const std::string& dataDir, Started started) {
  stop();
  const std::filesystem::path folder = std::filesystem::path(dataDir) / "LocalServers";
  std::error_code ec;
  std::filesystem::create_directories(folder / "live-res", ec);
  if (ec) {
    started_ = false;
    startError_ = "cannot create " + folder.string() + ": " + ec.message();
    if (started) started(false, startError_);
    return;
  }
  // Binding is all that must happen before the caller goes on: a client
  // that connects from then on is queued until its server runs.
  std::string failures;
  auto failed = [&failures](const std::string& what) {
    failures += (failures.empty() ? "" : "; ") + what;
  };
  const auto& settings = plat::BuildSettings::shared();
  const std::string set = std::string("imServerSets.") + kLocalServerSet + ".";
  Listeners sockets;
  std::string why;
  sockets.app = listenOn(hostPort(kAppApiHostSetting), &why);
  if (sockets.app < 0) failed("application server: " + why);
  sockets.imTcp = listenOn(firstListPort(set + "ssoTcpServers"), &why);
  if (sockets.imTcp >= 0) sockets.imHttp = listenOn(firstListPort(set + "ssoHttpServers"), &why);
  if (sockets.imHttp < 0) {
    closeSocket(sockets.imTcp);
    failed("IM access point: " + why);
  }
  sockets.bdhTcp = listenOn(portOf(settings.integer(set + "bdhTcpPort")), &why);
  if (sockets.bdhTcp >= 0) sockets.bdhHttp = listenOn(portOf(settings.integer(set + "bdhHttpPort")), &why);
  // The download form's listener: voice clips, files and videos are
  // fetched through the addresses that name it.
  if (sockets.bdhHttp >= 0) sockets.bdhForm = listenOn(portOf(settings.integer(set + "bdhFormPort")), &why);
  if (sockets.bdhForm < 0) {
    closeSocket(sockets.bdhTcp);
    closeSocket(sockets.bdhHttp);
    failed("big-data server: " + why);
  }
  listening_ = Ports{};
  listening_.app = sockets.app >= 0 ? boundPort(sockets.app) : 0;
  listening_.imTcp = sockets.imTcp >= 0 ? boundPort(sockets.imTcp) : 0;
  listening_.imHttp = sockets.imHttp >= 0 ? boundPort(sockets.imHttp) : 0;
  listening_.bdhTcp = sockets.bdhTcp >= 0 ? boundPort(sockets.bdhTcp) : 0;
  listening_.bdhHttp = sockets.bdhHttp >= 0 ? boundPort(sockets.bdhHttp) : 0;
  listening_.bdhForm = sockets.bdhForm >= 0 ? boundPort(sockets.bdhForm) : 0;
  filling_ = [this, folder, sockets, failures, started]() mutable {
    startServers(folder.string(), sockets, failures);
    started_ = failures.empty();
    startError_ = failures;
    if (started) started(started_, startError_);
  };
}

void LocalServerSet::waitUntilStarted() {
  fill();
  if (starting_.joinable()) starting_.join();
}

void LocalServerSet::startServers(const std::string& folder, const Listeners& sockets,
                                  std::string& failures) {
  auto failed = [&failures](const std::string& what) {
    failures += (failures.empty() ? "" : "; ") + what;
  };
  const std::filesystem::path base(folder);
  std::string why;
  testnet::LocalContent content;
  const bool loaded =
      content.load(contentFolder_.empty() ? testnet::LocalContent::defaultFolder() : contentFolder_, &why);
  if (!loaded) failed("local content: " + why);
  if (sockets.app >= 0) {
    testnet::AppServerOptions app;
    app.port = boundPort(sockets.app);
    app.listenFd = sockets.app;
    // Requests that come in before the content is served wait for it.
    app.holdAnswers = true;
    app.dataFile = (base / "appserver.sqlite").string();
    app.resourcesFolder = (base / "live-res").string();
    if (!appServer_.start(app, &why)) failed("application server: " + why);
  }
  if (sockets.bdhTcp >= 0) {
    testnet::BdhServerOptions bdh;
    bdh.tcpListenFd = sockets.bdhTcp;
    bdh.httpListenFd = sockets.bdhHttp;
    bdh.formListenFd = sockets.bdhForm;
    bdh.formPort = boundPort(sockets.bdhForm);
    if (!bdhServer_.start(bdh, &why)) failed("big-data server: " + why);
  }
  {
    // The AV room server stands beside the access point, which relays the
    // AV kit's application commands to it.
    testnet::AvServerOptions av;
    const auto& settings = plat::BuildSettings::shared();
    const std::string set = std::string("imServerSets.") + kLocalServerSet + ".";
    av.tcpPort = portOf(settings.integer(set + "avRoomTcpPort"));
    av.udpPort = portOf(settings.integer(set + "avRoomUdpPort"));
    av.ocPort = portOf(settings.integer(set + "avRoomOcPort"));
    // A lesson is a conversation: reliable UDP plays at a fixed 500 ms
    // delay, the plain path at some 160 ms and conceals a few percent of
    // loss. So the server switches a member only on sustained loss, and
    // only the direction that loses: a listener whose own downlink is
    // clean keeps hearing every sender on plain stream frames.
    av.reliableUdp = testnet::AvReliableUdp::OnLoss;
    if (avServer_.start(av, &why)) {
      // The enter-room answer lists the UDP entry first: clients try the
      // list in order, so rooms run on UDP as on a phone, TCP after it.
      avServer_.setServerList({testnet::AvEntry::Udp, testnet::AvEntry::Tcp});
      imServer_.setVideoAppRelay([this](const std::string& request) { return avServer_.appCommand(request); });
    } else {
      failed("AV room server: " + why);
    }
  }
  if (sockets.imTcp >= 0) {
    // The access point is filled before it runs: its first sign-in may
    // already wait on its socket.
    if (bdhServer_.isRunning()) imServer_.setTransferKeys(bdhServer_.transferKeys());
    // The history's links name the pages below the application server's
    // resource base.
    if (loaded) content.applyTo(imServer_, testnet::LocalContent::resourceBaseOf(appServer_));
    // A viewer who enters a live room is caught up on the room's chat so
    // far, as the class's chat room shows one who comes in late.
    testnet::ImServer* access = &imServer_;
    imServer_.setGroupTextObserver([access](const std::string& group, uint64_t from, const std::string& text) {
      if (roomMessageType(text) != kRoomEntered) return;
      access->pushRecentGroupMessages(group, from, kRoomCatchUpLines, [](const std::string& line) {
        const int64_t type = roomMessageType(line);
        return type == kRoomChatLine || type == kRoomBarrage;
      });
    });
    testnet::ImServerOptions im;
    im.serverSet = kLocalServerSet;
    im.tcpListenFd = sockets.imTcp;
    im.httpListenFd = sockets.imHttp;
    if (appServer_.isRunning()) im.playUrlFormat = testnet::LocalContent::resourceBaseOf(appServer_) + kPushPlayPathFormat;
    if (!imServer_.start(im, &why)) failed("IM access point: " + why);
  }
  if (appServer_.isRunning()) {
    if (loaded && !serveContent(content, (base / "feed").string(), &why)) failed("local content: " + why);
    appServer_.releaseAnswers();
    if (loaded && imServer_.isRunning()) startTalks(content);
  }
}

void LocalServerSet::startTalks(const testnet::LocalContent& content) {
  testnet::AppServer* app = &appServer_;
  testnet::ImServer* im = &imServer_;
  for (const testnet::LocalChatRoom& room : content.chatRooms()) {
    if (room.talk.empty()) continue;
    // The live class that holds its chat in the room.
    std::string courseId;
    for (const testnet::LocalCourse& course : content.courses()) {
      const Json::Value* roomId = plat::json::find(course.record, "im_room_id");
      if (roomId && roomId->isString() && roomId->asString() == room.groupId) courseId = course.recordId;
    }
    if (courseId.empty()) continue;
    std::vector<LiveClassTalk::Line> lines;
    for (const testnet::LocalChatLine& line : room.talk) {
      for (const testnet::LocalAccount& account : content.accounts()) {
        if (account.uid == line.sender) lines.push_back({account.imIdentifier, line.text});
      }
    }
    // Live as the lists show it: as its room set it, else as seeded.
    auto isLive = [app, courseId] {
      for (const testnet::LocalCourse& course : testnet::LocalData(app->store()).courses()) {
        if (course.recordId == courseId) {
          return testnet::LiveRoomService::courseLiveStatus(app->store(), course) == testnet::LiveRoomService::kLiveNow;
        }
      }
      return false;
    };
    auto say = [im, group = room.groupId](const LiveClassTalk::Line& line) {
      return im->deliverGroupText(line.senderIdentifier, group, line.text);
    };
    auto talk = std::make_unique<LiveClassTalk>(std::move(lines), plat::seconds(room.talkEverySeconds),
                                                std::move(isLive), std::move(say));
    talk->start();
    talks_.emplace_back(room.groupId, std::move(talk));
  }
}

LiveClassTalk* LocalServerSet::liveClassTalk(const std::string& groupId) {
  waitUntilStarted();
  for (auto& [group, talk] : talks_) {
    if (group == groupId) return talk.get();
  }
  return nullptr;
}

bool LocalServerSet::serveContent(const testnet::LocalContent& content, const std::string& feedFolder,
                                  std::string* error) {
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
  if (smsOutput_) {
    SmsOutput output = smsOutput_;
    accountService_->setCodeSender([output](const std::string&, const std::string& nationCode,
                                            const std::string& phone, const std::string& code) {
      output(smsLine(nationCode, phone, code));
    });
  }
  // The phone that asked for a code hears it as a text, also a host's
  // that shares this set; no other user's program of the machine does.
  accountService_->setCodeToAsker([](const testnet::RecordedRequest& request) {
    return testnet::loopbackPeerIsThisUser(request.peerPort, request.localPort);
  });
  testnet::ImServer* im = &imServer_;
  accountService_->setSignatureObserver([im](const testnet::LocalAccount& account, const std::string& sig) {
    testnet::LocalAccount issued = account;
    issued.imUserSig = sig;
    testnet::LocalContent::registerImAccount(*im, issued);
  });
  // What users praise, comment (voice recordings below `feedFolder`) and
  // delete.
  feedService_ = std::make_unique<testnet::FeedService>(appServer_);
  if (!feedService_->install(feedFolder, error)) return false;
  if (!content.applyTo(appServer_, error)) return false;
  // Published pictures and videos are kept where the resource base serves
  // them, and so are a registration's and an avatar change's pictures.
  feedService_->servePublishing();
  testnet::FeedService* feed = feedService_.get();
  accountService_->setUploadKeeper([feed](const testnet::RecordedRequest& request, std::string* why) {
    return feed->keepUploads(request, nullptr, why);
  });
  for (const testnet::LocalAccount& account : content.accounts()) {
    const Json::Value* phone = plat::json::find(account.profile, "phone");
    if (phone && phone->isString() && !phone->asString().empty()) {
      accountService_->seedPhoneAccount(account.uid, kSeededNationCode, phone->asString());
    }
  }
  if (!serveMoney(content, error) || !serveCourses(content, error) || !serveMoneyActivities(content, error)) {
    return false;
  }
  // A live room's text relayed by the server: into the chat room's group at
  // the access point, from the signed-in user's IM account.
  testnet::AppServer* app = &appServer_;
  appServer_.setHandler(kGroupRelayPath, [app, im](const testnet::RecordedRequest& request) {
    testnet::Answer refusal;
    const testnet::LocalData data(app->store());
    const auto uid = testnet::localSignedInUid(data, request, &refusal);
    if (!uid) return refusal;
    const auto account = data.account(*uid);
    const std::string group = request.field("im_room_id").value_or("");
    const std::string content = request.field("content").value_or("");
    if (!account || group.empty() || content.empty() || !im->deliverGroupText(account->imIdentifier, group, content)) {
      return testnet::Answer::envelope(kGroupRelayRefusedCode, kGroupRelayRefusedText, Json::nullValue);
    }
    return testnet::Answer::envelope(0, "", Json::nullValue);
  });
  // The service's notices come from the administrative IM account, as the
  // signatures it issues reach the access point.
  if (const auto& admin = content.adminAccount()) {
    const std::string from = admin->identifier;
    lessonService_->setNoticeSender([im, from](const std::string& to, const std::string& text) {
      if (!im->deliverText(from, to, text)) hostLog("local IM access point knows no account " + to);
    });
    // So are a live room's member changes, which keep its viewer count.
    testnet::SuperStudentService* superStudents = superStudentService_.get();
    liveRoomService_->setMemberObserver([im, from, superStudents](const testnet::LiveRoomService::MemberChange& change) {
      if (change.groupId.empty()) return;
      const bool super = superStudents && superStudents->isSuperStudent(change.teacherUid, change.uid);
      im->deliverGroupText(from, change.groupId, memberChangeMessage(change, super, from));
    });
  }
  return true;
}

bool LocalServerSet::serveMoney(const testnet::LocalContent& content, std::string* error) {
  // After the content: the money service answers the recharge requests
  // itself and sells the packages of the content's package list.
  moneyService_ = std::make_unique<testnet::MoneyService>(appServer_);
  if (!moneyService_->install(error)) return false;
  for (const testnet::LocalAnswer& answer : content.answers()) {
    if (answer.path != kPackageListPath) continue;
    const auto envelope = plat::json::parse(answer.route.answer.body);
    if (envelope && envelope->isObject()) moneyService_->setPackages((*envelope)["content"]);
  }
  const std::string balances = (std::filesystem::path(content.folder()) / kOpeningBalancesFile).string();
  return moneyService_->openBalancesFromFile(balances, error);
}

bool LocalServerSet::serveCourses(const testnet::LocalContent& content, std::string* error) {
  // After the content, whose seeded courses the live-course service reads.
  const std::filesystem::path folder(content.folder());
  lessonService_ = std::make_unique<testnet::LessonService>(appServer_);
  liveCourseService_ = std::make_unique<testnet::LiveCourseService>(appServer_);
  // The rooms after the courses, whose start and join they take over.
  liveRoomService_ = std::make_unique<testnet::LiveRoomService>(appServer_, *liveCourseService_);
  return lessonService_->install(error) && lessonService_->seedFromFile((folder / kLessonSeedFile).string(), error) &&
         liveCourseService_->install(error) &&
         liveCourseService_->seedFromFile((folder / kLiveCourseSeedFile).string(), error) &&
         liveRoomService_->install(error) &&
         liveRoomService_->seedViewersFromFile((folder / kLiveCourseSeedFile).string(), error);
}

bool LocalServerSet::serveMoneyActivities(const testnet::LocalContent& content, std::string* error) {
  // After the money service: the bill details, the super-student purchase
  // and the share rewards move coins through its ledger.
  const std::filesystem::path folder(content.folder());
  billDetailService_ = std::make_unique<testnet::BillDetailService>(appServer_);
  superStudentService_ = std::make_unique<testnet::SuperStudentService>(appServer_);
  shareActivityService_ = std::make_unique<testnet::ShareActivityService>(appServer_);
  return billDetailService_->install(error) &&
         billDetailService_->seedFromFile((folder / kBillDetailSeedFile).string(), error) &&
         superStudentService_->install(error) &&
         superStudentService_->seedFromFile((folder / kSuperStudentSeedFile).string(), error) &&
         shareActivityService_->install(error) &&
         shareActivityService_->rulesFromFile((folder / kActivitySeedFile).string(), error);
}

void LocalServerSet::stop() {
  waitUntilStarted();
  // The talks first: their turns read the servers.
  talks_.clear();
  bdhServer_.stop();
  imServer_.stop();
  imServer_.setVideoAppRelay({});
  imServer_.setGroupTextObserver({});
  avServer_.stop();
  appServer_.stop();
  accountService_.reset();
  feedService_.reset();
  moneyService_.reset();
  lessonService_.reset();
  liveRoomService_.reset();
  liveCourseService_.reset();
  billDetailService_.reset();
  superStudentService_.reset();
  shareActivityService_.reset();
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
  if (avServer_.isRunning()) {
    const std::string host = avServer_.options().bindAddress;
    text += std::string(appServer_.isRunning() || imServer_.isRunning() || bdhServer_.isRunning() ? "," : "") +
            " AV room server " + host + ":" + std::to_string(avServer_.tcpPort()) + " (TCP), " + host + ":" +
            std::to_string(avServer_.udpPort()) + " (UDP), " + host + ":" +
            std::to_string(avServer_.ocPort()) + " (OC)";
  }
  if (!appServer_.isRunning() && !imServer_.isRunning() && !bdhServer_.isRunning() &&
      !avServer_.isRunning()) {
    text += " nothing runs";
  }
  return text;
}

}  // namespace host
