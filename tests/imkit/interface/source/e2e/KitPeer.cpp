// One IM kit in a process of its own, as on one device: its data folder
// and the loopback IM access point's ports come on the command line; line
// commands on standard input drive the kit's public interface on the main
// loop, and every answer or event is written to standard output as one
// line. The two-device chat test runs two of these.
//
//   kit_peer <data folder> <access point TCP port> <access point HTTP port>
//            [<download form port>]
//
// Commands (answers in brackets):
//   start <sdk app id>          [start <code>]
//   storage <identifier>        [storage ok | storage fail <code> <text>]
//   login <identifier> <sig>    [login ok | login fail <code> <text>]
//   send <peer> <text...>       [send ok <status> | send fail <code> <text>]
//   convs                       [convs <count> <type>:<receiver>...]
//   local <peer> <count>        [local <n> then "msg ..." lines, newest first]
//   nick <text...>              [nick ok | nick fail <code> <text>]
//   signature <text...>         [signature ok | signature fail <code> <text>]
//   remark <friend> <text...>   [remark ok | remark fail <code> <text>]
//   users <id>...               [users <n> then "user ..." lines]
//   friends <id>...             [friends <n> then "user ..." lines]
//   newgroup <name> <friend>... [newgroup ok <results> | newgroup fail <code> <text>]
//   groups                      [groups <n> then "group ..." lines]
//   invite <group> <id>...      [invite ok <n> then "result ..." lines | invite fail ...]
//   members <group>             [members <n> then "member ..." lines | members fail ...]
//   gquit <group>               [gquit ok | gquit fail <code> <text>]
//   gsend <group> <text...>     [gsend ok <status> | gsend fail <code> <text>]
//   proxy on                    [proxy ok] (before login: the friend cache
//                               with nicknames and groups; events
//                               "proxy status <n>", "proxy add <id>,...",
//                               "proxy del <id>,...", "proxy req
//                               <id>:<wording>,...")
//   allow <type>                [allow ok | allow fail <code> <text>]
//   addfriend <id> <wording...> [addfriend ok <n> then "result ..." lines | addfriend fail ...]
//   respond <id> <type>         [respond ok <n> then "result ..." lines | respond fail ...]
//   delfriend <kind> <id>...    [delfriend ok <n> then "result ..." lines | delfriend fail ...]
//   pendency <type>             [pendency ok <n> then "pending id=<id>|wording=<text>|
//                               source=<text>|type=<n>" lines | pendency fail ...]
//   pendencyreport <time>       [pendencyreport ok | pendencyreport fail ...]
//   delpendency <type> <id>...  [delpendency ok <n> then "result ..." lines | delpendency fail ...]
//   future <profile flags> <future flags>
//                               [future ok <n> then "future id=<id>|type=<n>|nick=<text>|
//                               wording=<text>" lines | future fail ...]
//   search <nickname>           [search ok <total> <n> then "user ..." lines | search fail ...]
//   proxylist                   [proxylist <n> then "user ..." lines | proxylist none]
//   proxystatus                 [proxystatus <n>]
//   friendlist                  [friendlist <n> then "user ..." lines | friendlist fail ...]
//   check <id>...               [check <n> then "relation ..." lines | check fail ...]
//   gcreate <name> <id>...      [gcreate ok <group id> | gcreate fail <code> <text>]
//   glist                       [glist <n> then "ginfo ..." lines | glist fail ...]
//   gname <group> <name...>     [gname ok | gname fail <code> <text>]
//   gpublic <group>...          [gpublic <n> then "ginfo ..." lines | gpublic fail ...]
//   gassist                     [gassist ok] (before login: the local group
//                               cache; events "gadd ..." for each group it
//                               adds)
//   gcache [<group>...]         [gcache <n> then "gcached ..." lines | gcache none]
//   gpubcreate <name> <id>...   [gpubcreate ok <group id> | gpubcreate fail <code> <text>]
//   gsearch <text>              [gsearch <total> <n> then "ginfo ..." lines | gsearch fail ...]
//   logout                      [logout ok | logout fail <code> <text>]
//   keys                        [keys ok | keys none] (waits up to 10 s for
//                               the transfer's keys and servers)
//   picture <peer> <level> <path> [picture ok <status> | picture fail <code> <text>]
//   upload <level> <path>       [upload <task id>]; later "uploaded ok
//                               main=<0|1> <versions>" or "uploaded fail
//                               main=<0|1> <code> <text>"
//   cancel <task id>            [cancel done]
//   progress <task id>          [progress <n>]
//   compress <level> <src> <dst> [compress <code>]
//   getimage <type> <path>      [getimage ok | getimage fail <code> <text>]
//                               (a version of the last picture received
//                               or uploaded)
//   voice <peer> <seconds> <path> [voice ok <status> | voice fail <code> <text>]
//   file <peer> <name> <path>   [file ok <status> | file fail <code> <text>]
//   getsound <path>             [getsound ok | getsound fail <code> <text>]
//   getfile <path>              [getfile ok | getfile fail <code> <text>]
//                               (the last voice clip or file received)
//   quit                        [quit]
// A "user" line is "user id=<id>|nick=<text>|signature=<text>|remark=<text>|
// groups=<name>,..."; a "group" line is "group name=<name>|count=<n>|
// friends=<id>,...". A "result" line is "result id=<id>|status=<n>", a
// "member" line "member id=<id>|role=<n>", a "relation" line
// "relation id=<id>|type=<n>|status=<n>", a "ginfo" line "ginfo
// id=<group>|name=<name>|type=<type>|owner=<id>" (a private group of
// "gcreate", with its members). A "gcached" line (a group of the local
// cache) and a "gadd" event are "<word> id=<group>|name=<name>|
// role=<own role>|joined=<own join time>", role and joined "-" without the
// own membership.
// Events: "new conv=<type>:<receiver> sender=<id> self=<0|1> status=<n>
// elems=<n> elem0=<kind>:<text>" for each message the kit's message
// listener receives (a picture's text is its versions,
// "<type>/<width>x<height>/<size>" joined by ","; a voice clip's
// "<uuid>/<seconds>", a file's "<uuid>/<name>"); the "msg" lines of
// "local" describe a stored message the same way. Upload progress:
// "uploadprogress elem=<index> task=<id> value=<n>".
#include <any>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELFriendRecords.h"
#include "imkit/Vossa/source/ZELGroupAssistant.h"
#include "imkit/Vossa/source/ZELGroupInfo.h"
#include "imkit/Vossa/source/ZELFriendshipManager.h"
#include "imkit/Vossa/source/ZELFriendshipProxy.h"
#include "imkit/Vossa/source/ZELFriendshipSetting.h"
#include "imkit/Vossa/source/ZELGroupManager.h"
#include "imkit/Vossa/source/ZELImageUploader.h"
#include "imkit/bdh/layerRequest/BdhMgr.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/interface/source/FriendshipCallbackImpl.h"
#include "imkit/Vossa/source/ZELListeners.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/Vossa/source/ZELUserProfile.h"
#include "imkit/interface/source/ZELConversation.h"
#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/Json.h"
#include "platform/MainLoop.h"

