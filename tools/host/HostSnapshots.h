// HostSnapshots: the host's pictures of the key window, as PNG files with
// the window's text dump beside each; while the keyboard's window shows an
// input's accessory bar or the view it shows in place of the keys (a
// picker), that window over it, as a phone's screen shows both. A picture
// is taken whenever what a person sees changes in kind: the top screen, or
// the views laid over it in the window (a dialog, a sheet, a toast, the
// first-run view) or in the keyboard's window come or go, or a movie
// starts to show; and on a `snapshot NAME` command, and
// once more when the host stops. It shows the screen it is named after:
// it waits until no screen is coming or going, for a new top screen also
// until the requests of the process are answered (its first loads), and
// while a movie on the screen is still loading its first picture, for it;
// a few seconds at most. A touch or a typed key takes the picture waiting
// at once (what the touch acts on). Every picture but that one, asked or
// automatic, is also taken only once the window draws what its tree holds
// (`drawsItsTree`): the work already queued on the main loop has run, no
// screen is coming or going, no movie on it is still loading its first
// picture, no layer animation that ends is on its way and no paging scroll
// view slides to its page; an animation that repeats for ever is the
// screen as it stands. It waits for that as long as for the rest,
// kStandWaitSeconds at most: a picture lags its tree by no more. Files
// are numbered in order and named by the top screen's class, followed by
// the class of the front view laid over it, if any: "001-LoginMainViewController-BQStartView.png",
// "002-LoginMainViewController.png", ..., "009-exit.png", each with its
// ".txt" beside it. A folder that holds pictures already goes on from its
// highest number, its earlier pictures kept in the index. Beside them,
// "index.html" shows every picture in order with its name, the screen's
// title as a person reads it (its bar's title, else its own or its tab's)
// and the time it was taken: plain HTML, rewritten (atomically) after each
// picture. Owned by the Host; main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "platform/NotificationCenter.h"

namespace plat::ui {
class Image;
class View;
class Window;
}

namespace host {

namespace hostsnapshots {
// What a person sees: the window with the keyboard's window over it while
// that shows something over it, and the system's banner (HostBanner) over
// both while it shows (the pictures' and the live view's).
std::shared_ptr<plat::ui::Image> screenPicture(plat::ui::Window& key);
}  // namespace hostsnapshots

class HostSnapshots {
 public:
  explicit HostSnapshots(std::string folder);
  ~HostSnapshots();
  HostSnapshots(const HostSnapshots&) = delete;
  HostSnapshots& operator=(const HostSnapshots&) = delete;

  // Makes the folder (or reads the pictures it holds) and starts watching;
  // false with `error` set when the folder cannot be made.
  bool start(std::string* error);
  // Takes a picture when what shows changed since the last one and the
  // screen in front stands.
  void check();
  // Takes the picture of a change at once, standing or not.
  void flush();
  // A picture named `name` (letters, digits, "-" and "_") once the window
  // draws its tree, after the one a change waits for; `done` hears "" once
  // it is written, else why not (another name, at once; a failed write).
  void writeNamed(const std::string& name, std::function<void(const std::string& error)> done);
  // The last picture, at exit.
  void writeExitPicture();
  int picturesWritten() const { return count_; }
  const std::string& folder() const { return folder_; }

  // How often the window is looked at, and how long at most a picture
  // waits for the screens to stand, a new screen's first loads and a
  // movie's first picture.
  static constexpr double kCheckSeconds = 0.1;
  static constexpr double kStandWaitSeconds = 3;
  // How often an asked picture looks again whether the window draws its
  // tree.
  static constexpr double kDrawnCheckSeconds = 0.02;

 private:
  // What the key window shows, in kind.
  struct Scene {
    const void* top = nullptr;
    std::vector<const plat::ui::View*> overlays;  // bottom to top
    std::string front;                  // the label of its picture
    std::string title;                  // as a person reads it
    int moviesShowing = 0;
    bool movieLoading = false;
    bool moving = false;                // a screen is coming or going
  };
  static Scene look();
  // Whether what the key window (and the keyboard's window over it) draws
  // is what its tree holds: no screen comes or goes, no movie is still
  // loading its first picture, no layer animation that ends is on its way,
  // no paging scroll view slides.
  static bool drawsItsTree(const Scene& now);
  // Whether the change waiting for its picture may be pictured now.
  bool standing(const Scene& now) const;
  // Takes the asked picture once the window draws its tree, or once it was
  // asked kStandWaitSeconds ago.
  void writeNamedWhenDrawn(const std::string& name, plat::MonoTime asked,
                           std::function<void(const std::string& error)> done);
  bool write(const std::string& label, const std::string& title = {});
  // The pictures an earlier run left in the folder.
  void readEarlier();
  // Rewrites index.html with every picture so far.
  void writeIndex();

  // A picture in the index: its file's name, its label and when it was
  // taken (local time).
  struct Taken {
    std::string file;
    std::string label;
    std::string title;
    std::string time;
  };
  std::vector<Taken> taken_;

  std::string folder_;
  plat::ObserverToken token_;
  plat::Timer timer_;
  bool anyPicture_ = false;
  Scene last_;
  // Since when a changed scene waits for its picture, and whether its top
  // screen is new.
  bool waiting_ = false;
  bool newScreen_ = false;
  // The waiting change stood when last looked at: it is pictured if it
  // still does (the turns between drew the work queued meanwhile).
  bool stoodLastTurn_ = false;
  const void* waitingTop_ = nullptr;
  plat::MonoTime waitingSince_{};
  int count_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace host
