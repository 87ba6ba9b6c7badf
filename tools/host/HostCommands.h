// HostCommands: lets a test drive the running application through the
// host's standard input, one command a line, each run on the main loop and
// answered with one line on standard output:
//   tap TEXT    taps the front view showing TEXT that a touch at its
//               middle reaches, once one does (a control: once
//               it is enabled and takes the touch itself;
//               20 s at most, on the clock)                 -> "ok" | "error: ..."
//   tapbutton TEXT  the same among buttons only (a button and a
//               row's label may show one text)               -> "ok" | "error: ..."
//   type TEXT   types TEXT into the input with the keyboard -> "ok" | "error: ..."
//   return      the keyboard's return key into that input   -> "ok" | "error: ..."
//   focus       gives the keyboard to the front visible
//               input (a field or an editable text view)    -> "ok" | "error: ..."
//   wait TEXT   waits until a view shows TEXT where a person
//               sees it, under no other view (20 s at most,
//               on the clock)                               -> "ok" | "error: ..."
//   scroll TEXT scrolls the list (or other scrolling view) that
//               holds the front view showing TEXT until that
//               view is in sight (a web page's text: until the
//               page is drawn there too)                    -> "ok" | "error: ..."
//   tree        the key window's tree as one JSON text      -> "tree <json>"
//   look        what a person sees, from the tree and the
//               pixels: the texts in sight (labels, text
//               views, segments, web pages) with their
//               rectangles and those not seen, the pictures
//               in sight and how they are drawn, the bar's
//               title and items, the tab bar, the rows being
//               edited, the messages and dialogs in front,
//               whether the screens stand still, the HTTP
//               requests out, and the picture names asked
//               for since the last look that found none
//               (HostSight.h)                               -> "look <json>"
//   chat UID    pushes the chat with the user UID on the
//               screen in front                             -> "ok" | "error: ..."
//   notes       pushes the signed-in user's learning notes
//               on the screen in front                      -> "ok" | "error: ..."
//   pick PATH   hands the picture file PATH to the photo
//               picker in front, as the user choosing it    -> "ok" | "error: ..."
//   screen NAME pushes a named screen on the screen in front
//               as its opener does ("wallet": the wallet
//               with the money manager's withdrawal flag;
//               "profile": the signed-in user's profile page;
//               "settings": the settings page;
//               "superstudents UID": that teacher's super
//               students, his own list for the signed-in
//               user; "learning": the learning record;
//               "reservations": the reserved live courses)  -> "ok" | "error: ..."
//   web URL     pushes the in-app page screen at URL on the
//               screen in front, as an advert's tap does (a
//               web address only: any other opens nothing); its
//               web view's line in the tree names its state:
//               state=loading, finished or failed(CODE)     -> "ok" | "error: ..."
//   snapshot NAME  a picture of the key window now, named NAME
//               (letters, digits, "-", "_")                 -> "ok" | "error: ..."
//   quit        stops the main loop                         -> "ok"
// A view shows a text as a label's text, a button's title (or, for a
// button, its normal picture's name), a field's text or placeholder, or,
// for an image view, its bundle picture's name. The end of the input ends the reading, nothing else.
// Owned by the Host.
#pragma once

#include <functional>
#include <iosfwd>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/Clock.h"
#include "platform/ui/Geometry.h"

namespace plat::ui {
class View;
class ViewController;
class WebView;
}  // namespace plat::ui

namespace host {

class SightMemory;

class HostCommands {
 public:
  // Answers go to `out` (on the main thread).
  explicit HostCommands(std::ostream& out);
  ~HostCommands();
  HostCommands(const HostCommands&) = delete;
  HostCommands& operator=(const HostCommands&) = delete;

  // Starts reading `in` on a thread of its own (never joined: a blocked read
  // must not hold the exit).
  void startReading(std::istream& in);
  // What takes the pictures of `snapshot NAME`, at once or later: it tells
  // `done` "" once it wrote one, else why not.
  using SnapshotTaker =
      std::function<void(const std::string& name, std::function<void(const std::string& error)> done)>;
  void setSnapshotTaker(SnapshotTaker taker) { snapshotTaker_ = std::move(taker); }
  // Runs just before a command touches, types or opens a screen (a
  // picture of what it acts on, however soon it follows the last change).
  void setBeforeAction(std::function<void()> before) { beforeAction_ = std::move(before); }
  // Runs one command line; `answer` hears its one line, at once or later.
  void run(const std::string& line, std::function<void(const std::string&)> answer);

  // The visible view that shows `text` in any window, the front one first.
  static plat::ui::View* findShowing(const std::string& text);
  // The front view showing `text` that is in sight: nothing is drawn in
  // front of its middle (`at`, in its window), where a touch reaches it or
  // the view behind it; null with `why` set when none is.
  static plat::ui::View* inSight(const std::string& text, plat::ui::Point* at, std::string* why,
                                 bool buttonsOnly = false);
  // Types into the input that has the keyboard, as `type` does; false when
  // none has it.
  static bool typeIntoKeyboardInput(const std::string& text);

 private:
  // The waits of "tap" and "wait" end on the clock at `until` (monotonic),
  // however late a busy main loop comes round to look again.
  void tapWhenTouchable(const std::string& text, plat::MonoTime until,
                        std::function<void(const std::string&)> answer, bool buttonsOnly = false);
  // The person chat of the uid, or the group chat of the group id.
  void openChat(const std::string& id, bool group, std::function<void(const std::string&)> answer);
  void openNotes(std::function<void(const std::string&)> answer);
  // Calls the teacher of the uid for a lesson, as a teacher card's call
  // opens the lesson screen.
  void callTeacher(const std::string& uid, std::function<void(const std::string&)> answer);
  // Opens that user's page on the screen in front, as the application's
  // screens open a user's page.
  void openUser(const std::string& uid, std::function<void(const std::string&)> answer);
  // Opens the live course of the id from the screen in front, as the
  // application's lists open a course (LiveUtil).
  void openCourse(const std::string& courseId, std::function<void(const std::string&)> answer);
  // A finger from one window point to another ("X1 Y1 X2 Y2").
  void dragFinger(const std::string& points, std::function<void(const std::string&)> answer);
  void pickPicture(const std::string& path, std::function<void(const std::string&)> answer);
  // Pushes the screen on the screen in front, as the application's
  // screens push; false with `why` set when there is none to push on.
  static bool pushOnFront(const std::shared_ptr<plat::ui::ViewController>& screen, const std::string& what,
                          std::string* why);
  // Presents the screen as the root of a navigation stack of its own over
  // the screen in front, with a back button first on the left that takes
  // the stack down; false with `why` set when nothing is in front.
  static bool presentRootOnFront(const std::shared_ptr<plat::ui::ViewController>& screen, const std::string& what,
                                 std::string* why);
  // Scrolls the front view showing the text into sight in its scrolling view.
  void scrollTo(const std::string& text, std::function<void(const std::string&)> answer);
  void openScreen(const std::string& name, std::function<void(const std::string&)> answer);
  void openWebPage(const std::string& url, std::function<void(const std::string&)> answer);
  void whenDrawn(const std::weak_ptr<plat::ui::WebView>& web, plat::MonoTime until,
                 std::function<void(const std::string&)> answer);
  void waitFor(const std::string& text, plat::MonoTime until, std::function<void(const std::string&)> answer);

  std::ostream& out_;
  SnapshotTaker snapshotTaker_;
  std::function<void()> beforeAction_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  size_t missingTold_ = 0;  // names not found that a look has told
  std::unique_ptr<SightMemory> sightMemory_;  // when the looks saw each message first
};

}  // namespace host
