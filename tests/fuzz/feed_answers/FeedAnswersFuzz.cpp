// Fuzz target: a feed or note answer's "content" as the application server
// sends it (any JSON, or none), read as a comment page, as a post's detail
// and as a page of saved notes, each note laid out in a note row. The
// readers keep their rules whatever the items hold: a post's reward list
// is never absent, a comment page that is no list is empty, a numeric id
// becomes its decimal text, and a note row's height is finite and not
// negative with a picture box at most 170 high.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/feed/BQCommentModel.h"
#include "app/feed/BQDynamicModel.h"
#include "app/feed/DynamicMgr.h"
#include "app/feed/NoteContent.h"
#include "app/feed/NoteDetailCell.h"
#include "app/feed/NoteDetailViewController.h"
#include "platform/AppPaths.h"
#include "platform/Json.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

bool finiteAndNotNegative(double v) { return std::isfinite(v) && v >= 0; }

// A member that is a whole number reads as its decimal text, unless the
// item's content object, read after it, names the key too.
void checkIdText(const Json::Value& item, const char* key, const std::string& field) {
  const Json::Value* text = plat::json::find(item, "content");
  if (text && text->isString()) {
    const auto body = plat::json::parse(text->asString());
    if (body && body->isObject() && body->isMember(key)) return;
  }
  const Json::Value* v = plat::json::find(item, key);
  if (v && v->isIntegral()) FUZZ_CHECK(field == plat::json::textForm(*v));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ScopedTestHome home;
  (void)home;
  const auto parsed = plat::json::parse(std::string(reinterpret_cast<const char*>(data), size));
  const Json::Value content = parsed ? *parsed : Json::Value();

  const auto comments = DynamicMgr::commentsOfPage(parsed ? &content : nullptr);
  FUZZ_CHECK(comments.size() == (content.isArray() ? content.size() : 0u));
  for (Json::ArrayIndex i = 0; i < comments.size(); ++i) {
    FUZZ_CHECK(comments[i] != nullptr);
    const Json::Value& item = content[i];
    checkIdText(item, "comment_id", comments[i]->comment_id);
    checkIdText(item, "from_uid", comments[i]->from_uid);
    checkIdText(item, "to_uid", comments[i]->to_uid);
  }

  // The detail, and each item as one.
  const auto post = DynamicMgr::postOfDetail(parsed ? &content : nullptr);
  FUZZ_CHECK(post != nullptr && post->rewardList.isArray());
  if (content.isArray()) {
    for (const Json::Value& item : content) {
      const auto one = DynamicMgr::postOfDetail(&item);
      FUZZ_CHECK(one->rewardList.isArray());
    }
  }

  // Saved notes in note rows.
  static auto* cell = new std::shared_ptr<NoteDetailCell>(
      std::make_shared<NoteDetailCell>(plat::ui::TableViewCellStyle::Default, NoteDetailCell::kReuseIdentifier));
  Json::Value notes = content;
  if (!notes.isArray()) {
    notes = Json::Value(Json::arrayValue);
    notes.append(content);
  }
  int row = 0;
  for (const Json::Value& note : notes) {
    const double height = NoteDetailViewController::gethight(note);
    FUZZ_CHECK(finiteAndNotNegative(height));
    const UploadModel body = NoteContent::ofSavedNote(note);
    for (double width : {0.0, 214.0, 269.0}) {
      const double box = NoteContent::boxHeight(width, body);
      FUZZ_CHECK(finiteAndNotNegative(box) && box <= NoteContent::kMaxBoxHeight);
      FUZZ_CHECK(finiteAndNotNegative(NoteContent::pictureHeight(width, body)));
    }
    (*cell)->setdata(note, plat::ui::IndexPath::forRow(row++, 0), height);
    FUZZ_CHECK(finiteAndNotNegative((*cell)->contentBottom()));
    if (NoteDetailCell::isPictureNote(note)) {
      FUZZ_CHECK((*cell)->picture()->frame().height() <= NoteContent::kMaxBoxHeight);
      FUZZ_CHECK(!(*cell)->pictureAddress().empty());
    } else {
      FUZZ_CHECK((*cell)->labeltext()->text() == body.text);
    }
  }
  return 0;
}
