/*
 * Moves one configuration tree, m_config, between a scrambled cache file, an HTTP download and its
 * readers. The public operations post records to the task thread, where their Internal halves run;
 * the tree, the client pointer and the read and written flags are touched there alone and so need
 * no lock. A download goes from UpdateInternal through a client event to EndDownload, which posts
 * the result to UpdateComplete and destroys the client. Bytes from the file and from the server
 * pass the same ReadDocument check, so a refused document leaves the tree as it was. An update
 * does not write the cache: that takes a separate AsyncWrite.
 */
#include "avkit/client/Config/AVControlConfig.h"

#include <json/json.h>

#include <exception>
#include <memory>
#include <optional>

#include "avkit/client/CWorkTaskHelp.h"
#include "avkit/client/Config/AVConfigConvert.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/net/HttpFormRequest.h"

namespace corvane::av {

const char* const kAVControlConfigHostSetting = "av.controlConfigHost";

namespace avcontrolconfig_detail {

constexpr const char* kModule = "Client";
constexpr const char* kSource = "client/Config/AVControlConfig";
constexpr int kLogError = 2;
constexpr int kLogDetail = 4;

constexpr const char* kCacheFilePrefix = "av_control_config_";
constexpr const char* kCacheFileSuffix = ".config";
// Every byte of the cache file is XORed with this: a fixed scramble that
// undoes itself.
constexpr unsigned char kScrambleByte = 0x6B;

constexpr const char* kDataKey = "data";
constexpr const char* kSequenceKey = "sequence";
constexpr const char* kConfKey = "conf";
constexpr const char* kRoleKey = "role";
constexpr const char* kIsDefaultKey = "is_default";
constexpr const char* kAudioKey = "audio";
constexpr const char* kVideoKey = "video";
constexpr const char* kNetKey = "net";

constexpr const char* kSdkVersion = "115";
constexpr const char* kInterface = "Voice_Conf_Download";
constexpr const char* kPlatform = "1";

// Atomic because it may be set on one thread while UpdateInternal loads it on the task thread.
std::atomic<AVControlConfig::HttpClientFactory> g_httpClientFactory{nullptr};

// Each record type below fixes, as a template argument, the member function that a posted call
// runs. Naming those members from here requires them to be public, and a new posted operation
// needs a record of its own.
struct tag_ac_base_AVControlConfig : tag_ac_base {};
struct tag_ac_AVControlConfigGetValue
    : xp_call_record<tag_ac_base_AVControlConfig, &AVControlConfig::GetValueInternal> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_AVControlConfigAsyncRead
    : xp_call_record<tag_ac_base_AVControlConfig, &AVControlConfig::AsyncReadInternal> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_AVControlConfigAsyncWrite
    : xp_call_record<tag_ac_base_AVControlConfig, &AVControlConfig::AsyncWriteInternal> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_AVControlConfigUpdateInternal
    : xp_call_record<tag_ac_base_AVControlConfig, &AVControlConfig::UpdateInternal> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_AVControlConfigUpdateComplete
    : xp_call_record<tag_ac_base_AVControlConfig, &AVControlConfig::UpdateComplete> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_AVControlConfigUpdateStop
    : xp_call_record<tag_ac_base_AVControlConfig, &AVControlConfig::UpdateStop> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_AVControlConfigOnRedirected
    : xp_call_record<tag_ac_base_AVControlConfig, &AVControlConfig::OnRedirectedInternal> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_AVControlConfigOnDownloadComplete
    : xp_call_record<tag_ac_base_AVControlConfig, &AVControlConfig::OnDownloadCompleteInternal> {
  using xp_call_record::xp_call_record;
};

bool IsMap(const AVConfigValue& value) { return value.GetType() == AVConfigValue::kMap; }

// What may stand in a file name made from an app id.
bool IsSafeAppId(const std::string& id) {
  // An empty id passes and names "av_control_config_.config"; "../x" is refused at its first
  // character.
  for (const char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// The conf entries of a tree, or an empty value.
AVConfigValue ConfEntries(const AVConfigValue& tree) {
  // The type is tested at each level because Get answers the same empty value for a missing key
  // and for a parent that is no map.
  if (!IsMap(tree)) return AVConfigValue();
  const AVConfigValue data = tree.Get(kDataKey);
  if (!IsMap(data)) return AVConfigValue();
  const AVConfigValue conf = data.Get(kConfKey);
  return IsMap(conf) ? conf : AVConfigValue();
}

// The first entry, in key order, that is a map and that `matches`.
template <class Matches>
AVConfigValue FindEntry(const AVConfigValue& tree, Matches matches) {
  const AVConfigValue conf = ConfEntries(tree);
  for (const std::string& key : conf.GetKeys()) {
    const AVConfigValue entry = conf.Get(key);
    // An entry that is no map is passed over and the search goes on, so one odd element does not
    // hide the later ones.
    if (IsMap(entry) && matches(entry)) return entry;
  }
  return AVConfigValue();
}

// An empty value from a failed entry search comes out empty again, so the role lookups can chain
// FindEntry and this without a test in between.
AVConfigValue SectionOf(const AVConfigValue& entry, const char* section) {
  if (!IsMap(entry)) return AVConfigValue();
  const AVConfigValue value = entry.Get(section);
  return IsMap(value) ? value : AVConfigValue();
}

}  // namespace avcontrolconfig_detail

namespace accd = avcontrolconfig_detail;

#define AVCONTROLCONFIG_LOG(level, function, ...) \
  LogWriter::Print(LogWriter::Instance(), level, accd::kModule, accd::kSource, __LINE__, function, __VA_ARGS__)

// --- the document and the cache -------------------------------------------------

AVControlConfig::DocumentRead AVControlConfig::ReadDocument(const std::string& text, AVConfigValue* tree) {
  Json::Value root;
  bool parsed = false;
  // Malformed text makes parse return false, but jsoncpp throws on some input, such as nesting
  // beyond its own stack limit; both ways end as kUnparsable.
  try {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    parsed = reader->parse(text.data(), text.data() + text.size(), &root, &errors);
  } catch (const std::exception&) {
    parsed = false;
  }
  if (!parsed || !AVConfigJsonDepthWithin(root, kAVConfigMaxDepth)) return DocumentRead::kUnparsable;
  // Converted into a local value first, so that the caller's tree is replaced only after the
  // validity check. A JSON null leaves this value as kNone, which IsValidTree refuses.
  AVConfigValue converted;
  AVConfigJsonToValue(root, converted);
  if (!IsValidTree(converted)) return DocumentRead::kInvalid;
  if (tree) *tree = std::move(converted);
  return DocumentRead::kValid;
}

// For example, {"data":{"conf":[{"role":"a"}]}} passes. A conf of [] fails, and so does
// [null,{"role":"a"}], since the skipped null leaves index1 but no index0. An object holding the
// key index0 passes too, which a cached tree relies on because its lists were written as objects.
bool AVControlConfig::IsValidTree(const AVConfigValue& tree) {
  const AVConfigValue conf = accd::ConfEntries(tree);
  return accd::IsMap(conf) && accd::IsMap(conf.Get(AVConfigValue::IndexKey(0)));
}

std::string AVControlConfig::WriteDocument(const AVConfigValue& tree) {
  Json::Value json;
  AVConfigValueToJson(tree, json);
  // A tree of no type leaves the JSON null; the empty text returned for it makes
  // AsyncWriteInternal report an error instead of writing a file.
  if (json.isNull()) return std::string();
  return plat::json::write(json, plat::json::Style::kCompact);
}

void AVControlConfig::Scramble(std::string* bytes) {
  if (!bytes) return;
  // For example, '{' is 0x7B and is stored as 0x10; a second pass turns 0x10 back into 0x7B. So
  // the writer and the reader call the same function, and changing the byte would make existing
  // cache files unparsable.
  for (char& c : *bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ accd::kScrambleByte);
}

std::string AVControlConfig::CacheFilePath(const std::string& app_id_at3rd) {
  if (!accd::IsSafeAppId(app_id_at3rd)) return std::string();
  return plat::AppPaths::documents() + "/" + accd::kCacheFilePrefix + app_id_at3rd + accd::kCacheFileSuffix;
}

std::string AVControlConfig::DownloadUrl(const AVContext::Config& config, const AVConfigValue& tree) {
  std::string url = "http://" + plat::BuildSettings::shared().string(kAVControlConfigHostSetting) + "/index.php?";
  url += "sdk_appid=" + std::to_string(config.sdk_app_id);
  url += std::string("&sdk_version=") + accd::kSdkVersion;
  url += std::string("&interface=") + accd::kInterface;
  // The identifier is escaped: it must not add parameters of its own.
  url += "&identifier=" + plat::net::httpFormEncode(config.identifier);
  // Both Get calls may run before the type tests because Get on a value that is no map answers an
  // empty one. Before a first read or download the parameter is therefore left out, as it is for a
  // sequence that is a text or a number beyond 32 bits; a sequence of 7 adds
  // "&last_update_sequence=7".
  const AVConfigValue data = tree.Get(accd::kDataKey);
  const AVConfigValue sequence = data.Get(accd::kSequenceKey);
  if (accd::IsMap(tree) && accd::IsMap(data) && sequence.GetType() == AVConfigValue::kInt) {
    url += "&last_update_sequence=" + std::to_string(sequence.GetInt());
  }
  url += std::string("&platform=") + accd::kPlatform;
  return url;
}

// Takes effect at the next UpdateInternal that makes a client; a download already running keeps
// the client it has.
void AVControlConfig::SetHttpClientFactoryForTesting(HttpClientFactory factory) {
  accd::g_httpClientFactory.store(factory);
}

// --- life cycle ---------------------------------------------------------------

AVControlConfig::AVControlConfig(const AVContext::Config& config)
    : m_pTaskHelp(new CWorkTaskHelp(kWorkTaskDefault)), m_contextConfig(config) {}

// A download still running is cancelled without a word to its callback, since UpdateStop goes to
// DestroyClient directly and not through EndDownload.
AVControlConfig::~AVControlConfig() {
  xp_asyn_call_wait<accd::tag_ac_AVControlConfigUpdateStop>(Task(), this, "UpdateStop");
  // A second pass: an event the client posted while it was being stopped
  // runs now (and finds no client), while this object still lives.
  xp_asyn_call_wait<accd::tag_ac_AVControlConfigUpdateStop>(Task(), this, "UpdateStop");
  // What another thread posts later finds no owner; one such call being
  // delivered ends first.
  StopAsynCalls();
  // Deleted last, because Task() reaches through it for both waits above.
  delete m_pTaskHelp;
}

CXPTaskBase* AVControlConfig::Task() const { return m_pTaskHelp->GetTask(); }

// --- the public operations ------------------------------------------------------

void AVControlConfig::AsyncRead(Delegate* delegate) {
  xp_asyn_call<accd::tag_ac_AVControlConfigAsyncRead>(Task(), this, "AsyncRead", delegate);
}

// The delegate travels as a raw pointer, here and in AsyncRead, so it must stay alive until its
// outcome has been delivered. A null delegate runs the operation without a report.
void AVControlConfig::AsyncWrite(Delegate* delegate) {
  xp_asyn_call<accd::tag_ac_AVControlConfigAsyncWrite>(Task(), this, "AsyncWrite", delegate);
}

void AVControlConfig::Update(UpdateCallback* callback) {
  xp_asyn_call<accd::tag_ac_AVControlConfigUpdateInternal>(Task(), this, "UpdateInternal",
                                                           CScopePtr<UpdateCallback>(callback));
}

// The task thread writes straight into the caller's variable, so the call has to wait: returning
// earlier could leave the record with a pointer to a dead local. Since the copy is made on the
// thread that replaces the tree, it never shows a half-replaced one.
void AVControlConfig::GetValue(AVConfigValue* value) {
  if (!value) return;
  xp_asyn_call_wait<accd::tag_ac_AVControlConfigGetValue>(Task(), this, "GetValue", value);
}

void AVControlConfig::GetValueInternal(AVConfigValue* value) { *value = m_config; }

// --- the cache ----------------------------------------------------------------

void AVControlConfig::AsyncReadInternal(Delegate* delegate) {
  // Once a read has succeeded, the delegate first hears completion for the tree already held. The
  // file is then read again and that outcome is reported too, so a delegate must be ready for two
  // calls from one request.
  if (delegate && m_read) delegate->OnReadComplete(this);
  bool ok = false;
  const std::string path = CacheFilePath(m_contextConfig.app_id_at3rd);
  std::optional<std::string> bytes;
  if (path.empty()) {
    AVCONTROLCONFIG_LOG(accd::kLogError, "AsyncRead", "AsyncRead app_id_at3rd %s cannot name a cache file",
                        m_contextConfig.app_id_at3rd.c_str());
  } else {
    bytes = plat::FileManager::contentsOfFile(path);
  }
  // Having no bytes, whether from a refused app id or an empty file, ends in OnReadError without
  // setting a file aside.
  if (bytes && !bytes->empty()) {
    Scramble(&*bytes);
    AVCONTROLCONFIG_LOG(accd::kLogDetail, "OnReadComplete", "OnReadComplete json string:%s", bytes->c_str());
    // ReadDocument replaces m_config only for kValid; in the other two cases a tree from an
    // earlier read or download stays in use.
    switch (ReadDocument(*bytes, &m_config)) {
      case DocumentRead::kValid:
        ok = true;
        break;
      case DocumentRead::kUnparsable:
        AVCONTROLCONFIG_LOG(accd::kLogError, "OnReadComplete", "OnReadComplete read from local file invalid string");
        // A damaged cache is set aside with a word; the server's answer
        // writes a new one.
        plat::FileManager::setAsideDamaged(path, "not JSON");
        break;
      case DocumentRead::kInvalid:
        AVCONTROLCONFIG_LOG(accd::kLogError, "OnReadComplete",
                            "OnReadComplete read from local file invalid json content");
        plat::FileManager::setAsideDamaged(path, "no configuration in it");
        break;
    }
  }
  if (ok) {
    m_read = true;
    if (delegate) delegate->OnReadComplete(this);
  } else if (delegate) {
    delegate->OnReadError(this, 0);
  }
}

void AVControlConfig::AsyncWriteInternal(Delegate* delegate) {
  // As with reading, a delegate hears of the earlier success first and of this write afterwards.
  if (delegate && m_written) delegate->OnWriteComplete(this);
  // Stays false for a refused app id, for a tree that is not valid and for a failed write. Testing
  // the tree first keeps a write requested before any read or download from replacing a good cache
  // file with an empty one.
  bool ok = false;
  const std::string path = CacheFilePath(m_contextConfig.app_id_at3rd);
  if (path.empty()) {
    AVCONTROLCONFIG_LOG(accd::kLogError, "AsyncWrite", "AsyncWrite app_id_at3rd %s cannot name a cache file",
                        m_contextConfig.app_id_at3rd.c_str());
  } else if (IsValidTree(m_config)) {
    std::string text = WriteDocument(m_config);
    if (!text.empty()) {
      Scramble(&text);
      std::string error;
      ok = plat::FileManager::writeAtomically(path, text, &error);
      if (!ok) AVCONTROLCONFIG_LOG(accd::kLogError, "AsyncWrite", "AsyncWrite %s", error.c_str());
    }
  }
  if (ok) {
    m_written = true;
    if (delegate) delegate->OnWriteComplete(this);
  } else if (delegate) {
    delegate->OnWriteError(this, 0);
  }
}

// --- the download ---------------------------------------------------------------

void AVControlConfig::UpdateInternal(CScopePtr<UpdateCallback> callback) {
  IHttpClient* client = nullptr;
  // One download at a time: while m_pHttpClient is set no second client is made, and the new
  // callback gets the failure below while the running download keeps its own.
  if (!m_pHttpClient) {
    const HttpClientFactory factory = accd::g_httpClientFactory.load();
    client = factory ? factory(Task()) : XPCreateHttpClient(Task());
  }
  if (!client) {
    // A download runs already (it reports to its own callback), or no
    // client could be made.
    xp_asyn_call<accd::tag_ac_AVControlConfigUpdateComplete>(nullptr, this, "UpdateComplete", std::move(callback),
                                                             kAVControlConfigUpdateFailed);
    return;
  }
  // Callback and client are stored before the request starts, because the event handlers drop any
  // event whose client is not m_pHttpClient.
  m_pUpdateCallback = std::move(callback);
  m_pHttpClient = client;
  // Built from the tree held at this moment, so a cache read that finished earlier supplies the
  // sequence sent to the server.
  const std::string url = DownloadUrl(m_contextConfig, m_config);
  AVCONTROLCONFIG_LOG(accd::kLogDetail, "UpdateInternal", "UpdateInternal url:%s", url.c_str());
  client->SetSink(this);
  client->SetSinkHandleRedirect(true);
  client->SetTimeOut(kAVControlConfigConnectTimeoutMs, kAVControlConfigReceiveTimeoutMs, kAVControlConfigTries);
  // No completion event is relied on after a refused start; ending the download here gives the
  // callback its result and lets a later Update make a new client.
  if (!client->DownloadToBuffer(xp::strutf16(url.c_str()), nullptr)) {
    AVCONTROLCONFIG_LOG(accd::kLogError, "UpdateInternal", "UpdateInternal download refused");
    EndDownload(kAVControlConfigUpdateFailed, false);
  }
}

void AVControlConfig::UpdateComplete(CScopePtr<UpdateCallback> callback, int32_t result) {
  // Set before the callback runs, so that a callback which asks IsUpdated already gets 1. The
  // store is atomic because this runs on the main thread while other threads may ask.
  m_updated.store(1);
  if (callback) callback->OnUpdateComplete(result);
}

void AVControlConfig::UpdateStop() {
  if (m_pHttpClient) DestroyClient(true);
}

void AVControlConfig::OnRedirected(IHttpClient* client, xp::strutf8& url) {
  // On the task thread the download can be ended at once, so the URL needs no change.
  if (m_pTaskHelp->IsWorkThread()) return OnRedirectedInternal(client);
  // The client's own thread: it goes on with the URL as it is left, so an
  // empty one ends its request instead of following the redirect.
  url = xp::strutf8();
  xp_asyn_call<accd::tag_ac_AVControlConfigOnRedirected>(Task(), this, "OnRedirected", client);
}

void AVControlConfig::OnDownloadComplete(IHttpClient* client, uint32_t code) {
  if (m_pTaskHelp->IsWorkThread()) return OnDownloadCompleteInternal(client, code);
  xp_asyn_call<accd::tag_ac_AVControlConfigOnDownloadComplete>(Task(), this, "OnDownloadComplete", client, code);
}

void AVControlConfig::OnRedirectedInternal(IHttpClient* client) {
  // A posted event can arrive after DestroyClient has deleted its client, so the pointer is
  // compared before anything reads through it; a late event is dropped here, and likewise in
  // OnDownloadCompleteInternal.
  if (!client || client != m_pHttpClient) return;
  AVCONTROLCONFIG_LOG(accd::kLogError, "OnRedirected", "OnRedirected redirection is not followed");
  EndDownload(kAVControlConfigUpdateFailed, true);
}

void AVControlConfig::OnDownloadCompleteInternal(IHttpClient* client, uint32_t code) {
  if (!client || client != m_pHttpClient) return;
  // Failure is assumed until a valid document has been stored, so an error code, an empty body and
  // a refused document all report 1.
  int32_t result = kAVControlConfigUpdateFailed;
  if (code < HTTP_COMPLETE_FAILED) {
    AVCONTROLCONFIG_LOG(accd::kLogDetail, "OnDownloadComplete", "OnDownloadComplete http response ok");
    const char* data = nullptr;
    uint32_t length = 0;
    // The body has to be taken before EndDownload, which deletes the client that supplies the
    // buffer.
    if (client->GetDownloadedBuffer(&data, &length) && data && length > 0) {
      const std::string body(data, length);
      AVCONTROLCONFIG_LOG(accd::kLogDetail, "OnDownloadComplete", "OnDownloadComplete json string:%s", body.c_str());
      // A valid answer replaces the whole tree; nothing is merged with the former one, so entries
      // absent from the answer are gone.
      if (ReadDocument(body, &m_config) == DocumentRead::kValid) {
        result = kAVControlConfigUpdateOk;
      } else {
        AVCONTROLCONFIG_LOG(accd::kLogError, "OnDownloadComplete",
                            "OnDownloadComplete http response invalid json string");
      }
    }
  } else {
    AVCONTROLCONFIG_LOG(accd::kLogError, "OnDownloadComplete", "OnDownloadComplete error dwErrorCode %d , dwStatusCode %d.",
                        static_cast<int>(code), static_cast<int>(client->GetStatusCode()));
  }
  EndDownload(result, false);
}

// The result is posted, not called, so the callback runs on the main thread and outside the
// client's event. With no callback kept, only the client is destroyed, and IsUpdated does not
// change.
void AVControlConfig::EndDownload(int32_t result, bool cancel) {
  if (m_pUpdateCallback) {
    xp_asyn_call<accd::tag_ac_AVControlConfigUpdateComplete>(nullptr, this, "UpdateComplete",
                                                             std::move(m_pUpdateCallback), result);
    // Cleared explicitly, so that reporting a result only once does not depend on what a move
    // leaves in the pointer.
    m_pUpdateCallback = nullptr;
  }
  DestroyClient(cancel);
}

void AVControlConfig::DestroyClient(bool cancel) {
  IHttpClient* client = m_pHttpClient;
  // Cleared before Cancel, so that an event raised while the client is being stopped fails the
  // comparison in the handlers and cannot end the download a second time.
  m_pHttpClient = nullptr;
  if (!client) return;
  if (cancel) client->Cancel();
  // Detached before the delete, so that the client no longer holds this object as its sink while
  // it is destroyed.
  client->SetSink(nullptr);
  delete client;
}

// --- role lookups ---------------------------------------------------------------

AVConfigValue GetRoleConfig(const AVConfigValue& tree, const std::string& role) {
  return accd::FindEntry(tree, [&role](const AVConfigValue& entry) {
    const AVConfigValue name = entry.Get(accd::kRoleKey);
    return name.GetType() == AVConfigValue::kString && name.GetString() == role;
  });
}

AVConfigValue GetDefaultConfig(const AVConfigValue& tree) {
  return accd::FindEntry(tree, [](const AVConfigValue& entry) {
    const AVConfigValue flag = entry.Get(accd::kIsDefaultKey);
    // Only the integer 1 counts. JSON true, 1.0 and "1" keep their own types in conversion and so
    // do not mark a default.
    return flag.GetType() == AVConfigValue::kInt && flag.GetInt() == 1;
  });
}

// Empty when no entry has the role, when the entry lacks the section or when the section is no
// map; the caller cannot tell which. There is no fallback to the default entry: a caller that
// wants one must ask GetDefaultAudioConfig itself.
AVConfigValue GetRoleAudioConfig(const AVConfigValue& tree, const std::string& role) {
  return accd::SectionOf(GetRoleConfig(tree, role), accd::kAudioKey);
}

AVConfigValue GetRoleVideoConfig(const AVConfigValue& tree, const std::string& role) {
  return accd::SectionOf(GetRoleConfig(tree, role), accd::kVideoKey);
}

AVConfigValue GetRoleNetConfig(const AVConfigValue& tree, const std::string& role) {
  return accd::SectionOf(GetRoleConfig(tree, role), accd::kNetKey);
}

// Each call searches the entries again and copies subtrees on the way, so a caller that needs
// several sections does less work by fetching GetDefaultConfig once and reading them from it.
AVConfigValue GetDefaultAudioConfig(const AVConfigValue& tree) {
  return accd::SectionOf(GetDefaultConfig(tree), accd::kAudioKey);
}

AVConfigValue GetDefaultVideoConfig(const AVConfigValue& tree) {
  return accd::SectionOf(GetDefaultConfig(tree), accd::kVideoKey);
}

AVConfigValue GetDefaultNetConfig(const AVConfigValue& tree) {
  return accd::SectionOf(GetDefaultConfig(tree), accd::kNetKey);
}

}  // namespace corvane::av
