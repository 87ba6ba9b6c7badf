// Responder: an object of the responder chain. Views, windows, screens and
// the application are responders; touches that a responder does not handle
// go to its next responder, and one responder at a time can be the first
// responder (the one that owns the keyboard). Owned by its subclass's
// owner; the chain holds no references of its own.
#pragma once

#include <memory>
#include <typeinfo>
#include <string>
#include <vector>

namespace plat::ui {

class Touch;
struct Event;

// Posted (default centre, no object) after a responder became or stopped
// being the first responder; currentFirstResponder() tells which.
extern const char* const kFirstResponderDidChangeNotification;  // "PlatFirstResponderDidChangeNotification"

class Responder : public std::enable_shared_from_this<Responder> {
 public:
  virtual ~Responder();

  // The next object up the chain: a view's owning screen, else its
  // superview; a window's application. Null at the end.
  virtual Responder* nextResponder() const { return nullptr; }

  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool canResignFirstResponder() const { return true; }
  // Takes the keyboard from the present first responder (when it lets go).
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  // Lets go of the keyboard whatever canResignFirstResponder() says (a
  // forced end of editing).
  void forceResignFirstResponder();
  // The process's first responder, or null.
  static Responder* currentFirstResponder();

  // Touch hooks; the base hands them to the next responder.
  virtual void touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event);
  virtual void touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event);
  virtual void touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event);
  virtual void touchesCancelled(const std::vector<std::shared_ptr<Touch>>& touches,
                                const Event& event);

  // The edit menu (MenuController) asks the first responder about its
  // items one action at a time ("copy2:", "delete2:") and has it perform
  // the one the user picks. A responder that accepts none answers false.
  virtual bool canPerformAction(const std::string& action, const Responder* sender) const;
  // Runs the action; false when the responder has no such action.
  virtual bool performAction(const std::string& action, Responder* sender);

  // The object's class name without namespaces ("Label", "LoginView"),
  // for dumps, logs and the application's look-ups of the layer's own
  // views; a view whose name is part of what the application expects of
  // it answers that name.
  virtual std::string className() const;

 protected:
  // Called when the object stops being the first responder.
  virtual void didResignFirstResponder() {}
  virtual void didBecomeFirstResponder() {}
};

// The class name of any polymorphic object, without namespaces.
std::string demangledClassName(const std::type_info& type);

}  // namespace plat::ui
