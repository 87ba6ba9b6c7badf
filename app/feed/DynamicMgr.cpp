/*
 * Builds the feed's requests and turns their answers into models for the caller. Praise, deletes,
 * shares and lookups go through get, which wraps the completion in onlyAccepted to part accepted
 * envelopes from refused ones; comments are posted with the same wrapper, while publishing passes
 * its completion bare. Comment pages and rewarded posts take a second step, loading user profiles
 * before they are handed over. A post with a recorded video splits into two independent paths: the
 * post request, and a conversion followed by an upload under the name the post already gave.
 */
#include "app/feed/DynamicMgr.h"

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/core/JOSN.h"
#include "app/course/LabelModel.h"
#include "app/feed/BQCommentModel.h"
#include "app/feed/BQDynamicModel.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/UIImageUtils.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Image.h"
#include "platform/ui/MovieAsset.h"
#include "platform/ui/Toast.h"

namespace dynamicmgr {

constexpr const char* kPraiseApi = "v2/dynamic/praise";
constexpr const char* kCommentApi = "v2/dynamic/comment";
constexpr const char* kCommentListApi = "v2/dynamic/getComment";
constexpr const char* kInfoApi = "v2/dynamic/info";
constexpr const char* kDeleteApi = "v2/dynamic/delete";
constexpr const char* kDeleteCommentApi = "v2/dynamic/deleteComment";
constexpr const char* kServerConfigApi = "v2/dynamic/getServerConfig";
constexpr const char* kPublishApi = "v2/dynamic/publish";
constexpr const char* kShareDynamicApi = "base/share/createStaticDynamic";
constexpr const char* kShareUserApi = "base/share/createStaticUser";
constexpr const char* kSecondGradeLabelApi = "account/info/getSecondGradeLabel";

// The form fields for a multipart request's three parallel lists: entry i of each describes the
// same file.
constexpr const char* kTypesKey = "types";
constexpr const char* kFileNamesKey = "filenames";
constexpr const char* kFilesKey = "files";
constexpr const char* kImageType = "image";
constexpr const char* kVideoType = "video";
constexpr const char* kAudioType = "audio";
// Used both ways: the field a request puts its body in, and the one an answer's result is read
// from.
constexpr const char* kContentKey = "content";
constexpr const char* kDynamicIdKey = "dynamic_id";
constexpr const char* kCommentIdKey = "comment_id";
constexpr const char* kContentTypeKey = "content_type";
// Tells how a comment's "content" is to be read: plain text for "1", JSON text with the
// recording's name and duration for "2".
constexpr const char* kTextCommentType = "1";
constexpr const char* kVoiceCommentType = "2";
constexpr const char* kTrue = "1";
constexpr const char* kFalse = "0";
constexpr const char* kMovieExtension = ".mp4";
constexpr float kRenditionsSize = 0;

// The two renditions of a picture (the upload's, the thumbnail's) as the
// parts of a multipart request: "image" parts named `imageName` and its
// "-s" form. None without a picture.
void addPictureParts(const DynamicMgr::ImagePtr& image, const std::string& imageName,
                     std::vector<std::string>& types, std::vector<std::string>& names,
                     std::vector<std::vector<uint8_t>>& files) {
  auto renditions = UIImageUtils::getArrayWithScaleSize(image, kRenditionsSize);
  // All or nothing: with any other count no part is added, so the three lists keep equal lengths.
  if (renditions.size() != 2) return;
  types.insert(types.end(), {kImageType, kImageType});
  // The order matters: the upload's rendition comes first under the plain name, the thumbnail
  // second under the "-s" name, matching renditions[0] and renditions[1] below.
  names.insert(names.end(), {imageName, NSStringUtils::getThumbnailImageURL(imageName)});
  files.push_back(std::move(renditions[0]));
  files.push_back(std::move(renditions[1]));
}

// A structured body travels as text inside one form field, so it is serialised first; one that
// can't be serialised becomes an empty string.
std::string prettyText(const Json::Value& body) { return JOSN::jsonToString(body).value_or(std::string()); }

}  // namespace dynamicmgr

