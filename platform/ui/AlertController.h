// AlertController: a screen that shows an alert or an action sheet of
// actions (default, cancel, destructive), presented over another screen.
// Picking an action (a tap, or a test by index or title) dismisses the
// controller and then runs the action's handler. The cancel action of a
// sheet shows last. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace plat::ui {

class DialogView;

enum class AlertControllerStyle { ActionSheet = 0, Alert = 1 };
enum class AlertActionStyle { Default = 0, Cancel = 1, Destructive = 2 };

struct AlertAction {
  std::string title;
  AlertActionStyle style = AlertActionStyle::Default;
  std::function<void(const AlertAction&)> handler;
  bool enabled = true;
};

class AlertController : public ViewController {
 public:
  static std::shared_ptr<AlertController> alertControllerWithTitle(std::string title, std::string message,
                                                                   AlertControllerStyle style);
  AlertController(std::string title, std::string message, AlertControllerStyle style);

  const std::string& message() const { return message_; }
  AlertControllerStyle preferredStyle() const { return style_; }
  void addAction(AlertAction action);
  // In the order shown.
  const std::vector<AlertAction>& actions() const { return actions_; }
  // The user picks an action; false for a missing or disabled one.
  bool tapActionAtIndex(int index);
  bool tapActionWithTitle(const std::string& title);

  void loadView() override;
  void viewWillAppear(bool animated) override;

  // The newest alert controller presented and not yet answered.
  static std::shared_ptr<AlertController> presented();

 private:
  void arrange();
  std::string message_;
  AlertControllerStyle style_;
  std::vector<AlertAction> actions_;
  std::shared_ptr<DialogView> dialog_;
};

}  // namespace plat::ui
