// System dialogs (alert view, action sheet, alert controller, the camera
// and microphone prompts) and the overlays (toast, progress overlay).
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/AppPaths.h"
#include "platform/AudioSession.h"
#include "platform/BuildSettings.h"
#include "platform/CameraAccess.h"
#include "platform/LocalStoreKit.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PermissionPrompt.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StoreDialogs.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toast.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace plat::ui {
namespace {

// Gives each test a key window of the screen's size, which is where dialogs and overlays shown
// without a host view appear.
class DialogTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window_ = std::make_shared<Window>(Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
  }
  // Visible dialogs, overlays and the current toast are reached through static functions, so one
  // left open would show up in the next test's lists. They are cleared while the window they stand
  // in still exists, and the base fixture ends last, the reverse of SetUp.
  void TearDown() override {
    DialogView::dismissAllForTesting();
    ProgressHUD::resetForTesting();
    Toast::resetForTesting();
    window_.reset();
    UiTest::TearDown();
  }
  std::shared_ptr<Window> window_;
};

// A screen that asks a question and remembers the answer.
class AskingScreen : public ViewController, public AlertViewDelegate {
 public:
  std::vector<int> answers;
  // The screen must be owned by a shared_ptr, or shared_from_this throws. The cast goes sideways
  // from the controller to its delegate base and shares the same ownership. The alert stays
  // visible after this function's own pointer to it is gone.
  void ask() {
    auto self = std::dynamic_pointer_cast<AlertViewDelegate>(shared_from_this());
    auto alert = AlertView::create("Leave?", "Your draft is kept.", self, std::string("Cancel"), {"Leave", "Save"});
    alert->setTag(7);
    alert->show();
  }
  // The alert is already off the screen when the delegate hears the answer, so a handler may show
  // the next dialog. The tag set in ask() tells that it is the same alert.
  void alertViewClickedButtonAtIndex(AlertView& alert, int index) override {
    EXPECT_EQ(alert.tag(), 7);
    EXPECT_FALSE(alert.isVisible());
    answers.push_back(index);
  }
};

// The style decides whether the alert has a text field. The test follows the field from its
// appearance through typing and the answer until it is taken out again.
TEST_F(DialogTest, APlainTextInputAlertTakesTypingBetweenItsMessageAndButtons) {
  auto alert = AlertView::create("Name?", "", {}, std::string("Cancel"), {"OK"});
  EXPECT_EQ(alert->textFieldAtIndex(0), nullptr) << "a default alert has no field";
  alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
  auto field = alert->textFieldAtIndex(0);
  ASSERT_TRUE(field);
  EXPECT_EQ(alert->textFieldAtIndex(1), nullptr);
  std::vector<std::string> typedAtAnswer;
  // Reads the field at the moment of the answer, which shows that the typed text is still there
  // when the handler runs.
  alert->setClickHandler([&](int) { typedAtAnswer.push_back(field->text()); });
  alert->show();
  // The frames compared below are set by layout.
  window_->layoutTree();
  EXPECT_TRUE(field->window()) << "the field is on screen with the alert";
  EXPECT_GT(field->frame().height(), 0);
  EXPECT_LE(field->frame().maxY(), alert->buttonAtIndex(0)->frame().minY()) << "above the buttons";
  TouchInjector finger(*window_);
  // The tap gives the field the focus, as a user's finger would, before the text is inserted.
  ASSERT_TRUE(finger.tapView(*field));
  ASSERT_TRUE(field->isFirstResponder());
  field->insertText("Reading club");
  // Cancel has index 0, so index 1 is "OK".
  ASSERT_TRUE(alert->clickButtonAtIndex(1));
  EXPECT_EQ(typedAtAnswer, std::vector<std::string>{"Reading club"});
  // Going back to the default style also takes the field out of its parent view, though the test
  // still holds a pointer to it.
  alert->setAlertViewStyle(AlertViewStyle::Default);
  EXPECT_EQ(alert->textFieldAtIndex(0), nullptr);
  EXPECT_FALSE(field->superview()) << "the field leaves the card";
}

