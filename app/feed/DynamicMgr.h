// DynamicMgr: the feed's road to the application server: praise, text and
// voice comments, a post's comment pages and its detail, deleting posts
// and comments, the share pages of a post and of a user, a user's
// second-grade labels, the feed's server configuration, and publishing
// live courses, one-to-one offers and posts with a picture and a video.
// It also converts a recorded video into a smaller file and uploads a
// video on its own.
//
// GETs are signed with the signed-in user's login fields and never come
// from the cache; POSTs carry the login fields too, multipart ones with
// the files under "files" (their kinds under "types", their names under
// "filenames") and the progress overlay. Unless an operation says
// otherwise an answer whose "code" is not 0 reaches the failure block as
// its "msg", and code 0 the completion with the operation's result; the
// publish operations hand over the envelope whatever its code. A transport
// failure reaches the failure block with its text, and a sign-in that
// ended elsewhere (code 208) neither block. Keeps no state; nothing is
// queued, cached or retried. Process-wide; main thread, blocks on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseMgr.h"

class BQCommentModel;
class BQDynamicModel;
class LabelModel;
namespace plat::ui {
class Image;
class MovieExportSession;
}  // namespace plat::ui

// Kinds of a publish request.
inline constexpr int32_t kPublishLiveCourse = 1;
inline constexpr int32_t kPublishOneToOneOffer = 2;
inline constexpr int32_t kPublishPost = 3;
// The picture of every one-to-one offer.
inline constexpr const char* kOneToOneOfferImage = "system/singleLive/mark.png";
// A post body's picture before one is given.
inline constexpr const char* kNoPhotoImage = "no photo";

class DynamicMgr : public BaseMgr {
 public:
  using CommentListBlock = std::function<void(const std::vector<std::shared_ptr<BQCommentModel>>& comments)>;
  using DynamicBlock = std::function<void(const std::shared_ptr<BQDynamicModel>& post)>;
  using LabelListBlock = std::function<void(const std::vector<LabelModel>& labels)>;
  using ConfigBlock = std::function<void(const Json::Value& content)>;
  // Hears a conversion that completed, with its session.
  using ExportHandler = std::function<void(plat::ui::MovieExportSession& session)>;
  using ImagePtr = std::shared_ptr<const plat::ui::Image>;

  static DynamicMgr& sharedInstance();

  // ---- Reading answers ----
  // The comments of a comment page's "content": none unless it is a list.
  static std::vector<std::shared_ptr<BQCommentModel>> commentsOfPage(const Json::Value* content);
  // The post of a detail's "content" by both fills (an empty post for a
  // missing or odd one).
  static std::shared_ptr<BQDynamicModel> postOfDetail(const Json::Value* content);

  void praiseWithDid(const std::string& did, CompletionBlock completion, FaildBlock faild);
  // A text comment (form POST); the envelope's "content" is the new id.
  void commentWithDid(const std::string& did, const std::string& content, const std::string& to_uid,
                      const std::string& parent_cid, CompletionBlock completion, FaildBlock faild);
  // A voice comment (multipart, the recording as its one "audio" file).
  void commentWithDid(const std::string& did, const std::string& audioName, const std::vector<uint8_t>& AudioData,
                      const std::string& duration, const std::string& to_uid, const std::string& parent_cid,
                      CompletionBlock completion, FaildBlock faild);
  // A page of comments after the cursor `time`, in server order, once the
  // profiles of their writers and of the users they answer are in the
  // user cache (or their load failed). A "content" that is no list is an
  // empty page.
  void getCommentListWithDid(const std::string& did, size_t size, const std::string& time,
                             CommentListBlock completion, FaildBlock faild);
  // The post, once the profiles of the users who rewarded it are in the
  // user cache (or their load failed); at once when nobody rewarded it.
  void getDynamicDatailWithDid(const std::string& did, DynamicBlock completion, FaildBlock faild);
  void deleteWithDid(const std::string& did, CompletionBlock completion, FaildBlock faild);
  void deleteCommentWithDid(const std::string& cid, CompletionBlock completion, FaildBlock faild);
  // The envelope's "content" is the share page's path below the resource
  // base.
  void shareDynamicWithDid(const std::string& did, CompletionBlock completion, FaildBlock faild);
  void shareUserWithUid(const std::string& uid, CompletionBlock completion, FaildBlock faild);
  // The user's labels in server order.
  void getSecondGradeLabelWithUid(const std::string& uid, LabelListBlock completion, FaildBlock faild);
  // The configuration object ("student_can_multilive" and the like).
  void getServerConfigWithCompletionBlock(ConfigBlock completion, FaildBlock faild);

  // Publishes `content` as a live course (1: a form POST, or with
  // `isUpdatePhoto` the picture's two renditions; `price`, `course_label`
  // and `isSuper` go with it), a one-to-one offer (2: a form POST, always
  // the offer picture) or a post (3: the picture's two renditions, then
  // `videoData`, when not empty, as "<imageName>.mp4"). `imageName` is the
  // picture's file name on the server. Any other type sends nothing and
  // calls no block.
  void publishWithContent(const std::string& content, int32_t type, const ImagePtr& image,
                          const std::string& imageName, const std::vector<uint8_t>& videoData, bool isUpdatePhoto,
                          const std::string& price, const std::string& course_label, bool isSuper,
                          CompletionBlock completion, FaildBlock faild);
  // A post whose video was recorded to `videoPath` (none when empty): the
  // post goes with the picture's two renditions; meanwhile the video is
  // converted into the temporary folder and, once that completed,
  // uploaded on its own as "<imageName>.mp4". The blocks hear the post
  // request only; a failed conversion is silent.
  void publishWithContent(const std::string& content, const ImagePtr& image, const std::string& imageName,
                          const std::string& videoPath, CompletionBlock completion, FaildBlock faild);

  // Converts the movie at `inputURL` into `outputURL` at medium quality as
  // a QuickTime movie; `completeHandler` runs on the main loop only when
  // the conversion completed.
  void convertVideoQuailtyWithInputURL(const std::string& inputURL, const std::string& outputURL,
                                       ExportHandler completeHandler);
  // "base/upload/one" of the bytes as a "video"; a failure shows its text
  // as a toast, a success nothing.
  void uploadWithVideo(const std::vector<uint8_t>& data, const std::string& name);

 private:
  DynamicMgr() = default;
  // A wrapped GET: code 0 reaches `accepted` with the envelope, another
  // code the failure block with "msg".
  void get(const std::string& apiName, Json::Value params, CompletionBlock accepted, FaildBlock faild);
  // The same with one field.
  void getWith(const char* apiName, const char* key, const std::string& value, CompletionBlock accepted,
               FaildBlock faild);
  // The signed-in user's login fields.
  static Json::Value loginParams();
  // An answer block that hands code 0 to `accepted` and another code's
  // "msg" to `faild`.
  static CompletionBlock onlyAccepted(CompletionBlock accepted, FaildBlock faild);
  // A comment's fields: the login fields, the writer ("from_uid"), the
  // post, the user answered and the comment answered ("0": the post).
  static Json::Value commentFields(const std::string& did, const std::string& to_uid, const std::string& parent_cid);
};