DynamicMgr& DynamicMgr::sharedInstance() {
  static DynamicMgr* instance = new DynamicMgr();
  return *instance;
}

Json::Value DynamicMgr::loginParams() {
  // Read afresh for each request, so a change of user or token takes effect with the next call.
  const auto info = LoginMgr::sharedInstance().getLoginUserInfo();
  Json::Value params(Json::objectValue);
  params["login_uid"] = info.login_uid;
  params["login_token"] = info.login_token;
  return params;
}

DynamicMgr::CompletionBlock DynamicMgr::onlyAccepted(CompletionBlock accepted, FaildBlock faild) {
  // The returned block owns both callbacks, since the answer may come after this call has
  // returned. An envelope reaches one of them at most, and an empty one is skipped.
  return [accepted = std::move(accepted), faild = std::move(faild)](const Json::Value& envelope) {
    if (!isAccepted(envelope)) {
      if (faild) faild(messageOf(envelope));
      return;
    }
    if (accepted) accepted(envelope);
  };
}

void DynamicMgr::get(const std::string& apiName, Json::Value params, CompletionBlock accepted, FaildBlock faild) {
  // faild is needed twice: by the wrapper for refused answers and by the request for its own
  // failures. It is copied both times, because a move could empty it before the other argument is
  // made.
  queryHaveIdApiName(apiName, &params, 0, 0, onlyAccepted(std::move(accepted), faild), faild);
}

Json::Value DynamicMgr::commentFields(const std::string& did, const std::string& to_uid,
                                      const std::string& parent_cid) {
  Json::Value params = loginParams();
  // The writer is copied from the login fields, so the two ids can't differ within a request.
  params["from_uid"] = params["login_uid"];
  params["to_uid"] = to_uid;
  params[dynamicmgr::kDynamicIdKey] = did;
  params["parent_cid"] = parent_cid;
  return params;
}

// Serves calls whose whole input is one id: praising the post "42" sends dynamic_id = "42".
void DynamicMgr::getWith(const char* apiName, const char* key, const std::string& value, CompletionBlock accepted,
                         FaildBlock faild) {
  Json::Value params(Json::objectValue);
  params[key] = value;
  get(apiName, std::move(params), std::move(accepted), std::move(faild));
}

void DynamicMgr::praiseWithDid(const std::string& did, CompletionBlock completion, FaildBlock faild) {
  getWith(dynamicmgr::kPraiseApi, dynamicmgr::kDynamicIdKey, did, std::move(completion), std::move(faild));
}

void DynamicMgr::commentWithDid(const std::string& did, const std::string& content, const std::string& to_uid,
                                const std::string& parent_cid, CompletionBlock completion, FaildBlock faild) {
  using namespace dynamicmgr;
  Json::Value params = commentFields(did, to_uid, parent_cid);
  params[kContentKey] = content;
  params[kContentTypeKey] = kTextCommentType;
  postApiName(kCommentApi, &params, onlyAccepted(std::move(completion), faild), faild);
}

void DynamicMgr::commentWithDid(const std::string& did, const std::string& audioName,
                                const std::vector<uint8_t>& AudioData, const std::string& duration,
                                const std::string& to_uid, const std::string& parent_cid, CompletionBlock completion,
                                FaildBlock faild) {
  using namespace dynamicmgr;
  Json::Value params = commentFields(did, to_uid, parent_cid);
  Json::Value body(Json::objectValue);
  // This name must equal the one given with the file below, as it ties the comment to its
  // recording. With the name "a1" and the duration "7", "content" becomes JSON text holding audio
  // "a1" and duration "7".
  body["audio"] = audioName;
  body["duration"] = duration;
  params[kContentKey] = prettyText(body);
  params[kContentTypeKey] = kVoiceCommentType;
  postDataUrl(
      kCommentApi, &params, {kAudioType}, {audioName}, {AudioData}, kTypesKey, kFileNamesKey, kFilesKey,
      onlyAccepted(std::move(completion), faild), faild);
}

