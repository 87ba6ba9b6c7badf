// The profile editor's teaching-tags row: the tree loaded at start, the
// row's one or two lines, the hand-over to the main-tags picker and its
// result.
#include <algorithm>

#include "app/account/EditProfileTexts.h"
#include "app/account/EditProfileViewController.h"
#include "app/account/UserModel.h"
#include "app/core/BugMgr.h"
#include "app/core/LangUtil.h"
#include "app/course/TagsCell.h"
#include "app/course/TagsMgr.h"
#include "app/ui/SimpleModel.h"
#include "platform/Text.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {
// Width the value lines lose besides the key label: on a screen 375 wide with a key label of 60
// they get 375 - 60 - 80 = 235.
constexpr double kEditTagsSideSpace = 20 + 30 + 30;
constexpr double kEditTagsBottomGap = 10;

// Puts the error in place of "%@" in the report text. It needs nothing from the controller, so it
// can run as a callback after the screen has closed.
void reportTagsFailure(const std::string& error) {
  BugMgr::sharedInstance().bugInfo(plat::text::replaceOccurrences(editprofile::kTagsFailedReport, "%@", error),
                                   editprofile::kClassName);
}
}  // namespace

void EditProfileViewController::setupTeachingTagsList() {
  TagsMgr::sharedInstance().getTagsArray([](const Json::Value&) {}, [](const std::string&) {});
  std::weak_ptr<EditProfileViewController> weakSelf = self();
  TagsMgr::sharedInstance().loadThemeCategoriesV3(
      [weakSelf](const Json::Value& tree) {
        // A reply that is not an array is stored as an empty array, which openTagsPicker takes to
        // mean that nothing has loaded.
        if (auto s = weakSelf.lock()) s->serviceTagsList_ = tree.isArray() ? tree : Json::Value(Json::arrayValue);
      },
      reportTagsFailure);
}

// Runs on each rebuild of a teacher's rows and again after a pick. The steps depend on each other:
// key label size, then line width, then texts, then layout, then the row height read from the
// laid-out frames.
void EditProfileViewController::setupTeachingCell() {
  TagsCell& cell = *teachingCell_;
  cell.keyLabel()->setText(LangUtil::langForKey(editprofile::kTeachingKey, editprofile::kTasko));
  // The cell is reused, and below a text is set only if there is one, so old tags would stay on
  // show without this reset.
  cell.valueLabel()->setAttributedText(std::nullopt);
  cell.valueLabel2()->setAttributedText(std::nullopt);
  cell.keyLabel()->sizeToFit();
  const double width =
      plat::ui::Screen::mainScreen().bounds().width() - cell.keyLabel()->frame().width() - kEditTagsSideSpace;
  cell.valueLabel()->setPreferredMaxLayoutWidth(width);
  cell.valueLabel2()->setPreferredMaxLayoutWidth(width);
  cell.setMidLineWidth(width);
  const auto texts = TagsMgr::sharedInstance().getMutableAttributedString(userModel()->labelV3, kTagsFontSize);
  const size_t count = texts.attrArray.size();
  // Entries after the second are not shown.
  if (count >= 2) {
    cell.valueLabel()->setAttributedText(texts.attrArray[0]);
    cell.valueLabel2()->setAttributedText(texts.attrArray[1]);
    cell.valueLabel2()->setHidden(false);
    cell.midLine()->setHidden(false);
  } else {
    cell.valueLabel2()->setHidden(true);
    cell.midLine()->setHidden(true);
    if (count == 1) cell.valueLabel()->setAttributedText(texts.attrArray[0]);
  }
  cell.bottomLine()->setHidden(false);
  cell.setNeedsLayout();
  // Forces the layout now; the frames read below would otherwise still be those of the previous
  // texts.
  cell.layoutIfNeeded();
  double height = kDefaultRowHeight;
  if (count >= 2) {
    height = cell.valueLabel2()->frame().maxY() + kEditTagsBottomGap;
  } else if (count == 1) {
    height = cell.valueLabel()->frame().maxY() + kEditTagsBottomGap;
  }
  // The row never gets lower than the default: a text ending at 70 asks for 70 + 10 = 80, and the
  // larger of that and the default wins.
  cell.setCellHeight(std::max(height, kDefaultRowHeight));
  std::weak_ptr<EditProfileViewController> weakSelf = self();
  cell.setOption([weakSelf] {
    if (auto s = weakSelf.lock()) s->openTagsPicker();
  });
}

void EditProfileViewController::pushTagsPicker() {
  TagsMgr& tags = TagsMgr::sharedInstance();
  // Must come before selectedArray() is read below, as it hands the manager the labels that the
  // user has now.
  tags.getSelectedList(tags.tagsArray(), userModel()->labelV3);
  auto picker = std::make_shared<MyMainTagsViewController>();
  picker->setDataList(tags.tagsModelArray());
  picker->setSelectedList(tags.selectedArray());
  picker->setDelegate(std::static_pointer_cast<MyMainTagsViewControllerDelegate>(self()));
  picker->setDataType(1);
  pushViewController(picker, true);
}

void EditProfileViewController::openTagsPicker() {
  if (!networkOrToast()) return;
  // Only tells whether the tree has arrived; the picker takes its data from TagsMgr, not from this
  // list.
  if (!serviceTagsList_.empty()) {
    pushTagsPicker();
    return;
  }
  // The tree has not come yet: this load does not keep it, so every tap
  // loads again until the start-up load has delivered.
  showLoading();
  std::weak_ptr<EditProfileViewController> weakSelf = self();
  TagsMgr::sharedInstance().getTagsArray(
      [weakSelf](const Json::Value&) {
        auto s = weakSelf.lock();
        if (!s) return;
        s->hideLoading();
        s->pushTagsPicker();
      },
      [weakSelf](const std::string& error) {
        // The loading sign needs a living screen, but the report is filed either way.
        if (auto s = weakSelf.lock()) s->hideLoading();
        reportTagsFailure(error);
      });
}

// Shows the pick first and saves it second. The two texts differ in use: labelString goes into the
// model for display, labelKeys goes to the server. With flag 0 the row changes but nothing is
// sent.
void EditProfileViewController::didFinishSelectedMainTags(const std::vector<TagsModel>& groups, int32_t flag) {
  if (!networkOrToast()) return;
  const TagsTmpModel texts = TagsMgr::ConvertMutableAttributedString(groups, kTagsFontSize);
  userModel()->labelV3 = texts.labelString;
  setupTeachingCell();
  // The row's height may have changed with the number of lines, and the table asks for it again
  // only on a reload.
  if (tableView_) tableView_->reloadData();
  if (flag == 0) return;
  SimpleModel change;
  change.sKey = editprofile::kLabelV3Field;
  change.sValue = texts.labelKeys;
  doneClick(change);
}