namespace {

std::mutex outMutex;
// The answers' stream: the process's standard output as it was given. The
// kit's own printed log goes to standard error instead.
FILE* answers = stdout;

void say(const std::string& line) {
  std::lock_guard<std::mutex> lock(outMutex);
  std::fwrite(line.data(), 1, line.size(), answers);
  std::fputc('\n', answers);
  std::fflush(answers);
}

ZELManager& im() { return ZELManager::sharedInstance(); }

int32_t sdkAppId = 0;

ZELLoginParam paramFor(const std::string& identifier, const std::string& sig) {
  ZELLoginParam p;
  p.accountType = "0";
  p.identifier = identifier;
  p.userSig = sig;
  p.appidAt3rd = std::to_string(sdkAppId);
  p.sdkAppId = sdkAppId;
  return p;
}

ZELManager::Fail failWith(const std::string& what) {
  return [what](int32_t code, const std::string& text) {
    say(what + " fail " + std::to_string(code) + " " + text);
  };
}

// The last picture element received or uploaded, for "getimage".
std::mutex lastImageMutex;
std::shared_ptr<ZELImageElem> lastImage;

void keepImage(std::shared_ptr<ZELImageElem> image) {
  std::lock_guard<std::mutex> lock(lastImageMutex);
  lastImage = std::move(image);
}

// The last voice clip and file element received, for "getsound" and
// "getfile".
std::shared_ptr<ZELSoundElem> lastSound;
std::shared_ptr<ZELFileElem> lastFile;

// "<type>/<width>x<height>/<size>" of each version, joined by ",".
std::string versions(const ZELImageElem& image) {
  std::string out;
  for (const auto& v : image.imageList) {
    out += (out.empty() ? "" : ",") + std::to_string(v->type) + "/" + std::to_string(v->width) +
           "x" + std::to_string(v->height) + "/" + std::to_string(v->size);
  }
  return out;
}

// "<kind>:<text>" of the first element; "none" without one.
std::string firstElem(const ZELMessage& msg) {
  std::shared_ptr<ZELElem> elem = msg.getElem(0);
  if (!elem) return "none";
  if (auto text = std::dynamic_pointer_cast<ZELTextElem>(elem)) {
    return "text:" + text->text.value_or("");
  }
  if (auto image = std::dynamic_pointer_cast<ZELImageElem>(elem)) return "image:" + versions(*image);
  if (auto sound = std::dynamic_pointer_cast<ZELSoundElem>(elem)) {
    return "sound:" + sound->uuid.value_or("") + "/" + std::to_string(sound->second);
  }
  if (auto file = std::dynamic_pointer_cast<ZELFileElem>(elem)) {
    return "file:" + file->uuid.value_or("") + "/" + file->filename.value_or("");
  }
  return "other:";
}

std::string describe(const ZELMessage& msg) {
  return "sender=" + msg.sender() + " self=" + (msg.isSelf() ? "1" : "0") +
         " status=" + std::to_string(msg.status()) + " elems=" + std::to_string(msg.elemCount()) +
         " elem0=" + firstElem(msg);
}

std::string joined(const ZELTextArray& texts) {
  std::string out;
  for (const std::string& text : texts.value_or(std::vector<std::string>())) {
    out += (out.empty() ? "" : ",") + text;
  }
  return out;
}

std::string describe(const ZELUserProfile& p) {
  return "user id=" + p.identifier.value_or("") + "|nick=" + p.nickname.value_or("") +
         "|signature=" + p.selfSignature.value_or("") + "|remark=" + p.remark.value_or("") +
         "|groups=" + joined(p.friendGroups);
}

// The identifiers after the command word.
Json::Value idsOf(std::istringstream& words) {
  Json::Value ids(Json::arrayValue);
  for (std::string id; words >> id;) ids.append(id);
  return ids;
}

ZELFriendshipManager::ProfilesSucc sayProfiles(const std::string& what) {
  return [what](const ZELUserProfileList& profiles) {
    say(what + " " + std::to_string(profiles.size()));
    for (const auto& profile : profiles) say(describe(*profile));
  };
}

ZELGroupManager::GroupListSucc sayGroupInfos(const std::string& what) {
  return [what](const ZELGroupInfoList& groups) {
    say(what + " " + std::to_string(groups.size()));
    for (const auto& g : groups) {
      say("ginfo id=" + g->group.value_or("") + "|name=" + g->groupName.value_or("") +
          "|type=" + g->groupType.value_or("") + "|owner=" + g->owner.value_or(""));
    }
  };
}

ZELFriendshipManager::ResultsSucc sayResults(const std::string& what) {
  return [what](const ZELFriendResultList& results) {
    say(what + " ok " + std::to_string(results.size()));
    for (const auto& r : results) {
      say("result id=" + r->identifier.value_or("") + "|status=" + std::to_string(r->status));
    }
  };
}

std::string profileIds(const std::vector<std::shared_ptr<ZELUserProfile>>& profiles) {
  std::string out;
  for (const auto& p : profiles) out += (out.empty() ? "" : ",") + p->identifier.value_or("");
  return out;
}

// A group of the local cache, with the user's own part.
std::string describeCached(const std::string& word, const ZELGroupInfo& g) {
  const bool self = g.selfInfo != nullptr;
  return word + " id=" + g.group.value_or("") + "|name=" + g.groupName.value_or("") +
         "|role=" + (self ? std::to_string(g.selfInfo->role) : "-") +
         "|joined=" + (self ? std::to_string(g.selfInfo->joinTime) : "-");
}

ZELFriendshipManager::Succ sayOk(const std::string& what) {
  return [what] { say(what + " ok"); };
}

class Listener : public ZELMessageListener {
 public:
  void onNewMessage(const ZELMessages& msgs) override {
    for (const auto& msg : msgs) {
      std::shared_ptr<ZELConversation> conv = msg->getConversation();
      const std::string where =
          conv ? std::to_string(conv->getType()) + ":" + conv->getReceiver() : "none";
      say("new conv=" + where + " " + describe(*msg));
      const std::shared_ptr<ZELElem> elem = msg->getElem(0);
      if (auto image = std::dynamic_pointer_cast<ZELImageElem>(elem)) keepImage(image);
      // Kept and read on the main loop only.
      if (auto sound = std::dynamic_pointer_cast<ZELSoundElem>(elem)) lastSound = sound;
      if (auto file = std::dynamic_pointer_cast<ZELFileElem>(elem)) lastFile = file;
    }
  }
};

class ProgressListener : public ZELUploadProgressListener {
 public:
  void onUploadProgressCallback(const std::shared_ptr<ZELMessage>&, int elemidx, int taskid,
                                int progress) override {
    say("uploadprogress elem=" + std::to_string(elemidx) + " task=" + std::to_string(taskid) +
        " value=" + std::to_string(progress));
  }
};

const char* onMain() { return plat::isMainThread() ? "1" : "0"; }

// Answers "keys ok" once the signed-in user's transfer holds its keys and
// servers, "keys none" when they have not come after `triesLeft` checks.
void answerKeys(int triesLeft) {
  const std::optional<std::string> id = im().getCurrentIdentifier();
  if (id) {
    std::shared_ptr<imcore::UserImp> user = imcore::IMCoreCtx::GetInstance().GetUserImp(*id);
    openbdh::BdhMgr* bdh = user->GetBdhMgr();
    if (bdh != nullptr && !bdh->sessionKey().empty() && !bdh->uploadServers().empty() &&
        !bdh->downloadServers().empty()) {
      say("keys ok");
      return;
    }
  }
  if (triesLeft <= 0) {
    say("keys none");
    return;
  }
  plat::MainLoop::main().postDelayed(std::chrono::milliseconds(50),
                                     [triesLeft] { answerKeys(triesLeft - 1); });
}

// The picture commands; false for any other command.
bool runPicture(const std::string& command, std::istringstream& words) {
  if (command == "keys") {
    answerKeys(200);
  } else if (command == "picture") {
    std::string peer, path;
    int64_t level = 0;
    words >> peer >> level >> path;
    auto msg = std::make_shared<ZELMessage>();
    auto elem = std::make_shared<ZELImageElem>();
    elem->path = path;
    elem->level = level;
    msg->addElem(elem);
    im().getConversation(1, peer)->sendMessage(
        msg, [msg] { say("picture ok " + std::to_string(msg->status())); },
        [msg](int32_t code, const std::string& text) {
          say("picture fail " + std::to_string(code) + " " + text + " status=" +
              std::to_string(msg->status()));
        });
  } else if (command == "upload") {
    int64_t level = 0;
    std::string path;
    words >> level >> path;
    const uint32_t id = ZELImageUploader::submitUploadTask(
        path, level,
        [](std::shared_ptr<ZELImageElem> elem) {
          const std::string where = onMain();
          const std::string list = elem ? versions(*elem) : "none";
          keepImage(std::move(elem));
          say("uploaded ok main=" + where + " " + list);
        },
        [](int code, const std::string& text) {
          say(std::string("uploaded fail main=") + onMain() + " " + std::to_string(code) + " " +
              text);
        });
    say("upload " + std::to_string(id));
  } else if (command == "cancel") {
    uint32_t id = 0;
    words >> id;
    ZELImageUploader::cancelTask(id);
    say("cancel done");
  } else if (command == "progress") {
    uint32_t id = 0;
    words >> id;
    say("progress " + std::to_string(ZELImageUploader::getUploadingProgress(id)));
  } else if (command == "compress") {
    int64_t level = 0;
    std::string source, destination;
    words >> level >> source >> destination;
    say("compress " + std::to_string(ZELImageUploader::compressPic(source, destination, level)));
  } else if (command == "getimage") {
    int64_t type = 0;
    std::string path;
    words >> type >> path;
    std::shared_ptr<ZELImageElem> image;
    {
      std::lock_guard<std::mutex> lock(lastImageMutex);
      image = lastImage;
    }
    std::shared_ptr<ZELImage> version;
    for (const auto& v : image ? image->imageList : std::vector<std::shared_ptr<ZELImage>>()) {
      if (v->type == type) version = v;
    }
    if (!version) {
      say("getimage fail 0 no such version");
    } else {
      version->getImage(path, [] { say("getimage ok"); }, failWith("getimage"));
    }
  } else {
    return false;
  }
  return true;
}

// Sends a message of one element to the person `peer`; `what` names the
// answers.
void sendElem(const std::string& peer, std::shared_ptr<ZELElem> elem, const std::string& what) {
  auto msg = std::make_shared<ZELMessage>();
  msg->addElem(std::move(elem));
  im().getConversation(1, peer)->sendMessage(
      msg, [msg, what] { say(what + " ok " + std::to_string(msg->status())); }, failWith(what));
}

// The voice clip and file commands; false for any other command.
bool runVoiceAndFile(const std::string& command, std::istringstream& words) {
  if (command == "voice") {
    std::string peer, path;
    int32_t seconds = 0;
    words >> peer >> seconds >> path;
    auto elem = std::make_shared<ZELSoundElem>();
    elem->path = path;
    elem->second = seconds;
    sendElem(peer, elem, "voice");
  } else if (command == "file") {
    std::string peer, name, path;
    words >> peer >> name >> path;
    auto elem = std::make_shared<ZELFileElem>();
    elem->path = path;
    elem->filename = name;
    sendElem(peer, elem, "file");
  } else if (command == "getsound") {
    std::string path;
    words >> path;
    if (!lastSound) {
      say("getsound fail 0 no voice clip");
    } else {
      lastSound->getSoundToFile(path, [] { say("getsound ok"); }, failWith("getsound"));
    }
  } else if (command == "getfile") {
    std::string path;
    words >> path;
    if (!lastFile) {
      say("getfile fail 0 no file");
    } else {
      lastFile->getToFile(path, [] { say("getfile ok"); }, failWith("getfile"));
    }
  } else {
    return false;
  }
  return true;
}

// Sends one text to the conversation; `what` names the answers.
void sendText(int type, const std::string& receiver, const std::string& text,
              const std::string& what) {
  auto msg = std::make_shared<ZELMessage>();
  auto elem = std::make_shared<ZELTextElem>();
  elem->text = text;
  msg->addElem(elem);
  im().getConversation(type, receiver)
      ->sendMessage(
          msg, [msg, what] { say(what + " ok " + std::to_string(msg->status())); },
          failWith(what));
}

// The rest of the line after `n` words.
std::string restAfter(const std::string& line, int n) {
  size_t at = 0;
  for (int i = 0; i < n; ++i) {
    at = line.find(' ', at);
    if (at == std::string::npos) return "";
    ++at;
  }
  return line.substr(at);
}

void run(const std::string& line) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  if (runPicture(command, words) || runVoiceAndFile(command, words)) return;
  if (command == "start") {
    words >> sdkAppId;
    const int32_t code = im().initSdk(sdkAppId, "0");
    im().setMessageListener(std::make_shared<Listener>());
    im().setUploadProgressListener(std::make_shared<ProgressListener>());
    say("start " + std::to_string(code));
  } else if (command == "storage") {
    std::string identifier;
    words >> identifier;
    im().initStorage(paramFor(identifier, ""), [] { say("storage ok"); }, failWith("storage"));
  } else if (command == "login") {
    std::string identifier, sig;
    words >> identifier >> sig;
    im().login(paramFor(identifier, sig), [] { say("login ok"); }, failWith("login"));
  } else if (command == "send") {
    std::string peer;
    words >> peer;
    sendText(1, peer, restAfter(line, 2), "send");
  } else if (command == "gsend") {
    std::string group;
    words >> group;
    sendText(2, group, restAfter(line, 2), "gsend");
  } else if (command == "invite") {
    std::string group;
    words >> group;
    im().groupManager()->InviteGroupMember(
        group, idsOf(words),
        [](const ZELGroupMemberResultList& results) {
          say("invite ok " + std::to_string(results.size()));
          for (const auto& r : results) {
            say("result id=" + r->member.value_or("") + "|status=" + std::to_string(r->status));
          }
        },
        failWith("invite"));
  } else if (command == "members") {
    std::string group;
    words >> group;
    im().groupManager()->GetGroupMembers(
        group,
        [](const ZELGroupMemberList& members) {
          say("members " + std::to_string(members.size()));
          for (const auto& m : members) {
            say("member id=" + m->member.value_or("") + "|role=" + std::to_string(m->role));
          }
        },
        failWith("members"));
  } else if (command == "gquit") {
    std::string group;
    words >> group;
    im().groupManager()->QuitGroup(group, sayOk("gquit"), failWith("gquit"));
  } else if (command == "gcreate") {
    std::string name;
    words >> name;
    im().groupManager()->CreatePrivateGroup(
        idsOf(words), name, [](const std::string& group) { say("gcreate ok " + group); },
        failWith("gcreate"));
  } else if (command == "glist") {
    im().groupManager()->GetGroupList(sayGroupInfos("glist"), failWith("glist"));
  } else if (command == "gname") {
    std::string group;
    words >> group;
    im().groupManager()->ModifyGroupName(group, restAfter(line, 2), sayOk("gname"),
                                         failWith("gname"));
  } else if (command == "gpublic") {
    im().groupManager()->GetGroupPublicInfo(idsOf(words), sayGroupInfos("gpublic"),
                                            failWith("gpublic"));
  } else if (command == "convs") {
    const int count = im().ConversationCount();
    std::string out = "convs " + std::to_string(count);
    for (int i = 0; i < count; ++i) {
      std::shared_ptr<ZELConversation> c = im().getConversationByIndex(i);
      out += " " + std::to_string(c->getType()) + ":" + c->getReceiver();
    }
    say(out);
  } else if (command == "local") {
    std::string peer;
    int count = 0;
    words >> peer >> count;
    im().getConversation(1, peer)->getLocalMessage(
        count, nullptr,
        [](const std::vector<std::shared_ptr<ZELMessage>>& msgs) {
          say("local " + std::to_string(msgs.size()));
          for (const auto& msg : msgs) say("msg " + describe(*msg));
        },
        failWith("local"));
  } else if (command == "nick") {
    im().friendshipManager()->SetNickname(restAfter(line, 1), sayOk("nick"), failWith("nick"));
  } else if (command == "signature") {
    im().friendshipManager()->SetSelfSignature(restAfter(line, 1), sayOk("signature"),
                                               failWith("signature"));
  } else if (command == "remark") {
    std::string peer;
    words >> peer;
    im().friendshipManager()->SetFriendRemark(peer, restAfter(line, 2), sayOk("remark"),
                                              failWith("remark"));
  } else if (command == "users") {
    im().friendshipManager()->GetUsersProfile(idsOf(words), sayProfiles("users"),
                                              failWith("users"));
  } else if (command == "friends") {
    im().friendshipManager()->GetFriendsProfile(idsOf(words), sayProfiles("friends"),
                                                failWith("friends"));
  } else if (command == "proxy") {
    im().enableFriendshipProxy();
    auto setting = std::make_shared<ZELFriendshipSetting>();
    setting->friendFlags = 0x11;  // nickname and friend groups
    im().initFriendshipSetting(setting);
    auto listener = std::make_shared<ZELFriendshipProxyListener>();
    listener->OnProxyStatusChange = [](int32_t status) {
      say("proxy status " + std::to_string(status));
    };
    listener->OnAddFriends = [](const std::vector<std::shared_ptr<ZELUserProfile>>& profiles) {
      say("proxy add " + profileIds(profiles));
    };
    listener->OnDelFriends = [](const std::vector<std::string>& ids) {
      std::string out;
      for (const std::string& id : ids) out += (out.empty() ? "" : ",") + id;
      say("proxy del " + out);
    };
    listener->OnAddFriendReqs = [](const std::vector<std::shared_ptr<ZELSNSChangeInfo>>& reqs) {
      std::string out;
      for (const auto& r : reqs) {
        out += (out.empty() ? "" : ",") + r->identifier.value_or("") + ":" +
               r->wording.value_or("");
      }
      say("proxy req " + out);
    };
    im().setFriendshipProxyListener(listener);
    say("proxy ok");
  } else if (command == "allow") {
    int64_t type = 0;
    words >> type;
    im().friendshipManager()->SetAllowType(type, sayOk("allow"), failWith("allow"));
  } else if (command == "addfriend") {
    auto request = std::make_shared<ZELAddFriendRequest>();
    std::string peer;
    words >> peer;
    request->identifier = peer;
    request->addWording = restAfter(line, 2);
    im().friendshipManager()->AddFriend({std::any(request)}, sayResults("addfriend"),
                                        failWith("addfriend"));
  } else if (command == "respond") {
    ZELFriendResponse response;
    std::string peer;
    words >> peer >> response.responseType;
    response.identifier = peer;
    im().friendshipManager()->DoResponse({std::any(response)}, sayResults("respond"),
                                         failWith("respond"));
  } else if (command == "delfriend") {
    int64_t kind = 0;
    words >> kind;
    im().friendshipManager()->DelFriend(kind, idsOf(words), sayResults("delfriend"),
                                        failWith("delfriend"));
  } else if (command == "pendency") {
    int64_t type = 0;
    words >> type;
    auto meta = std::make_shared<ZELFriendPendencyMeta>();
    meta->numPerPage = 20;
    im().friendshipManager()->GetPendencyFromServer(
        meta, type,
        [](const std::shared_ptr<ZELFriendPendencyMeta>&, const ZELFriendPendencyItemList& items) {
          say("pendency ok " + std::to_string(items.size()));
          for (const auto& item : items) {
            say("pending id=" + item->identifier.value_or("") + "|wording=" +
                item->addWording.value_or("") + "|source=" + item->addSource.value_or("") +
                "|type=" + std::to_string(item->type));
          }
        },
        failWith("pendency"));
  } else if (command == "pendencyreport") {
    uint64_t time = 0;
    words >> time;
    im().friendshipManager()->PendencyReport(time, sayOk("pendencyreport"),
                                             failWith("pendencyreport"));
  } else if (command == "delpendency") {
    int64_t type = 0;
    words >> type;
    im().friendshipManager()->DeletePendency(type, idsOf(words), sayResults("delpendency"),
                                             failWith("delpendency"));
  } else if (command == "future") {
    uint64_t flags = 0;
    uint64_t futureFlags = 0;
    words >> flags >> futureFlags;
    im().friendshipManager()->GetFutureFriends(
        flags, futureFlags, ZELTextArray(), std::make_shared<ZELFriendFutureMeta>(),
        [](const std::shared_ptr<ZELFriendFutureMeta>&, const ZELFriendFutureItemList& items) {
          say("future ok " + std::to_string(items.size()));
          for (const auto& item : items) {
            say("future id=" + item->identifier.value_or("") + "|type=" +
                std::to_string(item->type) + "|nick=" +
                (item->profile ? item->profile->nickname.value_or("") : std::string()) +
                "|wording=" + item->addWording.value_or(""));
          }
        },
        failWith("future"));
  } else if (command == "search") {
    im().friendshipManager()->SearchUser(
        restAfter(line, 1), 0, 10,
        [](uint64_t total, const ZELUserProfileList& users) {
          say("search ok " + std::to_string(total) + " " + std::to_string(users.size()));
          for (const auto& user : users) say(describe(*user));
        },
        failWith("search"));
  } else if (command == "proxylist") {
    const auto profiles = im().friendshipProxy()->GetFriendList();
    if (!profiles) {
      say("proxylist none");
    } else {
      sayProfiles("proxylist")(*profiles);
    }
  } else if (command == "proxystatus") {
    say("proxystatus " + std::to_string(im().friendshipProxy()->GetStaus()));
  } else if (command == "friendlist") {
    im().friendshipManager()->GetFriendList(sayProfiles("friendlist"), failWith("friendlist"));
  } else if (command == "check") {
    auto info = std::make_shared<ZELFriendCheckInfo>();
    std::vector<std::string> users;
    for (std::string id; words >> id;) users.push_back(id);
    info->users = users;
    im().friendshipManager()->CheckFriends(
        info,
        [](const ZELCheckFriendResultList& results) {
          say("check " + std::to_string(results.size()));
          for (const auto& r : results) {
            say("relation id=" + r->identifier.value_or("") + "|type=" +
                std::to_string(r->resultType) + "|status=" + std::to_string(r->status));
          }
        },
        failWith("check"));
  } else if (command == "newgroup") {
    std::string name;
    words >> name;
    std::vector<std::string> members;
    for (std::string id; words >> id;) members.push_back(id);
    im().friendshipManager()->CreateFriendGroup(
        std::vector<std::string>{name}, members,
        [](const ZELFriendResultList& results) {
          say("newgroup ok " + std::to_string(results.size()));
        },
        failWith("newgroup"));
  } else if (command == "groups") {
    im().friendshipManager()->GetFriendGroups(
        std::nullopt,
        [](const ZELFriendGroupList& groups) {
          say("groups " + std::to_string(groups.size()));
          for (const auto& group : groups) {
            say("group name=" + group->name.value_or("") + "|count=" +
                std::to_string(group->userCnt) + "|friends=" + joined(group->friends));
          }
        },
        failWith("groups"));
  } else if (command == "gassist") {
    im().enableGroupAssistant();
    auto listener = std::make_shared<ZELGroupAssistantListener>();
    listener->OnGroupAdd = [](const std::shared_ptr<ZELGroupInfo>& group) {
      if (group) say(describeCached("gadd", *group));
    };
    im().setGroupAssistantListener(listener);
    say("gassist ok");
  } else if (command == "gcache") {
    std::vector<std::string> ids;
    for (std::string id; words >> id;) ids.push_back(id);
    const ZELGroupAssistant::Groups groups = ids.empty() ? im().groupAssistant()->GetGroupList()
                                                         : im().groupAssistant()->GetGroupInfo(ids);
    if (!groups) {
      say("gcache none");
    } else {
      say("gcache " + std::to_string(groups->size()));
      for (const auto& g : *groups) say(describeCached("gcached", *g));
    }
  } else if (command == "gpubcreate") {
    std::string name;
    words >> name;
    im().groupManager()->CreatePublicGroup(
        idsOf(words), name, [](const std::string& group) { say("gpubcreate ok " + group); },
        failWith("gpubcreate"));
  } else if (command == "gsearch") {
    // The name, type and owner of each hit, first page of ten.
    im().groupManager()->SearchGroup(
        restAfter(line, 1), 0x1 | 0x4 | 0x4000, std::nullopt, 0, 10,
        [](uint64_t total, const ZELGroupInfoList& groups) {
          say("gsearch " + std::to_string(total) + " " + std::to_string(groups.size()));
          for (const auto& g : groups) {
            say("ginfo id=" + g->group.value_or("") + "|name=" + g->groupName.value_or("") +
                "|type=" + g->groupType.value_or("") + "|owner=" + g->owner.value_or(""));
          }
        },
        failWith("gsearch"));
  } else if (command == "logout") {
    im().logout([] { say("logout ok"); }, failWith("logout"));
  } else if (command == "quit") {
    say("quit");
    plat::MainLoop::main().quit();
  } else {
    say("unknown " + command);
  }
}