// The cancel button takes index 0 and the others follow from 1 in the order given. An answer
// reaches the delegate as that index, whichever way the button was pressed.
TEST_F(DialogTest, AlertShownByScreenIsAnsweredByIndex) {
  auto screen = std::make_shared<AskingScreen>();
  window_->setRootViewController(screen);
  screen->ask();
  // The list is a copy that shares the alerts, so alerts[0] can still be asked after it has left
  // the screen.
  auto alerts = AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->superview(), window_.get());
  EXPECT_EQ(alerts[0]->buttonTitles(), (std::vector<std::string>{"Cancel", "Leave", "Save"}));
  EXPECT_EQ(alerts[0]->cancelButtonIndex(), 0);
  EXPECT_EQ(alerts[0]->firstOtherButtonIndex(), 1);
  // Three buttons have the indices 0 to 2, so 3 is refused and the alert stays open for the next
  // click.
  EXPECT_FALSE(alerts[0]->clickButtonAtIndex(3));
  EXPECT_TRUE(alerts[0]->clickButtonAtIndex(2));
  EXPECT_EQ(screen->answers, (std::vector<int>{2}));
  EXPECT_TRUE(AlertView::visibleAlerts().empty());
  EXPECT_EQ(alerts[0]->superview(), nullptr);
  // Answered once only.
  EXPECT_FALSE(alerts[0]->clickButtonAtIndex(1));

  // By title, and by a real tap on its button.
  screen->ask();
  EXPECT_TRUE(AlertView::visibleAlerts()[0]->clickButtonWithTitle("Leave"));
  screen->ask();
  auto alert = AlertView::visibleAlerts()[0];
  // The button needs its place on screen before a touch can find it.
  window_->layoutTree();
  TouchInjector touch(*window_);
  ASSERT_TRUE(touch.tapView(*alert->buttonAtIndex(0)));
  // One entry for each question: "Save" by index, "Leave" by title, "Cancel" by tap. The refused
  // clicks added nothing.
  EXPECT_EQ(screen->answers, (std::vector<int>{2, 1, 0}));
}

// The local store asking through its own dialogs: the confirmation names
// the product and its price over the window; a tap on "Buy" purchases and
// brings the "Purchase complete" notice, a tap on "Cancel" ends the
// payment as cancelled and brings none.
TEST_F(DialogTest, TheStoresDialogsConfirmAPaymentAndTellThePurchase) {
  ScopedTestHome home;
  auto store = std::make_shared<LocalStoreKit>();
  StoreProduct coins;
  coins.productIdentifier = "coins60";
  coins.localizedTitle = "60 coins";
  coins.localizedDescription = "60 coins for lessons";
  coins.price = 6;
  coins.priceLocale = "zh_CN@currency=CNY";
  store->setProducts({coins});
  store->setSheet(std::make_shared<StoreDialogs>());
  // Leaves out the purchasing state, so each entry is a payment that has moved on from it, and the
  // size of the list counts the results.
  struct Ends : StoreTransactionObserver {
    void paymentQueueUpdatedTransactions(const std::vector<StoreTransaction>& t) override {
      for (const auto& one : t) {
        if (one.state != StoreTransactionState::kPurchasing) ends.push_back(one);
      }
    }
    std::vector<StoreTransaction> ends;
  };
  auto ends = std::make_shared<Ends>();
  store->addTransactionObserver(ends);
  TouchInjector finger(*window_);
  // The alert in front, or null when there is none. It is asked again after each step, since every
  // dialog here is a new one.
  auto front = [] { return DialogView::topmost<AlertView>(); };

  store->addPayment("coins60");
  // The main loop is run until idle after each payment step, so that work queued there is done
  // before the screen is checked.
  MainLoop::main().runUntilIdle();
  auto confirm = front();
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->superview(), window_.get());
  EXPECT_EQ(confirm->title(), kStoreConfirmTitle);
  // Name, description and price stand on lines of their own. The two escaped bytes are the yen
  // sign in UTF-8. The literal is split because a hex escape takes in every hex digit after it, so
  // the 6 of the price would become part of the escape.
  EXPECT_EQ(confirm->message(), "60 coins\n60 coins for lessons\n\xC2\xA5" "6.00");
  EXPECT_EQ(confirm->buttonTitles(), (std::vector<std::string>{"Cancel", "Buy"}));
  window_->layoutTree();
  ASSERT_TRUE(finger.tapView(*confirm->buttonAtIndex(1)));
  MainLoop::main().runUntilIdle();
  ASSERT_EQ(ends->ends.size(), 1u);
  EXPECT_EQ(ends->ends[0].state, StoreTransactionState::kPurchased);
  // The purchase has been told to the observer but is not finished, and the notice waits for
  // finishTransaction.
  EXPECT_FALSE(front()) << "told once the application has delivered the purchase";
  store->finishTransaction(ends->ends[0]);
  MainLoop::main().runUntilIdle();
  auto notice = front();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->title(), kStoreCompleteTitle);
  EXPECT_EQ(notice->message(), "60 coins");
  EXPECT_EQ(notice->buttonTitles(), std::vector<std::string>{"OK"});
  window_->layoutTree();
  ASSERT_TRUE(finger.tapView(*notice->buttonAtIndex(0)));
  EXPECT_FALSE(front());

  // The same product can be bought again. This time the payment is ended with "Cancel", button 0.
  store->addPayment("coins60");
  MainLoop::main().runUntilIdle();
  ASSERT_TRUE(front());
  window_->layoutTree();
  ASSERT_TRUE(finger.tapView(*front()->buttonAtIndex(0)));
  MainLoop::main().runUntilIdle();
  ASSERT_EQ(ends->ends.size(), 2u);
  EXPECT_EQ(ends->ends[1].state, StoreTransactionState::kFailed);
  EXPECT_EQ(ends->ends[1].errorCode, kStoreErrorPaymentCancelled);
  EXPECT_FALSE(front()) << "no notice for a cancelled payment";
}

