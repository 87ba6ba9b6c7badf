// BQVedioMiniView: the small stream video view of one media address, on the
// shared base BQBaseVedioView. This machine has no stream player: the view
// keeps the address, remembers that it was asked to start, and lets go of
// both on clearAll. Owned by the screen that adds it; main thread.
#pragma once

#include "app/ui/BQBaseVedioView.h"

class BQVedioMiniView : public BQBaseVedioView {
 public:
  using BQBaseVedioView::BQBaseVedioView;

  // Asked to play; nothing is played here.
  void start() override { started_ = true; }
  // Stops and forgets the address.
  void clearAll() override {
    started_ = false;
    setMediaURL({});
  }
  bool isStarted() const { return started_; }

 private:
  bool started_ = false;
};
