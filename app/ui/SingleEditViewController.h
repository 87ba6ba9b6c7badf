// SingleEditViewController: the full-screen editor of one value whose
// rules follow its edit type (nickname, phone number, legal name,
// certificate name and number, job title, topic, institution): spaces
// removed or kept, a length or weight held while typing (never while an
// input method composes), and refusals on "done" shown as toasts; an
// accepted value goes to both delegate methods and the screen pops.
// Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/core/BaseViewController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

inline constexpr int32_t kSingleEditNickname = 0;
inline constexpr int32_t kSingleEditPhone = 1;
inline constexpr int32_t kSingleEditRealName = 2;
inline constexpr int32_t kSingleEditPaperName = 3;
inline constexpr int32_t kSingleEditPaperNumber = 4;
inline constexpr int32_t kSingleEditJobTitle = 5;
inline constexpr int32_t kSingleEditGoodTopic = 6;
inline constexpr int32_t kSingleEditInstitution = 7;

class SingleEditViewControllerDelegate {
 public:
  virtual ~SingleEditViewControllerDelegate() = default;
  virtual void singleEditViewEndEdited(const std::string& text) { (void)text; }
  virtual void singleEditViewEndEdited(const std::string& text, int32_t editType) {
    (void)text;
    (void)editType;
  }
};

class SingleEditViewController : public BaseViewController,
                                 public plat::ui::TableViewDataSource,
                                 public plat::ui::TableViewDelegate {
 public:
  static constexpr double kTableTop = 74;
  static constexpr double kRowHeight = 50;
  static const char* const kCellIdentifier;  // "CellIdentifier"

  ~SingleEditViewController() override;

  const std::string& content() const { return content_; }
  void setContent(const std::string& c) { content_ = c; }
  int32_t editType() const { return editType_; }
  void setEditType(int32_t t) { editType_ = t; }
  void setDelegate(std::weak_ptr<SingleEditViewControllerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<plat::ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<plat::ui::TextField> textField() const { return textField_; }

  void viewDidLoad() override;
  void done();
  // After each change of the field, unless an input method is composing.
  void textFiledEditChanged();
  // Each UTF-16 unit counts 1 when it is one byte in UTF-8, else 2.
  static int64_t stringConvertToInt(const std::string& text);

  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                         const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  void scrollViewWillBeginDragging(plat::ui::ScrollView&) override;

 private:
  // The first refusal of the type's rules that holds, as its text.
  std::optional<std::string> refusal(const std::string& text) const;

  std::string content_;
  int32_t editType_ = kSingleEditNickname;
  std::weak_ptr<SingleEditViewControllerDelegate> delegate_;
  std::shared_ptr<plat::ui::TableView> tableView_;
  std::shared_ptr<plat::ui::TextField> textField_;
  // The last text within the weight of a weighted type.
  std::string lastAccepted_;
};
