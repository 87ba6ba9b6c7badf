#include "testnet/appserver/FeedService.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/AppServerStore.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalFollows.h"
#include "testnet/appserver/LocalHandlers.h"

namespace testnet {

namespace {

constexpr const char* kFeedModule = "feed";
constexpr int kFeedSchemaVersion = 1;
constexpr const char* kFeedApiRoot = "/liveapi/";
constexpr const char* kFeedNoSuchPost = "no such post";
constexpr const char* kFeedNoSuchComment = "no such comment";
constexpr const char* kFeedNotOwner = "not yours";
constexpr const char* kFeedBadRequest = "request not understood";
constexpr const char* kFeedNoParent = "0";
constexpr int kFeedTextComment = 1;
constexpr int kFeedVoiceComment = 2;
constexpr int64_t kFeedFirstCommentId = 450001;
constexpr const char* kFeedFirstPage = "-1";
constexpr size_t kFeedMostPerPage = 100;
constexpr size_t kFeedAlbumPage = 24;
constexpr int kFeedAlbumPhoto = 1;
constexpr int kFeedAlbumVideo = 2;
constexpr int64_t kFeedFirstPhotoId = 610001;
// The kinds of an admiration page's items.
constexpr int kFeedCommentItem = 1;
constexpr int kFeedAdmireItem = 2;

// The page's size ("page_size", at most 100; digits only) and whether an
// item of that time lies after the cursor ("create_time": "-1" or none the
// newest, else the time of the last item held).
struct FeedPage {
  size_t size = 0;
  bool first = true;
  int64_t before = 0;
  bool takes(int64_t createdMs) const { return first || createdMs < before; }
};

FeedPage feedPage(const RecordedRequest& request) {
  FeedPage page;
  const std::string size = request.field("page_size").value_or("");
  for (char c : size) {
    if (c < '0' || c > '9' || page.size > kFeedMostPerPage) break;
    page.size = page.size * 10 + static_cast<size_t>(c - '0');
  }
  page.size = std::min(page.size, kFeedMostPerPage);
  const std::string cursor = request.field("create_time").value_or("");
  page.first = cursor.empty() || cursor == kFeedFirstPage;
  page.before = plat::text::longLongValue(cursor);
  return page;
}

std::string feedField(const RecordedRequest& request, const char* name) { return request.field(name).value_or(""); }

Answer feedRefusal(int code, const char* message) { return Answer::envelope(code, message, Json::nullValue); }

// The posts of the query's list past the page's cursor, each as its detail
// sends it, until the page holds `size` or the list ends: one page of rows
// is read at a time, and a post whose detail is gone is passed over.
Json::Value feedPostPage(const LocalData& data, LocalFeedQuery query, const FeedPage& page, const std::string& viewer) {
  Json::Value posts(Json::arrayValue);
  if (!page.first) query.beforeMs = page.before;
  while (posts.size() < page.size) {
    query.limit = page.size - posts.size();
    const std::vector<LocalFeedItem> rows = data.feedPage(query);
    for (const LocalFeedItem& post : rows) {
      if (auto item = findLocalPost(data, post.id, viewer)) posts.append(*item);
    }
    if (rows.size() < query.limit) break;
    query.after = LocalFeedKey{rows.back().createdMs, rows.back().id};
  }
  return posts;
}

// A name that stays inside the folder it is joined to: relative, no empty,
// "." or ".." part, no backslash.
bool staysInside(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
  size_t at = 0;
  while (at <= name.size()) {
    size_t end = name.find('/', at);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(at, end - at);
    if (part.empty() || part == "." || part == "..") return false;
    at = end + 1;
  }
  return true;
}

}  // namespace

bool FeedService::install(const std::string& filesFolder, std::string* error) {
  AppServerStore& store = server_.store();
  if (!LocalData(store).ensureSchema(error)) return false;
  if (!store.ensureSchema(kFeedModule, kFeedSchemaVersion,
                          {"CREATE TABLE feed_praise (post_id TEXT NOT NULL, uid TEXT NOT NULL, "
                           "PRIMARY KEY (post_id, uid))"},
                          error)) {
    return false;
  }
  filesFolder_ = filesFolder;
  if (!filesFolder_.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(filesFolder_) / kAudioFolder, ec);
    if (ec) {
      if (error) *error = "voice folder " + filesFolder_ + ": " + ec.message();
      return false;
    }
    server_.addResourceFolder(filesFolder_);
  }
  auto route = [this](const std::string& name, Answer (FeedService::*answer)(const RecordedRequest&)) {
    Route r;
    r.handler = [this, answer](const RecordedRequest& request) { return (this->*answer)(request); };
    // A voice comment's file kinds and names are added after signing.
    r.unsignedFields = {"types", "filenames"};
    server_.setRoute(kFeedApiRoot + name, r);
    server_.setRoute(kFeedApiRoot + ("/" + name), r);
  };
  route("v2/dynamic/praise", &FeedService::praise);
  route("v2/dynamic/delete", &FeedService::deletePost);
  route("v2/dynamic/comment", &FeedService::writeComment);
  route("v2/dynamic/deleteComment", &FeedService::deleteComment);
  route("v2/dynamic/list", &FeedService::postList);
  route("v2/dynamic/attentionDynamicList", &FeedService::followedPostList);
  route("v2/im/dynamic/message/loadList", &FeedService::admireList);
  route("account/photo/load", &FeedService::photoLoad);
  route("account/photo/delete", &FeedService::photoDelete);
  route("account/photo/upload", &FeedService::photoUpload);
  return true;
}

