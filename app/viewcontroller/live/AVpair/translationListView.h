// translationListView: the small, semi-transparent list of a lesson's chat
// texts over the lower left of the video (and, as a subclass, of a live
// class's teacher messages). A tap on a row asks the application server for
// the text's translation and shows it under the text; a long press on a row
// offers "copy" and "note" (save as a favourite). The list fades to alpha
// 0.1 five seconds after its last new message, reload or tap.
// `translationListCell` is its row. Main thread; the list's one-second timer
// runs on the main loop until the list is released.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/feed/NoteModel.h"
#include "platform/MainLoop.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

class BQHitTableView;
class avpairmessage;
namespace plat::ui {
class GestureRecognizer;
class TextView;
}  // namespace plat::ui

// The rows' reuse identifier and their edit menu's two actions.
inline constexpr const char* kTranslationListCellId = "translationListCell";
inline constexpr const char* kTranslationCopyAction = "copyItemClicked:";
inline constexpr const char* kTranslationNoteAction = "resendItemClicked:";
// The menu's titles, in the lesson text table.
inline constexpr const char* kTranslationCopyKey = "copy";
inline constexpr const char* kTranslationNoteKey = "note";
// Seconds without activity before the list fades.
inline constexpr int kTranslationHideSeconds = 5;

// What a row tells its list.
class translationdelegate {
 public:
  virtual ~translationdelegate() = default;
  virtual void copyItemClicked(const std::string& text) { (void)text; }
  virtual void resendItemClicked(const std::string& text) { (void)text; }
};

class translationListCell : public plat::ui::TableViewCell {
 public:
  // A cell 225 by 40.
  translationListCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier);
  translationListCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier, const plat::ui::Rect& frame);

  // A text view as the rows show their text: clear, not touchable, grey
  // 14-point text.
  static std::shared_ptr<plat::ui::TextView> getTextView();
  // The backing becomes the row less 2 points high; the text takes its frame.
  void resetcell(double rowHeight);

  bool canBecomeFirstResponder() const override { return true; }
  bool canPerformAction(const std::string& action, const plat::ui::Responder* sender) const override;
  bool performAction(const std::string& action, plat::ui::Responder* sender) override;

  void longPress(plat::ui::GestureRecognizer& recognizer);
  // Copies the whole text (with its translation) to the pasteboard.
  void copyItemClicked();
  // Hands the text to the list to keep as a note.
  void resendItemClicked();

  std::shared_ptr<plat::ui::View> bgview;
  std::shared_ptr<plat::ui::TextView> textview;
  std::weak_ptr<translationdelegate> delegate;
  bool disEnabledLongPress = false;
};

class translationListView : public plat::ui::View,
                            public plat::ui::TableViewDataSource,
                            public plat::ui::TableViewDelegate,
                            public translationdelegate {
 public:
  translationListView();
  ~translationListView() override;

  // The list at x 12, its top 130 above the screen's bottom, 235 by 82.
  void inittable();
  // Takes the frame, builds the list's parts once, looks (black at 0.5,
  // radius 5), lays the table in and starts the timer. Called on a shared
  // list (the table and the timer hold it weakly).
  virtual void inittableWithFrame(const plat::ui::Rect& frame);

  // Appends the record and reloads.
  virtual void addMsg(const std::shared_ptr<avpairmessage>& msg);
  const std::vector<std::shared_ptr<avpairmessage>>& getdatalist() const { return datalist; }
  // Reloads; after a new message (no row tapped since) scrolls to the last
  // row. Then forgets the tapped row and resets the fade time.
  virtual void reload();
  void resetHideTime();
  // One second of the timer: fades a shown list when its time is up.
  void task();
  // Full opacity at once, or a fade to 0.1 over 0.2 s.
  void visibleAnima(bool visible);

  double getRowHeightWithMsg(const avpairmessage& msg, long row);
  double getCellHeight(const std::string& text) const;
  double heightForContent(const std::string& text, double width) const;

  // ---- From the rows ----
  void copyItemClicked(const std::string& text) override;
  // Saves the text's first line (the message without its translation) as a
  // favourite note.
  void resendItemClicked(const std::string& text) override;

  // ---- Table ----
  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView& tableView,
                                                         const plat::ui::IndexPath& indexPath) override;
  // Asks for the row's translation (one request at a time).
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

  // ---- State ----
  std::vector<std::shared_ptr<avpairmessage>> datalist;
  std::map<std::string, std::string> rowhieght;
  std::shared_ptr<plat::ui::TextView> thetextview;
  bool tring = false;
  NoteModel note;
  int hideTime = kTranslationHideSeconds;
  long curClickIndex = -1;
  bool disEnabledLongPress = false;
  bool isAvpair = false;
  std::shared_ptr<BQHitTableView> tableview;
  std::string recode_id;
  std::string tager_id;
  std::string str_title;

 protected:
  // A translation's answer for `msg` at `row`: appended under the text when
  // `ok`; in every case the row is measured anew and the list reloaded.
  void takeTranslation(avpairmessage& msg, long row, bool ok, const std::string& translation);

  plat::Timer timerTask;
};