// The sheet orders its buttons itself: the destructive one first, the others as given, cancel
// last. The indices follow that order, so "Album", the second of the others, is 2.
TEST_F(DialogTest, ActionSheetOrdersDestructiveOthersCancel) {
  struct Listener : ActionSheetDelegate {
    std::vector<int> picked;
    void actionSheetClickedButtonAtIndex(ActionSheet&, int i) override { picked.push_back(i); }
  };
  auto listener = std::make_shared<Listener>();
  auto sheet = ActionSheet::create("", listener, std::string("Cancel"), std::string("Delete"), {"Camera", "Album"});
  // Without a view the sheet is still shown.
  sheet->showInView(nullptr);
  EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"Delete", "Camera", "Album", "Cancel"}));
  EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
  EXPECT_EQ(sheet->cancelButtonIndex(), 3);
  ASSERT_EQ(ActionSheet::visibleSheets().size(), 1u);
  EXPECT_TRUE(sheet->clickButtonWithTitle("Album"));
  EXPECT_EQ(listener->picked, (std::vector<int>{2}));
  // A title that no button has is refused.
  EXPECT_FALSE(sheet->clickButtonWithTitle("Nope"));
}

// The action's handler runs only after the controller is gone, so that it can present something
// else from the same screen.
TEST_F(DialogTest, AlertControllerRunsHandlerAfterDismissal) {
  auto screen = std::make_shared<ViewController>();
  window_->setRootViewController(screen);
  auto sheet = AlertController::alertControllerWithTitle("Photo", "", AlertControllerStyle::ActionSheet);
  std::vector<std::string> ran;
  // Cancel is added first on purpose: the sheet has to move it behind "Camera".
  sheet->addAction({"Cancel", AlertActionStyle::Cancel, [&](const AlertAction& a) { ran.push_back(a.title); }});
  sheet->addAction({"Camera", AlertActionStyle::Default, [&](const AlertAction& a) {
                      // Checked inside the handler, since after the tap it would hold in either
                      // order.
                      EXPECT_EQ(screen->presentedViewController(), nullptr);
                      ran.push_back(a.title);
                    }});
  screen->presentViewController(sheet, true);
  EXPECT_EQ(AlertController::presented(), sheet);
  ASSERT_EQ(sheet->actions().size(), 2u);
  EXPECT_EQ(sheet->actions()[1].title, "Cancel");  // a sheet's cancel shows last
  // The controller is on screen as a dialog of the common kind, so it is counted in the same list.
  EXPECT_EQ(DialogView::visibleDialogs().size(), 1u);
  EXPECT_TRUE(sheet->tapActionWithTitle("Camera"));
  // Only the chosen action's handler ran, not that of cancel.
  EXPECT_EQ(ran, (std::vector<std::string>{"Camera"}));
  EXPECT_EQ(AlertController::presented(), nullptr);
  EXPECT_TRUE(DialogView::visibleDialogs().empty());
}

