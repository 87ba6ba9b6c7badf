/*
 * Presents a list of actions as a dialog and runs the handler of the one picked. Loading the view
 * builds a private DialogView from the actions, and the dialog goes on screen when the controller
 * is about to appear. A tap in the dialog and a programmatic pick both end in tapActionAtIndex,
 * which closes everything before the handler runs. A process-wide list of weak references lets
 * presented() find the newest controller.
 */
#include "platform/ui/AlertController.h"

#include <algorithm>

#include "platform/ui/DialogView.h"

namespace plat::ui {

namespace {
// The controller's view: a dialog that hands taps back to the controller.
class AlertControllerView : public DialogView {
 public:
  AlertControllerView(AlertControllerStyle style, std::function<void(int)> tapped)
      : DialogView(style == AlertControllerStyle::Alert ? DialogLayout::Alert : DialogLayout::Sheet),
        tapped_(std::move(tapped)) {}
  void setActions(const std::vector<AlertAction>& actions) {
    for (auto& a : actions) {
      addButton(a.title, a.style == AlertActionStyle::Cancel, a.style == AlertActionStyle::Destructive);
    }
  }
  // On screen and in the dialog list while presented.
  void show() { present(); }

 protected:
  void didClickButtonAtIndex(int index) override {
    if (tapped_) tapped_(index);
  }

 private:
  std::function<void(int)> tapped_;
};

// Weak entries keep no controller alive. They are added when a view loads and removed on a pick,
// which also sweeps out expired ones.
std::vector<std::weak_ptr<AlertController>>& presentedControllers() {
  static std::vector<std::weak_ptr<AlertController>> list;
  return list;
}
}  // namespace

std::shared_ptr<AlertController> AlertController::alertControllerWithTitle(std::string title, std::string message,
                                                                           AlertControllerStyle style) {
  return std::make_shared<AlertController>(std::move(title), std::move(message), style);
}

AlertController::AlertController(std::string title, std::string message, AlertControllerStyle style)
    : message_(std::move(message)), style_(style) {
  setTitle(title);
}

void AlertController::addAction(AlertAction action) {
  actions_.push_back(std::move(action));
  arrange();
}

void AlertController::arrange() {
  // A sheet shows its cancel action apart, last.
  if (style_ == AlertControllerStyle::ActionSheet) {
    // Being stable, the partition keeps the other actions in the order added: Cancel, A, B becomes
    // A, B, Cancel. It runs after each add, so an index noted earlier can shift. Alerts keep the
    // order of adding.
    std::stable_partition(actions_.begin(), actions_.end(),
                          [](const AlertAction& a) { return a.style != AlertActionStyle::Cancel; });
  }
}

void AlertController::loadView() {
  // The controller owns the dialog and the dialog owns this callback, so a strong capture would
  // form a cycle and neither would be freed.
  std::weak_ptr<Responder> weak = weak_from_this();
  auto view = std::make_shared<AlertControllerView>(style_, [weak](int index) {
    if (auto self = weak.lock()) static_cast<AlertController*>(self.get())->tapActionAtIndex(index);
  });
  view->setTitle(title());
  view->setMessage(message_);
  // The buttons are made from the actions present now. An action added later gets no button in
  // this dialog, so add them before the view loads.
  view->setActions(actions_);
  dialog_ = view;
  setView(view);
  presentedControllers().push_back(std::static_pointer_cast<AlertController>(shared_from_this()));
}

void AlertController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  if (auto v = std::dynamic_pointer_cast<AlertControllerView>(dialog_)) v->show();
}

bool AlertController::tapActionAtIndex(int index) {
  if (index < 0 || index >= static_cast<int>(actions_.size()) || !actions_[static_cast<size_t>(index)].enabled) {
    return false;
  }
  // The copy and the strong reference below keep the action and the controller alive through the
  // dismissal, which may drop the last outside reference.
  const AlertAction action = actions_[static_cast<size_t>(index)];
  auto self = std::static_pointer_cast<AlertController>(shared_from_this());
  auto& list = presentedControllers();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](auto& w) { return w.expired() || w.lock() == self; }),
             list.end());
  if (dialog_) dialog_->dismissWithClickedButtonIndex(index, false);
  dismissViewControllerAnimated(false);
  // Runs last, when this controller has left the list and been told to dismiss, so presented() no
  // longer returns it to the handler.
  if (action.handler) action.handler(action);
  return true;
}

bool AlertController::tapActionWithTitle(const std::string& title) {
  for (size_t i = 0; i < actions_.size(); ++i) {
    // The first match decides: if it is disabled the answer is false, even when a later action has
    // the same title.
    if (actions_[i].title == title) return tapActionAtIndex(static_cast<int>(i));
  }
  return false;
}

std::shared_ptr<AlertController> AlertController::presented() {
  auto& list = presentedControllers();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    auto c = it->lock();
    // A controller can be listed because its view loaded without having a presenter; such entries
    // are passed over.
    if (c && c->presentingViewController()) return c;
  }
  return nullptr;
}

}  // namespace plat::ui
