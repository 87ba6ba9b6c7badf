// Fuzz target: an answer of the teacher screens (any JSON or none): the
// direction list's rows, the application's and the verified profile's
// upload answers. Rows come only from an envelope with code 0: "不限"
// first, then one row per element of a "content" list. An upload is
// accepted only with code 0, marked already applied only with 213; the
// verification form agrees with the application form on acceptance.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/course/BQBecomeTeacherViewController.h"
#include "app/course/VOauthViewController.h"
#include "app/course/selectdirectionViewController.h"
#include "platform/Json.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parsed = plat::json::parse(std::string(reinterpret_cast<const char*>(data), size));
  const Json::Value reply = parsed ? *parsed : Json::Value();

  const auto rows = selectdirectionViewController::rowsFromAnswer(reply);
  if (rows) {
    FUZZ_CHECK(reply.isObject());
    FUZZ_CHECK(!rows->empty());
    FUZZ_CHECK((*rows)[0].isString() && (*rows)[0].asString() == selectdirectionViewController::kAnyTitle);
    const Json::Value& content = reply["content"];
    FUZZ_CHECK(rows->size() == 1 + (content.isArray() ? content.size() : 0));
  }

  using Answer = BQBecomeTeacherViewController::UploadAnswer;
  const Answer answer = BQBecomeTeacherViewController::readUploadAnswer(reply);
  const bool accepted = VOauthViewController::uploadAccepted(reply);
  FUZZ_CHECK(accepted == (answer == Answer::Accepted));
  FUZZ_CHECK(accepted == rows.has_value());
  if (answer != Answer::Refused) FUZZ_CHECK(reply.isObject() && reply.isMember("code"));
  return 0;
}