void FeedService::servePublishing() {
  auto route = [this](const std::string& name, Answer (FeedService::*answer)(const RecordedRequest&)) {
    Route r;
    r.handler = [this, answer](const RecordedRequest& request) { return (this->*answer)(request); };
    // An upload's file kinds and names are added after signing.
    r.unsignedFields = {"types", "filenames"};
    server_.setRoute(kFeedApiRoot + name, r);
    server_.setRoute(kFeedApiRoot + ("/" + name), r);
  };
  route("v2/dynamic/publish", &FeedService::publish);
  Route one;
  one.handler = [this](const RecordedRequest& request) { return uploadOne(request); };
  // The upload adds the file's kind and name after signing.
  one.unsignedFields = {"type", "filename"};
  server_.setRoute(kFeedApiRoot + std::string("base/upload/one"), one);
  server_.setRoute(kFeedApiRoot + std::string("/base/upload/one"), one);
  route("base/upload/multi", &FeedService::uploadMany);
}

FeedPraise FeedService::praiseOf(AppServerStore& store, const std::string& postId, const std::string& viewerUid) {
  FeedPraise praise;
  if (store.schemaVersion(kFeedModule) < kFeedSchemaVersion) return praise;
  const auto rows = store.query("SELECT uid FROM feed_praise WHERE post_id = ?", {Json::Value(postId)});
  praise.count = static_cast<int64_t>(rows.size());
  for (const Json::Value& row : rows) {
    if (!viewerUid.empty() && row["uid"].asString() == viewerUid) praise.byViewer = true;
  }
  return praise;
}

// "v2/dynamic/praise" of a known post by the signed-in user; a second
// praise of the same user changes nothing.
Answer FeedService::praise(const RecordedRequest& request) {
  LocalData data(server_.store());
  Answer refusal;
  if (!requireLocalSignIn(data, request, &refusal)) return refusal;
  const std::string id = feedField(request, "dynamic_id");
  if (!findLocalPost(data, id, std::string())) return feedRefusal(kLocalNoSuchPostCode, kFeedNoSuchPost);
  std::string error;
  if (!server_.store().execute("INSERT OR IGNORE INTO feed_praise (post_id, uid) VALUES (?, ?)",
                               {Json::Value(id), Json::Value(feedField(request, "login_uid"))}, &error)) {
    return Answer::text(500, "praise not stored: " + error);
  }
  return Answer::envelope(0, "", Json::nullValue);
}

// "v2/dynamic/delete": the signed-in user's own post goes with its
// comments and praises; a course post stays (the posts are the seeded
// courses).
Answer FeedService::deletePost(const RecordedRequest& request) {
  LocalData data(server_.store());
  Answer refusal;
  if (!requireLocalSignIn(data, request, &refusal)) return refusal;
  const std::string id = feedField(request, "dynamic_id");
  if (!findLocalPost(data, id, std::string())) return feedRefusal(kLocalNoSuchPostCode, kFeedNoSuchPost);
  const auto post = data.feedItem(kLocalPostKind, id);
  if (!post) return Answer::envelope(0, "", Json::nullValue);
  if (post->ownerUid != feedField(request, "login_uid")) return feedRefusal(kLocalNotOwnerCode, kFeedNotOwner);
  AppServerStore& store = server_.store();
  store.transaction([&] {
    for (const LocalFeedItem& comment : data.feedItems(kLocalCommentKind, id, "", false)) {
      data.removeFeedItem(kLocalCommentKind, comment.id, nullptr);
    }
    store.execute("DELETE FROM feed_praise WHERE post_id = ?", {Json::Value(id)});
    return data.removeFeedItem(kLocalPostKind, id, nullptr);
  });
  return Answer::envelope(0, "", Json::nullValue);
}