std::vector<std::shared_ptr<BQCommentModel>> DynamicMgr::commentsOfPage(const Json::Value* content) {
  std::vector<std::shared_ptr<BQCommentModel>> comments;
  // Absent and wrongly typed content are treated alike, so the loop below only ever walks a list.
  if (!content || !content->isArray()) return comments;
  for (const Json::Value& item : *content) comments.push_back(BQCommentModel::withItem(item));
  return comments;
}

std::shared_ptr<BQDynamicModel> DynamicMgr::postOfDetail(const Json::Value* content) {
  // Missing content becomes a null JSON value, so both fills still run on the same item and the
  // caller gets a post either way.
  const Json::Value item = content ? *content : Json::Value();
  auto post = BQDynamicModel::withItem(item);
  post->setPostFieldsFromItem(item);
  return post;
}

void DynamicMgr::getCommentListWithDid(const std::string& did, size_t size, const std::string& time,
                                       CommentListBlock completion, FaildBlock faild) {
  using namespace dynamicmgr;
  Json::Value params(Json::objectValue);
  params[dynamicmgr::kDynamicIdKey] = did;
  params["page_size"] = plat::text::textFromUnsigned(size);
  params["create_time"] = time;
  get(
      kCommentListApi, std::move(params),
      [completion](const Json::Value& envelope) {
        auto comments = commentsOfPage(plat::json::find(envelope, kContentKey));
        // Two ids for each comment, the writer and then the user answered, with repeats kept: 10
        // comments give 20 entries.
        std::vector<std::string> users;
        for (const auto& comment : comments) {
          users.push_back(comment->from_uid);
          users.push_back(comment->to_uid);
        }
        // The list comes whether or not the profiles could be loaded.
        auto deliver = [completion, comments] {
          // Holds its own copy of the comments, because the profile load may end after the answer
          // block has returned.
          if (completion) completion(comments);
        };
        // Both ends of the profile load lead to the same delivery: its error text is dropped, and
        // faild hears only about the comment request itself.
        UserMgr::sharedInstance().loadUserInfoWithArray(users, deliver, [deliver](const std::string&) { deliver(); });
      },
      std::move(faild));
}

void DynamicMgr::getDynamicDatailWithDid(const std::string& did, DynamicBlock completion, FaildBlock faild) {
  using namespace dynamicmgr;
  Json::Value params(Json::objectValue);
  params[dynamicmgr::kDynamicIdKey] = did;
  get(
      kInfoApi, std::move(params),
      [completion](const Json::Value& envelope) {
        auto post = postOfDetail(plat::json::find(envelope, kContentKey));
        // With no rewarders there is nobody to look up, so the post is handed over without a
        // profile load.
        if (post->rewardList.empty()) {
          if (completion) completion(post);
          return;
        }
        std::vector<std::string> users;
        // The ids are JSON values, while the profile lookup takes strings, so each is turned into
        // its text first.
        for (const Json::Value& uid : post->rewardList) users.push_back(plat::json::textForm(uid));
        auto deliver = [completion, post] {
          if (completion) completion(post);
        };
        UserMgr::sharedInstance().loadUserInfoWithArray(users, deliver, [deliver](const std::string&) { deliver(); });
      },
      std::move(faild));
}

void DynamicMgr::deleteWithDid(const std::string& did, CompletionBlock completion, FaildBlock faild) {
  getWith(dynamicmgr::kDeleteApi, dynamicmgr::kDynamicIdKey, did, std::move(completion), std::move(faild));
}

void DynamicMgr::deleteCommentWithDid(const std::string& cid, CompletionBlock completion, FaildBlock faild) {
  getWith(dynamicmgr::kDeleteCommentApi, dynamicmgr::kCommentIdKey, cid, std::move(completion), std::move(faild));
}