// Only one toast shows at a time, and each has a time of its own, counted from when it was shown.
TEST_F(DialogTest, ToastReplacesEarlierOneAndLeavesAfterItsDuration) {
  const auto before = window_->subviews().size();
  EXPECT_EQ(Toast::tip(std::nullopt), nullptr);
  EXPECT_EQ(Toast::current(), nullptr);
  EXPECT_EQ(window_->subviews().size(), before);  // no text: nothing shown
  auto first = Toast::tip(std::string("Saved"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->superview(), window_.get());
  EXPECT_EQ(first->center(), window_->bounds().center());
  // The toast is 10 points wider than its text.
  EXPECT_EQ(first->bounds().size.width, first->label()->frame().width() + 10);
  // The second toast comes 0.6 seconds into the first one's second.
  advance(0.6);
  auto second = Toast::tip(std::string("Sent"));
  EXPECT_FALSE(first->isShowing());
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_EQ(Toast::current(), second);
  // The second keeps its own full second.
  advance(0.6);
  EXPECT_TRUE(second->isShowing());
  advance(0.41);
  EXPECT_FALSE(second->isShowing());
  EXPECT_EQ(Toast::current(), nullptr);

  auto timed = Toast::makeText("Long enough");
  timed->setDurationMs(3000);
  timed->show();
  // Still within its 3 seconds, so what removes it below is the tap and not the time.
  advance(2.9);
  EXPECT_TRUE(timed->isShowing());
  // A touch takes it away at once.
  window_->layoutTree();
  TouchInjector touch(*window_);
  touch.tap(TouchInjector::centerInWindow(*timed));
  EXPECT_FALSE(timed->isShowing());
}

// Follows the overlay through its text mode, its hold on touches, a delayed hide with a fade, and
// a progress bar in a view other than the window.
TEST_F(DialogTest, ProgressOverlayModesDelayAndTouches) {
  auto hud = ProgressHUD::show(true, "Working");
  EXPECT_EQ(hud->superview(), window_.get());
  EXPECT_EQ(hud->mode(), ProgressHUDMode::Indeterminate);
  hud->setMode(ProgressHUDMode::Text);
  hud->setMargin(10);
  window_->layoutTree();
  // The margin of 10 counts on both sides of the label, hence 20.
  EXPECT_EQ(hud->bezelView()->frame().width(), hud->label()->frame().width() + 20);

  // While it takes touches the button below gets none.
  int taps = 0;
  auto button = std::make_shared<Button>(Rect{{0, 0}, {window_->bounds().width(), window_->bounds().height()}});
  button->addTarget(nullptr, [&](Control&) { ++taps; }, kControlEventTouchUpInside);
  // The button fills the window but goes in at the back, so a tap reaches it only if the overlay
  // lets it through.
  window_->insertSubviewAtIndex(button, 0);
  TouchInjector touch(*window_);
  touch.tap({20, 20});
  EXPECT_EQ(taps, 0);
  // With interaction off the overlay is still on screen, but touches pass to the view below.
  hud->setUserInteractionEnabled(false);
  touch.tap({20, 20});
  EXPECT_EQ(taps, 1);

  // Hides with animation after 2 seconds. At 1.9 it is still visible. At 2.1 it no longer counts
  // as visible, but it keeps its place in the window until the fade is over.
  hud->hide(true, 2);
  advance(1.9);
  EXPECT_TRUE(hud->isVisible());
  advance(0.2);
  EXPECT_FALSE(hud->isVisible());
  EXPECT_TRUE(ProgressHUD::visibleHUDs().empty());
  EXPECT_EQ(hud->superview(), window_.get());  // fading out
  advance(kProgressHUDFadeSeconds);
  EXPECT_EQ(hud->superview(), nullptr);

  // The overlay can stand in any view. Here the button is its host, and it is hidden through that
  // host.
  auto bar = ProgressHUD::showHUDAddedTo(button.get(), false);
  bar->setMode(ProgressHUDMode::DeterminateHorizontalBar);
  // Progress above 1 is held at 1.
  bar->setProgress(1.5);
  EXPECT_EQ(bar->progress(), 1);
  EXPECT_TRUE(ProgressHUD::hideHUDForView(button.get(), false));
  // The result says whether there was an overlay to hide. The first call took the only one.
  EXPECT_FALSE(ProgressHUD::hideHUDForView(button.get(), false));
}

// The system's questions for the camera and the microphone: one prompt
// however often the application asks, the finger's tap is the answer every
// asker hears, a decided question asks no more, an answer given in code
// takes the prompt away, and without the prompts a question only waits.
TEST_F(DialogTest, PermissionPromptsPutTheQuestionAndATapAnswersIt) {
  // Both are shared objects that outlive the test, so they are reset at the start and again at the
  // end, and no decision carries over to another test.
  auto& mic = AudioSession::sharedInstance();
  auto& camera = CameraAccess::shared();
  mic.resetForTesting();
  camera.resetForTesting();
  PermissionPrompt::install();
  const std::string app = "\u201c" + BuildSettings::shared().string("bundle.CFBundleDisplayName") + "\u201d";
  std::vector<bool> heard;
  // Two questions before any answer: one prompt must serve both, and each block must be called.
  mic.requestRecordPermission([&](bool granted) { heard.push_back(granted); });
  mic.requestRecordPermission([&](bool granted) { heard.push_back(granted); });
  MainLoop::main().runUntilIdle();
  auto prompt = PermissionPrompt::microphonePrompt();
  ASSERT_TRUE(prompt);
  ASSERT_EQ(AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(prompt->title(), app + " would like to use your microphone");
  EXPECT_FALSE(prompt->message().empty()) << "the application's reason";
  EXPECT_EQ(prompt->buttonTitles(), (std::vector<std::string>{"Don't Allow", "Allow"}));
  EXPECT_TRUE(prompt->isDescendantOfView(window_.get())) << "over the key window";
  EXPECT_TRUE(heard.empty()) << "no answer before the tap";
  // Index 1 is "Allow".
  ASSERT_TRUE(TouchInjector(*window_).tapView(*prompt->buttonAtIndex(1)));
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(heard, (std::vector<bool>{true, true}));
  EXPECT_EQ(mic.recordPermission(), RecordPermission::Granted);
  EXPECT_TRUE(AlertView::visibleAlerts().empty());
  // Decided: no prompt again, the answer at once.
  mic.requestRecordPermission([&](bool granted) { heard.push_back(granted); });
  MainLoop::main().runUntilIdle();
  // The third block was called without a prompt or a tap, from the decision already made.
  EXPECT_EQ(heard.size(), 3u);
  EXPECT_TRUE(AlertView::visibleAlerts().empty());

  // The camera, refused.
  std::vector<bool> seen;
  // The camera has a decision of its own. The microphone's grant does not answer for it.
  camera.requestAccess([&](bool granted) { seen.push_back(granted); });
  MainLoop::main().runUntilIdle();
  prompt = PermissionPrompt::cameraPrompt();
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->title(), app + " would like to use your camera");
  ASSERT_TRUE(TouchInjector(*window_).tapView(*prompt->buttonAtIndex(0)));
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(seen, (std::vector<bool>{false}));
  EXPECT_EQ(camera.authorizationStatus(), CameraAuthorization::Denied);
  EXPECT_FALSE(PermissionPrompt::cameraPrompt());

  // An answer in code (the host's option, a test) takes the prompt away.
  camera.resetForTesting();
  PermissionPrompt::install();
  camera.requestAccess([&](bool granted) { seen.push_back(granted); });
  MainLoop::main().runUntilIdle();
  ASSERT_TRUE(PermissionPrompt::cameraPrompt());
  // The waiting question gets this answer just as it would get a tap, and the prompt closes
  // without being touched.
  camera.answer(true);
  MainLoop::main().runUntilIdle();
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  EXPECT_FALSE(PermissionPrompt::cameraPrompt());
  EXPECT_TRUE(AlertView::visibleAlerts().empty());

  // Without the prompts the question waits for an answer in code.
  PermissionPrompt::uninstall();
  // The microphone was granted above, so it is made undecided again. Otherwise the question would
  // be answered at once and have nothing to wait for.
  mic.resetForTesting();
  mic.requestRecordPermission([&](bool granted) { heard.push_back(granted); });
  MainLoop::main().runUntilIdle();
  // The question is on record although nothing is shown.
  EXPECT_TRUE(mic.askedForRecordPermission());
  EXPECT_TRUE(AlertView::visibleAlerts().empty());
  mic.resetForTesting();
  camera.resetForTesting();
}

}  // namespace
}  // namespace plat::ui
