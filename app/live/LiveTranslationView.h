// LiveTranslationView: a live room's strip of teacher messages (room
// messages of type 8), a kind of the lesson's tap-to-translate list set up
// for a live course (the course id, the teacher and the title name the
// notes it saves). A touch on the strip's background or below its rows
// passes through to the view behind; one on a message does not. Clearing
// also forgets the measured row heights, so a new message is measured
// anew. Main thread; held by std::shared_ptr.
#pragma once

#include <string>

#include "app/viewcontroller/live/AVpair/translationListView.h"

class LiveTranslationView : public translationListView {
 public:
  // Appends the text as a teacher message of `senderid` and shows the list.
  void addMsg(const std::string& text, const std::string& senderid);
  using translationListView::addMsg;
  // Hides the list and empties it.
  void clearList();

  plat::ui::View* hitTest(plat::ui::Point point) override;
};
