// LiveTranslationView: a live room's list of teacher messages, a kind of
// the lesson's translation list set up for a live course (the course id,
// the teacher and the title name the notes it saves). A touch that hits
// none of its rows passes through. Main thread; held by std::shared_ptr.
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