bool FeedService::keepRecording(const RecordedRequest& request, const std::string& name, std::string* why) const {
  if (filesFolder_.empty()) {
    *why = "no voice recordings kept here";
    return false;
  }
  if (!staysInside(name)) {
    *why = "recording name not allowed";
    return false;
  }
  const FilePart* recording = nullptr;
  for (const FilePart& file : request.files) {
    if (file.fileName == name) recording = &file;
  }
  if (!recording && request.files.size() == 1) recording = &request.files.front();
  if (!recording || recording->data.empty()) {
    *why = "no recording sent";
    return false;
  }
  if (recording->data.size() > kMaxRecordingBytes) {
    *why = "recording too large";
    return false;
  }
  if (!keepFile(kAudioFolder, name, recording->data)) {
    *why = "recording not written";
    return false;
  }
  return true;
}

bool FeedService::keepFile(const char* folder, const std::string& name, const std::string& data) const {
  if (filesFolder_.empty() || !staysInside(name)) return false;
  namespace fs = std::filesystem;
  const fs::path target = fs::path(filesFolder_) / folder / name;
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  // Written beside its place and moved there, so that a download never
  // reads half a file.
  const fs::path partial = target.string() + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) return false;
  }
  fs::rename(partial, target, ec);
  if (ec) {
    fs::remove(partial, ec);
    return false;
  }
  return true;
}

// "v2/dynamic/publish" as the local content answers it; before that the
// post's picture parts (a live course's new cover, a post's picture and
// its thumbnail) are kept below "user/image/" and a video part below
// "user/video/", so that the lists show the new post's pictures. Parts
// whose names would leave the folder, empty ones and oversized ones are
// not kept.
Answer FeedService::publish(const RecordedRequest& request) {
  LocalData data(server_.store());
  Answer refusal;
  if (!requireLocalSignIn(data, request, &refusal)) return refusal;
  for (const FilePart& file : request.files) {
    if (file.data.empty() || file.data.size() > kMaxUploadBytes) continue;
    const bool video = file.fileName.size() > 4 && file.fileName.compare(file.fileName.size() - 4, 4, ".mp4") == 0;
    keepFile(video ? kVideoFolder : kImageFolder, file.fileName, file.data);
  }
  return answerLocalPublish(server_, request);
}

// "account/photo/load": a page of the album of "target_uid", newest first:
// the items updated before "last_update_time" ("-1" the newest), at most
// "page_size" (24 when missing or 0, at most 100); each item's "uri" (the
// full-size name), "type" and "last_update_time" (seconds).
Answer FeedService::photoLoad(const RecordedRequest& request) {
  LocalData data(server_.store());
  Answer refusal;
  if (!requireLocalSignIn(data, request, &refusal)) return refusal;
  FeedPage page = feedPage(request);
  if (page.size == 0) page.size = kFeedAlbumPage;
  const std::string cursor = feedField(request, "last_update_time");
  const bool first = cursor.empty() || cursor == kFeedFirstPage;
  const int64_t before = plat::text::longLongValue(cursor);
  Json::Value items(Json::arrayValue);
  for (const LocalFeedItem& item : data.feedItems(kLocalPhotoKind, "", feedField(request, "target_uid"), true)) {
    const int64_t updated = item.createdMs / 1000;
    if (!first && updated >= before) continue;
    if (items.size() >= page.size) break;
    Json::Value out(Json::objectValue);
    out["uri"] = item.record["uri"];
    out["type"] = item.record["type"];
    out["last_update_time"] = Json::Int64(updated);
    items.append(out);
  }
  return Answer::envelope(0, "", items);
}

