// FeedService: what users do to the feed of the loopback application
// server: praise a post (one praise per user and post, kept in its own
// table, module "feed"), delete their own posts (with the post's comments
// and praises), write text and voice comments on a known post, answering
// the post or one of its comments (kept under the post among LocalData's
// feed items, its id answered as "content"; a voice comment's recording is
// written below its files folder at "user/audio/<name>", which the server
// serves below the resource base), and delete a comment they wrote or one
// on their own post. It pages one user's posts ("v2/dynamic/list", newest
// first by "create_time", "-1" the newest), the posts of the users the
// signed-in user follows with the user's own ("v2/dynamic/attentionDynamicList",
// the same way) and the admirations and comments others gave the signed-in
// user's posts ("v2/im/dynamic/message/loadList", the same way, each with
// the doer's name). The post and comment
// answers of the local handlers
// read what it keeps. Each request is answered at the API's path and at
// the "//" form that a name with a leading "/" reaches. Tests and the
// host's local server set install it on their server; answers run on the
// server's threads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testnet {

class AppServer;
class AppServerStore;
struct Answer;
struct RecordedRequest;

// The users' praise of a post.
struct FeedPraise {
  int64_t count = 0;     // users who praised it
  bool byViewer = false;  // the asking user among them
};

class FeedService {
 public:
  explicit FeedService(AppServer& server) : server_(server) {}

  // Creates the tables, keeps voice recordings and album uploads below
  // `filesFolder` (which
  // the server then serves below its resource prefix; empty: recordings
  // are refused) and adds the routes (signed) to the server.
  bool install(const std::string& filesFolder, std::string* error);

  // Publishing with files: "v2/dynamic/publish" keeps a post's picture and
  // video parts below the files folder before the local content's answer,
  // and "base/upload/one" keeps one file there, "base/upload/multi" each
  // of its files under its paired name. Called after the local
  // content's handlers are on the server, whose publish answer it
  // replaces.
  void servePublishing();

  // The file parts of an upload, the "types" and "filenames" values paired
  // with them in order, each kept below "user/video/" (kind "video") or
  // "user/image/" under its paired name (the part's own name when the
  // values run out): none when a part is empty or oversized or a name
  // would leave its folder, with the reason. `kept` receives the names.
  bool keepUploads(const RecordedRequest& request, std::vector<std::string>* kept, std::string* why) const;

  // The praise of a post that a store's feed service keeps; none when no
  // service was installed on it.
  static FeedPraise praiseOf(AppServerStore& store, const std::string& postId, const std::string& viewerUid);

  // Where the recordings of voice comments live ("user/audio/" below the
  // files folder).
  static constexpr const char* kAudioFolder = "user/audio/";
  // The most a recording may weigh.
  static constexpr size_t kMaxRecordingBytes = 4u << 20;
  // Where published pictures and videos live, below the files folder.
  static constexpr const char* kImageFolder = "user/image/";
  static constexpr const char* kVideoFolder = "user/video/";
  // The most one published file may weigh.
  static constexpr size_t kMaxUploadBytes = 32u << 20;

 private:
  Answer praise(const RecordedRequest& request);
  Answer deletePost(const RecordedRequest& request);
  Answer writeComment(const RecordedRequest& request);
  Answer deleteComment(const RecordedRequest& request);
  Answer postList(const RecordedRequest& request);
  Answer followedPostList(const RecordedRequest& request);
  Answer admireList(const RecordedRequest& request);
  Answer publish(const RecordedRequest& request);
  Answer uploadOne(const RecordedRequest& request);
  Answer photoLoad(const RecordedRequest& request);
  Answer photoDelete(const RecordedRequest& request);
  Answer photoUpload(const RecordedRequest& request);
  Answer uploadMany(const RecordedRequest& request);
  // Writes `data` to `folder` + `name` below the files folder; false
  // without a folder, for a name that leaves it, or when not written.
  bool keepFile(const char* folder, const std::string& name, const std::string& data) const;
  // Writes a voice comment's recording; false with the reason when it may
  // not be kept (no folder, a name that leaves it, no file part).
  bool keepRecording(const RecordedRequest& request, const std::string& name, std::string* why) const;

  AppServer& server_;
  std::string filesFolder_;
};

}  // namespace testnet