Json::Value serverList(int port) {
  Json::Value list(Json::arrayValue), entry(Json::objectValue);
  entry["ip"] = "127.0.0.1";
  entry["port"] = port;
  list.append(entry);
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: %s <data folder> <tcp port> <http port> [<form port>]\n", argv[0]);
    return 2;
  }
  const int answerFd = dup(1);
  if (answerFd < 0 || dup2(2, 1) < 0 || (answers = fdopen(answerFd, "w")) == nullptr) {
    std::perror("standard output");
    return 2;
  }
  std::string error;
  if (!plat::AppPaths::setHome(argv[1], &error)) {
    std::fprintf(stderr, "data folder: %s\n", error.c_str());
    return 2;
  }
  const int tcp = std::atoi(argv[2]);
  const int http = std::atoi(argv[3]);
  // The kit finds the access point through the server set's built-in
  // lists, as a device finds the real one.
  plat::BuildSettings& settings = plat::BuildSettings::shared();
  const std::string set = "imServerSets." + settings.string("imServerSet") + ".";
  settings.overrideForTesting(set + "ssoTcpServers", serverList(tcp));
  settings.overrideForTesting(set + "ssoHttpServers", serverList(http));
  settings.overrideForTesting(set + "configServerHost", "127.0.0.1:" + std::to_string(http));
  // The port the download-form addresses name, as the set names its
  // server's form listener.
  if (argc == 5) settings.overrideForTesting(set + "bdhFormPort", std::atoi(argv[4]));

  plat::MainLoop& loop = plat::MainLoop::main();
  loop.bindToCurrentThread();
  // Standard input is read on a thread of its own; each line runs on the
  // main loop, where the application calls the kit. The end of input ends
  // the process like "quit".
  std::thread reader([&loop] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (line.empty()) continue;
      loop.post([line] { run(line); });
      if (line == "quit") return;
    }
    loop.post([] { run("quit"); });
  });
  reader.detach();
  loop.run();
  return 0;
}
