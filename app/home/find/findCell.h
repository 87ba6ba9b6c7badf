// findCell: a table cell of the find-teacher tab in one of three looks: the
// plain cell (0), the 45-point live strip (1: overlapping round avatars, an
// arrow and one button over the strip whose action travels up the
// responder chain to the first finddelegate), or a label section (any other
// look): the label's name over a horizontal strip of member cards, loaded
// twelve at a time from "/v2/discovery/loadLabelUserByPage". The strip is
// shown two ways: a scroll view of cards the cell lays out itself (filled
// by the loads) and a table turned a quarter turn whose rows are
// FindTeacherCell cards (filled from a list the owner stored). The owner
// drives the paging: each load is reported through `idblock` with the
// cell's index path, the list and whether the label's last page came, and
// a stored list comes back through setarray. Card taps go to the delegate;
// follow changes ("ATTENTIONCHANCE") correct the listed records. A load's
// blocks hold the cell until its answer. Owned by its table; main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/home/find/FindTeacherCell.h"
#include "app/home/find/membercell.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

class finddelegate;
namespace plat::ui {
class ImageView;
class Label;
class ScrollView;
class TextField;
}  // namespace plat::ui

// What a load reports: the cell's index path (none until the owner gave
// one), the whole list and "yes" once the label's last page came, else
// "no".
struct findCellLoadReport {
  std::optional<plat::ui::IndexPath> index;
  std::vector<Json::Value> array;
  std::string finsh;
};

// The scroll view's and the turned table's delegate alike.
class findCell : public plat::ui::TableViewCell,
                 public memberdelegate,
                 public findteacherdelegate,
                 public plat::ui::TableViewDataSource,
                 public plat::ui::TableViewDelegate {
 public:
  using Records = std::vector<Json::Value>;
  using IdBlock = std::function<void(const findCellLoadReport& report)>;

  static constexpr int kPlainLook = 0;
  static constexpr int kLiveLook = 1;
  static constexpr int kPageSize = 12;
  static constexpr int64_t kArrowTag = 20;
  static constexpr double kLiveHeight = 45;
  static constexpr const char* kLoadApi = "/v2/discovery/loadLabelUserByPage";

  findCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier);
  ~findCell() override;

  // The cell in the look `stye`, for the label record `search` (label
  // sections read "label_id" and "label_name").
  static std::shared_ptr<findCell> initWithStyle(plat::ui::TableViewCellStyle style,
                                                 const std::string& reuseIdentifier, int stye,
                                                 const Json::Value& search);

  // Keeps the label id and index path; with reload, a first page of the
  // record's label.
  void setlabid(const std::string& labelId, bool reload, const plat::ui::IndexPath& indexPath,
                const Json::Value& dic);
  // The label's next page into the scroll view, reported through idblock.
  void reloaddata(const std::string& labelId);
  // What the two loads do with an answer envelope of the server.
  void sectionAnswer(const Json::Value& envelope);
  void filteredAnswer(const Json::Value& envelope);
  // reloaddata for the label in use, unless a load is under way.
  void getdata();
  // The next page without the signed-in user or a record listed twice;
  // signed out, it waits for the sign-in.
  void reloadtableview();
  // Shows a stored list in the turned table.
  void setarray(const Records& records, const plat::ui::IndexPath& indexPath, const std::string& strsearch,
                bool last);
  // Puts the records on the scroll view's cards, making or dropping cards.
  void setrowdata(const Records& records);
  void remove();
  std::shared_ptr<membercell> getmemberview(const Json::Value& record, int64_t row);
  // A card's select button: the record at its tag goes to the delegate.
  void btn(plat::ui::Button& sender) override;
  void datachance(const plat::Notification& notification);
  // The live strip's avatars, one per live item ("content" JSON "image").
  void setliving(const Records& items);
  // The search field's placeholder: eight spaces and the "search user" text.
  void resettextfiled();
  void scrollViewDidEndDecelerating(plat::ui::ScrollView&) override {}

  // ---- The turned table ----
  int numberOfSectionsInTableView(plat::ui::TableView&) override;
  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int section) override;
  std::optional<double> tableViewHeightForFooterInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::View> tableViewViewForHeaderInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::View> tableViewViewForFooterInSection(plat::ui::TableView&, int section) override;

  std::shared_ptr<finddelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<finddelegate> d) { delegate_ = std::move(d); }
  void setIdblock(IdBlock block) { idblock_ = std::move(block); }
  // The field resettextfiled addresses; no look builds one.
  void setTextfiled(std::shared_ptr<plat::ui::TextField> field) { textfiled_ = std::move(field); }

  const std::shared_ptr<plat::ui::View>& theview() const { return theview_; }
  const std::shared_ptr<plat::ui::View>& userview() const { return userview_; }
  const std::shared_ptr<plat::ui::Label>& titlelable() const { return titlelable_; }
  const std::shared_ptr<plat::ui::ImageView>& ulineimage() const { return ulineimage_; }
  const std::shared_ptr<plat::ui::ScrollView>& scrollerview() const { return scrollerview_; }
  const std::shared_ptr<plat::ui::TableView>& tableview() const { return tableview_; }
  const std::shared_ptr<plat::ui::Button>& entolive() const { return entolive_; }
  const Records& memberlistarray() const { return memberlistarray_; }
  const std::vector<std::shared_ptr<membercell>>& celllist() const { return celllist_; }
  const std::string& strsearch() const { return strsearch_; }
  int page() const { return page_; }
  bool loading() const { return loading_; }
  bool finsh() const { return finsh_; }
  double theweith() const { return theweith_; }
  double theheight() const { return theheight_; }
  double JG() const { return JG_; }

 private:
  void buildLive();
  void buildLabel(const Json::Value& search);
  Json::Value pageParams() const;
  void setContentWidth(size_t count);
  void addCard(const Json::Value& record, size_t row);
  void waitForSignIn();

  std::shared_ptr<plat::ui::View> theview_;
  std::shared_ptr<plat::ui::View> userview_;
  std::shared_ptr<plat::ui::Label> titlelable_;
  std::weak_ptr<finddelegate> delegate_;
  std::shared_ptr<plat::ui::ImageView> ulineimage_;
  IdBlock idblock_;
  std::shared_ptr<plat::ui::ScrollView> scrollerview_;
  Records memberlistarray_;
  std::vector<std::shared_ptr<membercell>> celllist_;
  std::string strsearch_;
  int page_ = 0;
  bool loading_ = false;
  bool finsh_ = false;
  // The sign-in observation while a filtered load waits for one.
  plat::ObserverToken signInWait_;
  std::shared_ptr<plat::ui::TextField> textfiled_;
  Json::Value sectiondic_;
  std::optional<plat::ui::IndexPath> selfindexPath_;
  std::shared_ptr<plat::ui::Button> entolive_;
  double theweith_ = 0;
  double theheight_ = 0;
  double JG_ = 0;
  std::shared_ptr<plat::ui::TableView> tableview_;
};