// "account/photo/delete": the signed-in user's own items named in "uris"
// (each name after a comma); names of no own item are passed over.
Answer FeedService::photoDelete(const RecordedRequest& request) {
  LocalData data(server_.store());
  Answer refusal;
  if (!requireLocalSignIn(data, request, &refusal)) return refusal;
  const std::string uid = feedField(request, "login_uid");
  const std::vector<std::string> names = plat::text::componentsSeparatedByString(feedField(request, "uris"), ",");
  std::string error;
  const bool removed = server_.store().transaction([&] {
    for (const LocalFeedItem& item : data.feedItems(kLocalPhotoKind, "", uid, true)) {
      const std::string uri = plat::json::textForm(item.record["uri"]);
      if (std::find(names.begin(), names.end(), uri) == names.end()) continue;
      if (!data.removeFeedItem(kLocalPhotoKind, item.id, &error)) return false;
    }
    return true;
  });
  if (!removed) return Answer::text(500, "album not changed: " + error);
  return Answer::envelope(0, "", Json::nullValue);
}

// "account/photo/upload": a photo or a video of the signed-in user and its
// thumbnail, kept below the resource base by their names (a ".mp4" below
// "user/video/", the rest below "user/image/"); the first file's name
// becomes the new item's "uri", its time now.
Answer FeedService::photoUpload(const RecordedRequest& request) {
  LocalData data(server_.store());
  Answer refusal;
  if (!requireLocalSignIn(data, request, &refusal)) return refusal;
  if (request.files.size() != 2) return feedRefusal(kLocalBadRequestCode, "a file and its thumbnail expected");
  // Every part is checked before any is kept: a refused upload leaves no
  // file behind.
  for (const FilePart& file : request.files) {
    if (file.data.empty() || file.data.size() > kMaxUploadBytes) return feedRefusal(kLocalBadRequestCode, "file size");
    if (!staysInside(file.fileName)) return feedRefusal(kLocalBadRequestCode, "file name not allowed");
  }
  const std::string first = request.files.front().fileName;
  const bool video = first.size() > 4 && first.compare(first.size() - 4, 4, ".mp4") == 0;
  for (const FilePart& file : request.files) {
    const bool movie = file.fileName.size() > 4 && file.fileName.compare(file.fileName.size() - 4, 4, ".mp4") == 0;
    if (!keepFile(movie ? kVideoFolder : kImageFolder, file.fileName, file.data)) {
      return feedRefusal(kLocalBadRequestCode, "file name not allowed");
    }
  }
  LocalFeedItem item;
  item.kind = kLocalPhotoKind;
  item.ownerUid = feedField(request, "login_uid");
  item.createdMs = plat::Clock::current().unixMillis();
  item.record["uri"] = first;
  item.record["type"] = video ? kFeedAlbumVideo : kFeedAlbumPhoto;
  std::string error;
  const bool stored = server_.store().transaction([&] {
    item.id = data.newFeedId(kLocalPhotoKind, kFeedFirstPhotoId);
    item.record["photo_id"] = item.id;
    return data.putFeedItem(item, &error);
  });
  if (!stored) return Answer::text(500, "photo not stored: " + error);
  return Answer::envelope(0, "", Json::nullValue);
}

// "base/upload/one": one file of the signed-in user, kept below
// "user/video/" (a video) or "user/image/" by its "type" field under its
// "filename"; its "content" is the file's name.
Answer FeedService::uploadOne(const RecordedRequest& request) {
  LocalData data(server_.store());
  Answer refusal;
  if (!requireLocalSignIn(data, request, &refusal)) return refusal;
  if (request.files.size() != 1 || request.files.front().data.empty()) {
    return feedRefusal(kLocalBadRequestCode, "one file expected");
  }
  const FilePart& file = request.files.front();
  const std::string name = feedField(request, "filename").empty() ? file.fileName : feedField(request, "filename");
  if (file.data.size() > kMaxUploadBytes) return feedRefusal(kLocalBadRequestCode, "file too large");
  const bool video = feedField(request, "type") == "video";
  if (!keepFile(video ? kVideoFolder : kImageFolder, name, file.data)) {
    return feedRefusal(kLocalBadRequestCode, "file name not allowed");
  }
  return Answer::envelope(0, "", Json::Value(name));
}

// "base/upload/multi": the signed-in user's files, the "types" and
// "filenames" values paired with the file parts in order; each is kept
// below "user/video/" (kind "video") or "user/image/" under its paired
// name (the part's own name when the values run out). An empty or
// oversized part, or a name that would leave its folder, refuses the whole
// upload before anything is kept. Its "content" lists the names kept.
Answer FeedService::uploadMany(const RecordedRequest& request) {
  LocalData data(server_.store());
  Answer refusal;
  if (!requireLocalSignIn(data, request, &refusal)) return refusal;
  if (request.files.empty()) return feedRefusal(kLocalBadRequestCode, "files expected");
  std::vector<std::string> kept;
  std::string why;
  if (!keepUploads(request, &kept, &why)) return feedRefusal(kLocalBadRequestCode, why.c_str());
  Json::Value names(Json::arrayValue);
  for (const std::string& name : kept) names.append(name);
  return Answer::envelope(0, "", names);
}

