// Signals and slots of the audio engine: an object that receives signals
// derives from sigslot::has_slots; a sigslot::signal calls the member
// functions connected to it, in the order they were connected. Either side
// going away (or disconnect_all) removes the connections on both sides, so
// a signal never calls an object that is gone.
//
// Policy multi_threaded_local: every signal and every receiver has a lock of
// its own (recursive, so a slot may connect or disconnect while it is
// called). A signal holds its lock while it calls its slots, so a receiver
// that disconnects on another thread waits until the call is over.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

namespace sigslot {

class multi_threaded_local {
 public:
  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

class has_slots_interface;

class signal_base {
 public:
  virtual ~signal_base() = default;
  // Drops every connection to `receiver` without telling it.
  virtual void slot_disconnect(has_slots_interface* receiver) = 0;
};

class has_slots_interface {
 public:
  virtual ~has_slots_interface() = default;
  virtual void signal_connect(signal_base* sender) = 0;
  virtual void signal_disconnect(signal_base* sender) = 0;
  virtual void disconnect_all() = 0;
};

template <class mt_policy = multi_threaded_local>
class has_slots : public has_slots_interface {
 public:
  has_slots() = default;
  has_slots(const has_slots&) = delete;
  has_slots& operator=(const has_slots&) = delete;
  ~has_slots() override { disconnect_all(); }

  void signal_connect(signal_base* sender) override {
    std::lock_guard<mt_policy> lock(policy_);
    senders_.insert(sender);
  }
  void signal_disconnect(signal_base* sender) override {
    std::lock_guard<mt_policy> lock(policy_);
    senders_.erase(sender);
  }
  // Disconnects this receiver from every signal connected to it.
  void disconnect_all() override {
    std::set<signal_base*> senders;
    {
      std::lock_guard<mt_policy> lock(policy_);
      senders.swap(senders_);
    }
    for (signal_base* sender : senders) sender->slot_disconnect(this);
  }
  size_t sender_count() {
    std::lock_guard<mt_policy> lock(policy_);
    return senders_.size();
  }

 private:
  mt_policy policy_;
  std::set<signal_base*> senders_;
};

template <class mt_policy, class... Args>
class signal : public signal_base {
 public:
  signal() = default;
  signal(const signal&) = delete;
  signal& operator=(const signal&) = delete;
  ~signal() override { disconnect_all(); }

  template <class Receiver>
  void connect(Receiver* receiver, void (Receiver::*method)(Args...)) {
    {
      std::lock_guard<mt_policy> lock(policy_);
      connections_.push_back(
          Connection{receiver, [receiver, method](Args... args) { (receiver->*method)(args...); }});
    }
    receiver->signal_connect(this);
  }
  void disconnect(has_slots_interface* receiver) {
    slot_disconnect(receiver);
    receiver->signal_disconnect(this);
  }
  // Disconnects every receiver of this signal.
  void disconnect_all() {
    std::vector<Connection> connections;
    {
      std::lock_guard<mt_policy> lock(policy_);
      connections.swap(connections_);
    }
    for (Connection& c : connections) c.receiver->signal_disconnect(this);
  }
  void slot_disconnect(has_slots_interface* receiver) override {
    std::lock_guard<mt_policy> lock(policy_);
    connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                      [receiver](const Connection& c) { return c.receiver == receiver; }),
                       connections_.end());
  }
  void emit(Args... args) {
    std::lock_guard<mt_policy> lock(policy_);
    // A slot may change the list: call a copy of it.
    const std::vector<Connection> connections = connections_;
    for (const Connection& c : connections)
      if (connected(c.receiver)) c.call(args...);
  }
  void operator()(Args... args) { emit(args...); }
  size_t connection_count() {
    std::lock_guard<mt_policy> lock(policy_);
    return connections_.size();
  }

 private:
  bool connected(has_slots_interface* receiver) const {
    return std::any_of(connections_.begin(), connections_.end(),
                       [receiver](const Connection& c) { return c.receiver == receiver; });
  }

  struct Connection {
    has_slots_interface* receiver;
    std::function<void(Args...)> call;
  };
  mt_policy policy_;
  std::vector<Connection> connections_;
};

}  // namespace sigslot
