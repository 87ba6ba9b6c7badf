// Signals and slots: order of calls and disconnection from either side.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "avkit/comp/libKAVO/sigslot.h"

namespace kavo_sigslot_test {

using IntSignal = sigslot::signal<sigslot::multi_threaded_local, int>;

// Turns each delivered signal into one entry in a shared vector, so a single comparison shows
// which receivers ran and in what order.
class Receiver : public sigslot::has_slots<> {
 public:
  explicit Receiver(std::vector<int>* calls, int mark) : calls_(calls), mark_(mark) {}
  // Mark 2 receiving 5 appends 2 * 100 + 5 = 205; values below 100 keep the two parts apart.
  void On(int v) { calls_->push_back(mark_ * 100 + v); }

 private:
  // Borrowed, so the vector has to outlive the receiver; the tests declare it first.
  std::vector<int>* calls_;
  int mark_;
};

TEST(SigslotTest, CallsSlotsInOrderAndForgetsReceiversThatGo) {
  std::vector<int> calls;
  IntSignal signal;
  Receiver first(&calls, 1);
  // Held on the heap so that it can be destroyed while the signal and the first receiver live on.
  auto second = std::make_unique<Receiver>(&calls, 2);
  signal.connect(&first, &Receiver::On);
  signal.connect(second.get(), &Receiver::On);
  signal.emit(5);
  EXPECT_EQ(calls, (std::vector<int>{105, 205}));
  second.reset();  // its destructor disconnects it
  EXPECT_EQ(signal.connection_count(), 1u);
  signal(6);
  EXPECT_EQ(calls, (std::vector<int>{105, 205, 106}));
  signal.disconnect(&first);
  EXPECT_EQ(first.sender_count(), 0u);
  signal.emit(7);
  EXPECT_EQ(calls.size(), 3u);
}

TEST(SigslotTest, ASignalThatGoesLeavesNoSenderBehind) {
  std::vector<int> calls;
  Receiver receiver(&calls, 1);
  {
    IntSignal a;
    IntSignal b;
    a.connect(&receiver, &Receiver::On);
    b.connect(&receiver, &Receiver::On);
    EXPECT_EQ(receiver.sender_count(), 2u);
    receiver.disconnect_all();
    EXPECT_EQ(a.connection_count(), 0u);
    EXPECT_EQ(b.connection_count(), 0u);
    // Connects again so that one signal still has a live connection when the scope ends, while the
    // other goes with none.
    a.connect(&receiver, &Receiver::On);
  }
  EXPECT_EQ(receiver.sender_count(), 0u);
  EXPECT_TRUE(calls.empty());
}

}  // namespace kavo_sigslot_test