bool FeedService::keepUploads(const RecordedRequest& request, std::vector<std::string>* kept, std::string* why) const {
  std::vector<std::string> kinds, names;
  for (const auto& [key, value] : request.fields()) {
    if (key == "types") kinds.push_back(value);
    if (key == "filenames") names.push_back(value);
  }
  std::vector<std::pair<const char*, std::string>> places;
  for (size_t i = 0; i < request.files.size(); ++i) {
    const FilePart& file = request.files[i];
    const std::string name = i < names.size() && !names[i].empty() ? names[i] : file.fileName;
    if (file.data.empty() || file.data.size() > kMaxUploadBytes) {
      *why = "file size not allowed";
      return false;
    }
    if (!staysInside(name)) {
      *why = "file name not allowed";
      return false;
    }
    places.emplace_back(i < kinds.size() && kinds[i] == "video" ? kVideoFolder : kImageFolder, name);
  }
  for (size_t i = 0; i < places.size(); ++i) {
    if (!keepFile(places[i].first, places[i].second, request.files[i].data)) {
      *why = "file not written";
      return false;
    }
    if (kept) kept->push_back(places[i].second);
  }
  return true;
}

// "v2/dynamic/comment": a text or voice comment of the signed-in user on a
// known post, answering a comment of that post or ("0") the post itself;
// its "content" is the new comment's id. A voice comment's "content" is
// {"audio": name, "duration"} and its recording the upload's file.
Answer FeedService::writeComment(const RecordedRequest& request) {
  LocalData data(server_.store());
  Answer refusal;
  if (!requireLocalSignIn(data, request, &refusal)) return refusal;
  const std::string postId = feedField(request, "dynamic_id");
  if (!findLocalPost(data, postId, std::string())) return feedRefusal(kLocalNoSuchPostCode, kFeedNoSuchPost);
  const int kind = static_cast<int>(plat::text::integerValue(feedField(request, "content_type")));
  std::string parent = feedField(request, "parent_cid");
  if (parent.empty()) parent = kFeedNoParent;
  if (kind != kFeedTextComment && kind != kFeedVoiceComment) return feedRefusal(kLocalBadRequestCode, kFeedBadRequest);
  if (parent != kFeedNoParent) {
    const auto answered = data.feedItem(kLocalCommentKind, parent);
    if (!answered || answered->parentId != postId) return feedRefusal(kLocalNoSuchCommentCode, kFeedNoSuchComment);
  }
  const std::string content = feedField(request, "content");
  if (kind == kFeedVoiceComment) {
    const auto body = plat::json::parse(content);
    const Json::Value* audio = body && body->isObject() ? plat::json::find(*body, "audio") : nullptr;
    std::string why;
    if (!audio || !audio->isString() || !keepRecording(request, audio->asString(), &why)) {
      return Answer::envelope(kLocalBadRequestCode, why.empty() ? kFeedBadRequest : why, Json::nullValue);
    }
  }
  LocalFeedItem comment;
  comment.kind = kLocalCommentKind;
  comment.parentId = postId;
  comment.ownerUid = feedField(request, "login_uid");
  comment.createdMs = plat::Clock::current().unixMillis();
  comment.record["to_uid"] = feedField(request, "to_uid");
  comment.record["parent_cid"] = parent;
  comment.record["content_type"] = kind;
  comment.record["content"] = content;
  std::string error;
  const bool stored = server_.store().transaction([&] {
    comment.id = data.newFeedId(kLocalCommentKind, kFeedFirstCommentId);
    return data.putFeedItem(comment, &error);
  });
  if (!stored) return Answer::text(500, "comment not stored: " + error);
  return Answer::envelope(0, "", Json::Value(comment.id));
}

