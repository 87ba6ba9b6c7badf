// The protocols the find-teacher screen answers for the strips and banners
// that show its content: finddelegate (a strip's row button and a tapped
// teacher card) and adscrollviewdelegate (a tapped advert of the looping
// banner). FindteacherViewController implements both; the views that send
// them reach it as their delegate or up the responder chain. Header only.
#pragma once

#include <json/value.h>

namespace plat::ui {
class Button;
class Control;
}  // namespace plat::ui

class finddelegate {
 public:
  virtual ~finddelegate() = default;
  // The action of a search field; no strip sends it yet.
  virtual void search(plat::ui::Control& sender) = 0;
  // A row's button: tag 1 the live classes, tag 2 the online teachers.
  virtual void btnlive(plat::ui::Button& sender) = 0;
  // The teacher record of a tapped card.
  virtual void btnselect(const Json::Value& teacher) = 0;
};

class adscrollviewdelegate {
 public:
  virtual ~adscrollviewdelegate() = default;
  // The advert record tapped ("event_type", "param").
  virtual void adbtn(const Json::Value& advert) = 0;
};
