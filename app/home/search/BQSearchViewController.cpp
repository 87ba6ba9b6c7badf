/*
 * Sets up the field, the cancel button and the table, and acts as delegate and data source for
 * them. data_ is the shared state: a subclass fills it, then reloads table_, and the row count
 * follows its size. Typing, scrolling and taps meet in dismissKeyBoard. The appear and disappear
 * methods work as a pair on the status bar and navigation bar, which other screens share.
 */
#include "app/home/search/BQSearchViewController.h"

#include "app/home/search/SearchFieldLayout.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Touch.h"

namespace searchbase {
namespace ui = plat::ui;

constexpr const char* kCancelTitle = "取消";
constexpr const char* kPlaceholder = "搜索";

ui::Color tableBackground() { return ui::Color::white(242.0 / 255); }
}  // namespace searchbase

void BQSearchViewController::viewDidLoad() {
  namespace ui = plat::ui;
  using namespace searchbase;
  BaseViewController::viewDidLoad();
  ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::Default);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, true);
  auto& root = *view();
  root.setBackgroundColor(ui::Color::whiteColor());
  auto self = std::static_pointer_cast<BQSearchViewController>(shared_from_this());

  searchlayout::FieldLook look;
  look.leftImage = "search";
  look.leftImageColor = ui::Color::lightGrayColor();
  look.fontSize = 15;
  look.placeholder = kPlaceholder;
  look.background = tableBackground();
  searchText_ = searchlayout::makeSearchField(root.frame().size.width, look,
                                              std::static_pointer_cast<ui::TextFieldDelegate>(self));
  root.addSubview(searchText_);
  searchText_->becomeFirstResponder();
  // The button is laid out from the field, so the field has to exist first.
  cancel_ = searchlayout::makeCancelButton(*searchText_, kCancelTitle);
  cancel_->addTarget(this, [this](ui::Control&) { popView(); }, ui::kControlEventTouchUpInside);
  root.addSubview(cancel_);

  // The table takes what is left below the top area: a 667-point view with a top of 64 gives it
  // 603 points.
  const double top = viewTop();
  table_ = std::make_shared<ui::TableView>(
      ui::Rect{{0, top}, {root.frame().size.width, root.frame().size.height - top}}, ui::TableViewStyle::Grouped);
  table_->setBackgroundColor(tableBackground());
  table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  root.addSubview(table_);
  // The screen owns the table and the table gets the recognizer, so a strong pointer in this block
  // would form a cycle and keep the screen alive.
  std::weak_ptr<BQSearchViewController> weak = self;
  auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto s = weak.lock()) s->dismissKeyBoard();
  });
  tap->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self));
  table_->addGestureRecognizer(tap);
}

// Repeats the setup from viewDidLoad because viewWillDisappear undoes it, also when a pushed
// screen covers this one; coming back must hide the bar again.
void BQSearchViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  plat::ui::Application::sharedApplication().setStatusBarStyle(plat::ui::StatusBarStyle::Default);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, true);
}

void BQSearchViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  plat::ui::Application::sharedApplication().setStatusBarStyle(plat::ui::StatusBarStyle::LightContent);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, true);
}

// For subclasses this is only the default; one that searches replaces it whole and repeats the
// empty check itself.
bool BQSearchViewController::textFieldShouldReturn(plat::ui::TextField& field) {
  if (field.text().empty()) return false;
  dismissKeyBoard();
  return true;
}

bool BQSearchViewController::gestureRecognizerShouldReceiveTouch(plat::ui::GestureRecognizer&,
                                                                 const plat::ui::Touch& touch) {
  plat::ui::View* touched = touch.view();
  if (!touched) return true;
  // Only a touch on the content view itself, directly inside its cell, is refused, which leaves it
  // to row selection. Any other touch, or one without a view, goes to the keyboard tap.
  auto* cell = dynamic_cast<plat::ui::TableViewCell*>(touched->superview());
  return !(cell && cell->contentView().get() == touched);
}

void BQSearchViewController::scrollViewDidScroll(plat::ui::ScrollView&) { dismissKeyBoard(); }

void BQSearchViewController::dismissKeyBoard() {
  // The check avoids asking for the view before it has been loaded; endEditing reaches whichever
  // field inside it is being edited.
  if (isViewLoaded()) view()->endEditing(true);
}

void BQSearchViewController::popView() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// The section is ignored: all of data_ counts as the rows of one section.
int BQSearchViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(data_.size());
}

std::shared_ptr<plat::ui::TableViewCell> BQSearchViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath&) {
  // Subclasses use the same identifier with their own cell classes, so they cast what they dequeue
  // and make a new cell when that gives null.
  auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
  if (!cell) cell = std::make_shared<plat::ui::TableViewCell>(plat::ui::TableViewCellStyle::Subtitle, kCellIdentifier);
  return cell;
}

void BQSearchViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                              const plat::ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
}