// "v2/dynamic/deleteComment": a comment the signed-in user wrote, or one
// on the user's own post.
Answer FeedService::deleteComment(const RecordedRequest& request) {
  LocalData data(server_.store());
  Answer refusal;
  if (!requireLocalSignIn(data, request, &refusal)) return refusal;
  const auto comment = data.feedItem(kLocalCommentKind, feedField(request, "comment_id"));
  if (!comment) return feedRefusal(kLocalNoSuchCommentCode, kFeedNoSuchComment);
  const std::string uid = feedField(request, "login_uid");
  const auto post = data.feedItem(kLocalPostKind, comment->parentId);
  if (comment->ownerUid != uid && !(post && post->ownerUid == uid)) return feedRefusal(kLocalNotOwnerCode, kFeedNotOwner);
  data.removeFeedItem(kLocalCommentKind, comment->id, nullptr);
  return Answer::envelope(0, "", Json::nullValue);
}

}  // namespace testnet

namespace testnet {

// "v2/dynamic/list": the posts of "target_uid", newest first, a page of
// them older than the cursor, each as its detail sends it.
Answer FeedService::postList(const RecordedRequest& request) {
  LocalData data(server_.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  const std::string owner = feedField(request, "target_uid");
  const std::string viewer = feedField(request, "login_uid");
  const FeedPage page = feedPage(request);
  if (owner.empty()) return Answer::envelope(0, "", Json::Value(Json::arrayValue));
  LocalFeedQuery query;
  query.kind = kLocalPostKind;
  query.ownerUid = owner;
  return Answer::envelope(0, "", feedPostPage(data, query, page, viewer));
}

// "v2/dynamic/attentionDynamicList": the posts of the users the signed-in
// user follows and the user's own, newest first, a page of them older than
// the cursor, each as its detail sends it; a guest's page is empty.
Answer FeedService::followedPostList(const RecordedRequest& request) {
  LocalData data(server_.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  const std::string viewer = feedField(request, "login_uid");
  const FeedPage page = feedPage(request);
  if (viewer.empty()) return Answer::envelope(0, "", Json::Value(Json::arrayValue));
  LocalFeedQuery query;
  query.kind = kLocalPostKind;
  query.ownerOrFollowedBy = viewer;
  return Answer::envelope(0, "", feedPostPage(data, query, page, viewer));
}

// "v2/im/dynamic/message/loadList": what other users did to the signed-in
// user's posts, newest first: their comments (type 1, the comment's kind
// and content) and admirations (type 2), each with the post as JSON text,
// its kind ("data_type") and the doer's name and picture; a page of them
// older than the cursor.
Answer FeedService::admireList(const RecordedRequest& request) {
  LocalData data(server_.store());
  Answer refusal;
  const auto uid = localSignedInUid(data, request, &refusal);
  if (!uid) return refusal;
  const FeedPage page = feedPage(request);
  // The posts this page's items belong to, each built once.
  std::map<std::string, std::optional<Json::Value>> shownPosts;
  LocalFeedQuery query;
  if (!page.first) query.beforeMs = page.before;
  Json::Value items(Json::arrayValue);
  while (items.size() < page.size) {
    query.limit = page.size - items.size();
    const std::vector<LocalFeedItem> doings = data.doingsOnPostsOf(*uid, query);
    for (const LocalFeedItem& done : doings) {
      auto known = shownPosts.find(done.parentId);
      if (known == shownPosts.end()) known = shownPosts.emplace(done.parentId, findLocalPost(data, done.parentId, *uid)).first;
      const std::optional<Json::Value>& shown = known->second;
      if (!shown) continue;
      const int type = done.kind == kLocalCommentKind ? kFeedCommentItem : kFeedAdmireItem;
      Json::Value item(Json::objectValue);
      item["dynamic_id"] = done.parentId;
      item["dynamic_content"] = plat::json::write(*shown, plat::json::Style::kCompact);
      item["data_type"] = (*shown)["type"];
      item["type"] = type;
      item["from_uid"] = done.ownerUid;
      item["create_time"] = std::to_string(done.createdMs);
      // The notice row and the list name the user who did it.
      if (const auto from = data.account(done.ownerUid)) {
        for (const char* key : {"nickname", "avatar", "user_type", "vip_status"}) {
          if (from->profile.isMember(key)) item[key] = from->profile[key];
        }
      }
      if (type == kFeedCommentItem) {
        item["content_type"] = done.record["content_type"];
        item["content"] = done.record["content"];
      }
      items.append(std::move(item));
    }
    if (doings.size() < query.limit) break;
    query.after = LocalFeedKey{doings.back().createdMs, doings.back().kind + doings.back().id};
  }
  return Answer::envelope(0, "", items);
}

}  // namespace testnet
