// LiveModel: the record of a live course. The live-class subsystem fills it
// from its course information; the shared screens only hold it and hand it
// on. Until that subsystem comes it carries no fields. Held by
// std::shared_ptr; main thread.
#pragma once

class LiveModel {
 public:
  virtual ~LiveModel() = default;
};