void DynamicMgr::shareDynamicWithDid(const std::string& did, CompletionBlock completion, FaildBlock faild) {
  getWith(dynamicmgr::kShareDynamicApi, dynamicmgr::kDynamicIdKey, did, std::move(completion), std::move(faild));
}

void DynamicMgr::shareUserWithUid(const std::string& uid, CompletionBlock completion, FaildBlock faild) {
  getWith(dynamicmgr::kShareUserApi, "uid", uid, std::move(completion), std::move(faild));
}

void DynamicMgr::getSecondGradeLabelWithUid(const std::string& uid, LabelListBlock completion, FaildBlock faild) {
  Json::Value params(Json::objectValue);
  // Names the user whose labels are wanted, who need not be the signed-in one.
  params["target_uid"] = uid;
  get(
      dynamicmgr::kSecondGradeLabelApi, std::move(params),
      [completion](const Json::Value& envelope) {
        std::vector<LabelModel> labels;
        const Json::Value* items = plat::json::find(envelope, dynamicmgr::kContentKey);
        // Without a list the completion still runs, with no labels; this does not count as a
        // failure.
        if (items && items->isArray()) {
          for (const Json::Value& item : *items) labels.push_back(LabelModel::withItem(item));
        }
        if (completion) completion(labels);
      },
      std::move(faild));
}

void DynamicMgr::getServerConfigWithCompletionBlock(ConfigBlock completion, FaildBlock faild) {
  get(
      dynamicmgr::kServerConfigApi, Json::Value(Json::objectValue),
      [completion](const Json::Value& envelope) {
        const Json::Value* content = plat::json::find(envelope, dynamicmgr::kContentKey);
        // An accepted answer without content gives a null value, so the caller must be ready for
        // something that is not an object.
        if (completion) completion(content ? *content : Json::Value());
      },
      std::move(faild));
}

void DynamicMgr::publishWithContent(const std::string& content, int32_t type, const ImagePtr& image,
                                    const std::string& imageName, const std::vector<uint8_t>& videoData,
                                    bool isUpdatePhoto, const std::string& price, const std::string& course_label,
                                    bool isSuper, CompletionBlock completion, FaildBlock faild) {
  using namespace dynamicmgr;
  // Checked before anything is built. A caller that waits for a block must pass one of the three
  // kinds, since nothing else would end its wait.
  if (type != kPublishLiveCourse && type != kPublishOneToOneOffer && type != kPublishPost) return;
  Json::Value params = loginParams();
  params["type"] = plat::text::textFromInteger(type);
  params["title"] = content;
  Json::Value body(Json::objectValue);
  body["image"] = kNoPhotoImage;
  body["msg"] = content;
  std::vector<std::string> types;
  std::vector<std::string> names;
  std::vector<std::vector<uint8_t>> files;
  bool multipart = false;
  if (type == kPublishLiveCourse) {
    // The name goes out even without isUpdatePhoto; only the picture's bytes stay behind then, and
    // the request becomes a plain form POST.
    body["image"] = imageName;
    params["course_unit_price"] = price;
    params["course_label"] = course_label;
    params["is_superstudent"] = isSuper ? kTrue : kFalse;
    multipart = isUpdatePhoto;
    if (multipart) addPictureParts(image, imageName, types, names, files);
  } else if (type == kPublishOneToOneOffer) {
    // For an offer the picture, its name, the video, the price and the label arguments are not
    // read.
    body["image"] = kOneToOneOfferImage;
  } else {
    body["image"] = imageName;
    // Set whatever the picture yields, so a post without one still goes out as multipart.
    multipart = true;
    addPictureParts(image, imageName, types, names, files);
    if (!videoData.empty()) {
      // Named after the picture and appended behind its parts: with both given, the kinds are
      // image, image, video. The body gets its "video" key only when the bytes go along.
      const std::string videoName = NSStringUtils::getMp4URL(imageName);
      types.push_back(kVideoType);
      names.push_back(videoName);
      files.push_back(videoData);
      body["video"] = videoName;
    }
  }
  // Serialised only now, because the branches above still change the body; a key added after this
  // would not be sent.
  params[kContentKey] = prettyText(body);
  // Lets the caller pass an empty failure block: the error is then dropped.
  auto failed = [faild](const std::string& error) {
    if (faild) faild(error);
  };
  if (multipart) {
    // The completion is not wrapped in onlyAccepted, so a refused publish arrives there too and
    // the caller has to check the code.
    postDataUrl(kPublishApi, &params, types, names, files, kTypesKey, kFileNamesKey, kFilesKey, std::move(completion),
                failed);
  } else {
    postApiName(kPublishApi, &params, std::move(completion), failed);
  }
}

