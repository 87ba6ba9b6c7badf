// HostSnapshots: the host's pictures of the key window, as PNG files with
// the window's text dump beside each. A picture is taken whenever what a
// person sees changes in kind: the top screen, or the views laid over it
// in the window (a dialog, a sheet, a toast, the first-run view) come or
// go, or a movie starts to show; and on a `snapshot NAME` command, and
// once more when the host stops. While a movie on the screen is still
// loading its first picture, the picture waits for it (a few seconds at
// most). Files are numbered in order and named by the top screen's class,
// followed by the class of the front view laid over it, if any:
// "001-LoginMainViewController-BQStartView.png",
// "002-LoginMainViewController.png", ..., "009-exit.png", each with its
// ".txt" beside it. Beside them, "index.html" shows every picture in
// order with its name and the time it was taken: plain HTML, rewritten
// (atomically) after each picture. Owned by the Host; main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "platform/NotificationCenter.h"

namespace plat::ui {
class View;
}

namespace host {

class HostSnapshots {
 public:
  explicit HostSnapshots(std::string folder);
  ~HostSnapshots();
  HostSnapshots(const HostSnapshots&) = delete;
  HostSnapshots& operator=(const HostSnapshots&) = delete;

  // Makes the folder and starts watching; false with `error` set when the
  // folder cannot be made.
  bool start(std::string* error);
  // Takes a picture when what shows changed since the last one.
  void check();
  // A picture now, named `name` (letters, digits, "-" and "_"); false
  // with `error` set for another name or a failed write.
  bool writeNamed(const std::string& name, std::string* error);
  // The last picture, at exit.
  void writeExitPicture();
  int picturesWritten() const { return count_; }
  const std::string& folder() const { return folder_; }

  // How often the window is looked at, and how long a picture waits for a
  // movie's first picture.
  static constexpr double kCheckSeconds = 0.1;
  static constexpr double kMovieWaitSeconds = 3;

 private:
  // What the key window shows, in kind.
  struct Scene {
    const void* top = nullptr;
    std::vector<const plat::ui::View*> overlays;  // bottom to top
    std::string front;                  // the label of its picture
    int moviesShowing = 0;
    bool movieLoading = false;
  };
  static Scene look();
  bool write(const std::string& label);
  // Rewrites index.html with every picture so far.
  void writeIndex();

  // A picture in the index: its file's name, its label and when it was
  // taken (local time).
  struct Taken {
    std::string file;
    std::string label;
    std::string time;
  };
  std::vector<Taken> taken_;

  std::string folder_;
  plat::ObserverToken token_;
  plat::Timer timer_;
  bool anyPicture_ = false;
  Scene last_;
  // Since when a changed scene waits for a movie.
  bool waiting_ = false;
  plat::MonoTime waitingSince_{};
  int count_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace host
