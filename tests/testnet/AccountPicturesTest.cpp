// The pictures a person sends with an account: a phone registration's and
// an outside registration's avatar and a profile change's new avatar are
// kept under their names where the resource base serves them, as a post's
// pictures are, so that the avatar the profile names is served, picture
// and thumbnail; an upload whose part would leave its folder is refused
// with nothing kept and no account made.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "testnet/appserver/AccountService.h"
#include "tests/testnet/LocalContentServed.h"

namespace accountpicturestest {

namespace {

using localcontenttest::Fetched;

// A picture's bytes (their kind does not matter to the server).
std::string pictureBytes(const std::string& name) { return std::string(2000, 'p') + name; }

// The content's server with the account service beside the feed service,
// which keeps the account's pictures as the host's set has it.
class AccountPicturesTest : public localcontenttest::LocalContentServed {
 protected:
  void SetUp() override {
    LocalContentServed::SetUp();
    std::string error;
    ASSERT_TRUE(accounts_.install(&error)) << error;
    testnet::FeedService* feed = feed_.get();
    accounts_.setUploadKeeper([feed](const testnet::RecordedRequest& request, std::string* why) {
      return feed->keepUploads(request, nullptr, why);
    });
  }
  // A signed multipart POST of `fields` with one file part per name, each
  // named in the unsigned "types" and "filenames" lists, as the
  // application uploads an avatar.
  Fetched post(const std::string& path, std::map<std::string, std::string> fields,
               const std::vector<std::string>& names) {
    signFields(fields);
    auto request = plat::net::HttpFormRequest::requestWithURL(url("/liveapi/" + path));
    for (const auto& [key, value] : fields) request->setPostValue(key, value);
    for (const std::string& name : names) {
      request->addPostValue("types", "image");
      request->addPostValue("filenames", name);
      const std::string bytes = pictureBytes(name);
      request->addData(std::vector<uint8_t>(bytes.begin(), bytes.end()), name, "image/jpeg", "files");
    }
    return fetch(*request);
  }
  Fetched served(const std::string& path) { return fetch(*plat::net::HttpRequest::requestWithURL(url(path))); }
  std::string registerCode(const std::string& phone) {
    testnet::RecordedRequest ask;
    ask.queryFields = {{"phone", phone}, {"nation_code", "86"}};
    server_.route("/liveapi/account/register/sendAuthCode")->handler(ask);
    return accounts_.lastAuthCode(testnet::AccountService::kRegisterCode, "86", phone).value_or("");
  }
  // The avatar of `uid` as getBasic answers it.
  std::string avatarOf(const std::string& uid, const std::string& token) {
    testnet::RecordedRequest ask;
    ask.queryFields = {{"login_uid", uid}, {"login_token", token}, {"target_uid", uid}};
    const auto answer = plat::json::parse(server_.route("/liveapi/account/info/getBasic")->handler(ask).body);
    return answer ? (*answer)["content"]["avatar"].asString() : std::string();
  }
  const testnet::LocalAccount& mia() { return account("100001"); }

  testnet::AccountService accounts_{server_};
};

}  // namespace

TEST_F(AccountPicturesTest, AnAccountsAvatarIsServedFromThePicturesItCameWith) {
  struct Case {
    const char* what;
    std::function<Fetched(const std::vector<std::string>& names)> send;
  };
  const Case cases[] = {
      {"a phone registration",
       [&](const std::vector<std::string>& names) {
         const std::string phone = "13911112222";
         return post("account/register/submit",
                     {{"phone", phone}, {"nation_code", "86"}, {"password", "pw"}, {"auth_code", registerCode(phone)},
                      {"avatar", names[0]}},
                     names);
       }},
      {"an outside registration",
       [&](const std::vector<std::string>& names) {
         return post("v2/account/login/otherRegister",
                     {{"open_id", "qq-1"}, {"platform_type", "3"}, {"nickname", "Sam"}, {"avatar", names[0]}}, names);
       }},
      {"an avatar change",
       [&](const std::vector<std::string>& names) {
         return post("account/info/modify",
                     {{"login_uid", mia().uid}, {"login_token", mia().loginToken}, {"avatar", names[0]}}, names);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "avatar/" + std::to_string(++n) + "-new.jpg";
    const std::string thumbnail = "avatar/" + std::to_string(n) + "-new-s.jpg";
    const Json::Value answer = envelope(c.send({name, thumbnail}));
    ASSERT_EQ(answer["code"].asInt(), 0) << plat::json::write(answer);
    for (const std::string& picture : {name, thumbnail}) {
      const Fetched kept = served("/live-res/user/image/" + picture);
      EXPECT_EQ(kept.status, 200) << picture;
      EXPECT_EQ(kept.body, pictureBytes(picture)) << picture;
    }
    // The profile names it.
    const std::string uid = answer["content"]["login_uid"].isNull() ? mia().uid
                                                                      : plat::json::textForm(answer["content"]["login_uid"]);
    const std::string token = answer["content"]["login_token"].isString() ? answer["content"]["login_token"].asString()
                                                                          : mia().loginToken;
    EXPECT_EQ(avatarOf(uid, token), name);
  }
}

TEST_F(AccountPicturesTest, APictureNamedOutOfItsFolderRefusesTheWholeUpload) {
  const size_t accounts = testnet::LocalData(server_.store()).accounts().size();
  const Json::Value refused = envelope(post(
      "v2/account/login/otherRegister", {{"open_id", "qq-2"}, {"platform_type", "3"}, {"avatar", "fine.jpg"}},
      {"fine.jpg", "../../escaped.jpg"}));
  EXPECT_EQ(refused["code"].asInt(), testnet::kLocalBadRequestCode);
  EXPECT_EQ(testnet::LocalData(server_.store()).accounts().size(), accounts) << "no account made";
  EXPECT_EQ(served("/live-res/user/image/fine.jpg").status, 404) << "nothing kept";
  EXPECT_FALSE(std::filesystem::exists(folder_ / "escaped.jpg"));
  const Json::Value change = envelope(post("account/info/modify",
                                           {{"login_uid", mia().uid}, {"login_token", mia().loginToken},
                                            {"avatar", "/etc/new.jpg"}},
                                           {"/etc/new.jpg"}));
  EXPECT_EQ(change["code"].asInt(), testnet::kLocalBadRequestCode);
  EXPECT_EQ(avatarOf(mia().uid, mia().loginToken), "local/avatar/100001.jpg") << "the profile as it was";
}

}  // namespace accountpicturestest