void DynamicMgr::publishWithContent(const std::string& content, const ImagePtr& image, const std::string& imageName,
                                    const std::string& videoPath, CompletionBlock completion, FaildBlock faild) {
  using namespace dynamicmgr;
  Json::Value params = loginParams();
  params["type"] = plat::text::textFromInteger(kPublishPost);
  params["title"] = content;
  Json::Value body(Json::objectValue);
  body["image"] = imageName;
  body["msg"] = content;
  const std::string videoName = NSStringUtils::getMp4URL(imageName);
  // The body names the video before it has been uploaded. The upload further down has to use the
  // same videoName, or the post would point to a file of another name.
  if (!videoPath.empty()) body["video"] = videoName;
  params[kContentKey] = prettyText(body);
  std::vector<std::string> types;
  std::vector<std::string> names;
  std::vector<std::vector<uint8_t>> files;
  addPictureParts(image, imageName, types, names, files);
  postDataUrl(kPublishApi, &params, types, names, files, kTypesKey, kFileNamesKey, kFilesKey, std::move(completion),
              [faild](const std::string& error) {
                if (faild) faild(error);
              });
  if (videoPath.empty()) return;
  // Whole seconds of the clock make the file name: 5999 ms divides to 5, giving "5.mp4".
  const std::string output = plat::AppPaths::temporary() + "/" +
                             plat::text::textFromInteger(plat::Clock::current().unixMillis() / 1000) +
                             kMovieExtension;
  // Starts without waiting for the post's answer. The block captures only the name and reaches the
  // manager through sharedInstance, so it needs nothing of this call once that has returned.
  convertVideoQuailtyWithInputURL(videoPath, output, [videoName](plat::ui::MovieExportSession& session) {
    const auto bytes = plat::FileManager::dataOfFile(session.outputPath());
    // A converted file that can't be read ends the work here, without an upload.
    if (bytes) DynamicMgr::sharedInstance().uploadWithVideo(*bytes, videoName);
  });
}

void DynamicMgr::convertVideoQuailtyWithInputURL(const std::string& inputURL, const std::string& outputURL,
                                                 ExportHandler completeHandler) {
  auto session = std::make_shared<plat::ui::MovieExportSession>(plat::ui::MovieAsset::assetWithPath(inputURL),
                                                                 plat::ui::kMovieExportPresetMediumQuality);
  // The target and the file type have to be in place before the export starts below.
  session->setOutputPath(outputURL);
  session->setOutputFileType(plat::ui::kMovieFileTypeQuickTime);
  // The handler keeps the session until the conversion has ended; it runs
  // once, and the session lets it go then.
  session->exportAsynchronously([session, completeHandler] {
    // Any other end stops here, so completeHandler can count on a completed conversion when it
    // reads the session's output path.
    if (session->status() != plat::ui::MovieExportStatus::Completed) return;
    if (completeHandler) completeHandler(*session);
  });
}

void DynamicMgr::uploadWithVideo(const std::vector<uint8_t>& data, const std::string& name) {
  // There is no caller's block to report to, so the toast is the only sign of a failure.
  uploadOneWithFile(data, dynamicmgr::kVideoType, name, nullptr,
                    [](const std::string& error) { plat::ui::Toast::tip(error); });
}
