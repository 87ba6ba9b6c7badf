/*
 * Plays the environment's part for the core inside a test process and puts a clean core around
 * each test. The core's calls land in vectors guarded by mutex_, and changed_ wakes the test
 * thread that waits for them, for at most kWaitLimit. An SSO completion goes through a wrapper
 * that a process-wide table keeps per environment, so the test answers through the recorded call
 * and the destructor releases what stayed open. Log lines reach the sink in a similar way, under a
 * lock of its own. The fixture depends on order: the context is reset before the threads are
 * joined, and the clock goes last.
 */
#include "TestEnv.h"

#include <chrono>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "imkit/imcore/src/UserImp.h"
#include "platform/FileManager.h"
#include "platform/MainLoop.h"

namespace imcore::testing {

namespace {

// What a test gets of a recorded request: it passes the completion on and
// releases the core's closure once; the environment keeps it, so that a
// request no test answered is released when the environment goes, as a
// real environment lets the requests of a finished session go.
class RecordedEnvClosure final : public EnvRequestClosure {
 public:
  explicit RecordedEnvClosure(EnvRequestClosure* inner) : inner_(inner) {}
  void OnSuccess(const std::string& reply) override {
    if (inner_ != nullptr) inner_->OnSuccess(reply);
  }
  void OnError(int code, const std::string& text) override {
    if (inner_ != nullptr) inner_->OnError(code, text);
  }
  // Clears inner_ before the call, so a second Release, or an answer after the first, does
  // nothing. The destructor of TestEnv relies on this: it releases every wrapper still in the
  // table, including those a test has released already.
  void Release() override {
    EnvRequestClosure* inner = std::exchange(inner_, nullptr);
    if (inner != nullptr) inner->Release();
  }

 private:
  EnvRequestClosure* inner_;
};

// The recorded closures of each live environment.
struct RecordedEnvClosures {
  std::mutex mutex;
  std::map<const TestEnv*, std::vector<std::unique_ptr<RecordedEnvClosure>>> byEnv;
};

// Allocated once and not deleted, so the table and its mutex still exist for an environment
// destroyed during static destruction.
RecordedEnvClosures& RecordedClosures() {
  static RecordedEnvClosures* recorded = new RecordedEnvClosures();
  return *recorded;
}

}  // namespace

std::string ReadFile(const std::string& path) {
  return plat::FileManager::contentsOfFile(path).value_or("");
}

// Joins first, since a running worker could still add closures under this environment's key. The
// list is then moved out under the lock and released after it: a request made from inside a
// Release would take the same non-recursive mutex. Handles in copies of SsoCall dangle once this
// has run.
TestEnv::~TestEnv() {
  JoinAll();
  std::vector<std::unique_ptr<RecordedEnvClosure>> left;
  {
    RecordedEnvClosures& recorded = RecordedClosures();
    std::lock_guard<std::mutex> lock(recorded.mutex);
    auto it = recorded.byEnv.find(this);
    if (it != recorded.byEnv.end()) {
      left = std::move(it->second);
      recorded.byEnv.erase(it);
    }
  }
  for (auto& closure : left) closure->Release();
}

// Fails the request on the caller's thread before returning, so the closure runs inside this call.
// True means that the request was accepted, not that it succeeded.
bool TestEnv::HttpRequest(const std::string&, int, const std::string&, const std::string&,
                          EnvRequestClosure* closure) {
  if (closure != nullptr) {
    closure->OnError(6010, "no HTTP in tests");
    closure->Release();
  }
  return true;
}

int TestEnv::SSORequest(const std::string& identifier, const std::string& command,
                        const std::string& body, EnvRequestClosure* closure, uint32_t timeout) {
  // A null closure is recorded as a null handle. Otherwise the wrapper enters the table before the
  // call enters sso_, so a handle that a test can see already has its owner. The two mutexes are
  // held one after the other, not nested, which leaves no lock order to keep.
  EnvRequestClosure* handle = closure;
  if (closure != nullptr) {
    auto owned = std::make_unique<RecordedEnvClosure>(closure);
    handle = owned.get();
    RecordedEnvClosures& recorded = RecordedClosures();
    std::lock_guard<std::mutex> lock(recorded.mutex);
    recorded.byEnv[this].push_back(std::move(owned));
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sso_.push_back(SsoCall{identifier, command, body, handle, timeout});
  }
  changed_.notify_all();
  return 0;
}

bool TestEnv::StartThread(Closure<ThreadEntry>* entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  threads_.emplace_back([this, entry] {
    entry->Run();
    entry->Release();
    {
      // Counts after Run and Release, so when WaitForThreadsFinished returns, that many entries
      // have been both run and released.
      std::lock_guard<std::mutex> done(mutex_);
      ++threadsFinished_;
    }
    changed_.notify_all();
  });
  return true;
}

bool TestEnv::RunOnMainThread(Closure<RunClosure>* closure) {
  // A post that a test's end drops releases the closure all the same.
  plat::postToMain([owned = AdoptClosure(closure)] { owned->Run(); });
  return true;
}

bool TestEnv::UploadLogFile(const std::string& identifier, const std::string& file,
                            const std::string& tag) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    uploads_.push_back({identifier, file, tag});
  }
  changed_.notify_all();
  return true;
}

void TestEnv::SetLoginStatus(const std::string& identifier, int status) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    loginStatuses_.emplace_back(identifier, status);
  }
  changed_.notify_all();
}

bool TestEnv::WaitFor(const std::function<bool()>& pred) {
  // pred runs with mutex_ held, so it must not call the methods that take the lock, such as
  // SsoCount(); that would deadlock.
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, kWaitLimit, pred);
}

bool TestEnv::WaitForSso(size_t index, SsoCall* call) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The index refers to the record as it stands now, after any removal by TakeSso. On a timeout
  // *call is left as it was.
  if (!changed_.wait_for(lock, kWaitLimit, [&] { return sso_.size() > index; })) return false;
  *call = sso_[index];
  return true;
}

bool TestEnv::TakeSso(const std::string& command, SsoCall* call) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto find = [&] {
    for (auto it = sso_.begin(); it != sso_.end(); ++it) {
      if (it->command == command) return it;
    }
    return sso_.end();
  };
  if (!changed_.wait_for(lock, kWaitLimit, [&] { return find() != sso_.end(); })) return false;
  // Searched again because the wait hands back no iterator. The lock has been held since the
  // predicate found the call, so it is still there.
  auto it = find();
  *call = *it;
  sso_.erase(it);
  return true;
}

size_t TestEnv::SsoCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return sso_.size();
}

bool TestEnv::WaitForLoginStatus(const std::string& identifier) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Looks through the whole history: a status of 1 counts even if another status for the same
  // identifier followed it.
  return changed_.wait_for(lock, kWaitLimit, [&] {
    for (const auto& [id, status] : loginStatuses_) {
      if (id == identifier && status == 1) return true;
    }
    return false;
  });
}

std::vector<std::pair<std::string, int>> TestEnv::LoginStatuses() {
  std::lock_guard<std::mutex> lock(mutex_);
  return loginStatuses_;
}

std::vector<std::vector<std::string>> TestEnv::Uploads() {
  std::lock_guard<std::mutex> lock(mutex_);
  return uploads_;
}

size_t TestEnv::ThreadsFinished() {
  std::lock_guard<std::mutex> lock(mutex_);
  return threadsFinished_;
}

bool TestEnv::WaitForThreadsFinished(size_t count) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, kWaitLimit, [&] { return threadsFinished_ >= count; });
}

void TestEnv::JoinAll() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Takes the threads out so that they are joined without mutex_; a worker needs that mutex to
    // count itself as finished, and holding it here would deadlock. A second call finds nothing
    // left to join.
    threads.swap(threads_);
  }
  for (std::thread& t : threads) t.join();
}

void LogSink::Add(const std::string& line, int level, const std::string&) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(line);
    levels_.push_back(level);
  }
  changed_.notify_all();
}

std::vector<std::string> LogSink::Lines() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

size_t LogSink::CountContaining(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t n = 0;
  // Counts lines, not occurrences: a line that holds the text twice adds one.
  for (const std::string& line : lines_) {
    if (line.find(text) != std::string::npos) ++n;
  }
  return n;
}

bool LogSink::Flush() {
  // Twice: lines that jobs of the LOG queue log themselves are queued
  // behind the first marker.
  return FlushOnce() && FlushOnce();
}

bool LogSink::FlushOnce() {
  std::string marker;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    marker = "flush-marker-" + std::to_string(++flushes_);
  }
  IMCoreCtx::GetInstance().LOGGER_LOG(kLogError, nullptr, 0, nullptr, nullptr, marker);
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, kWaitLimit, [&] {
    for (const std::string& line : lines_) {
      // The newline closes the marker. Without it "flush-marker-1" would also be found in the line
      // of "flush-marker-10".
      if (line.find(marker + "\n") != std::string::npos) return true;
    }
    return false;
  });
}

void CoreTest::SetUp() {
  IMCoreCtx::GetInstance().resetForTesting();
  plat::MainLoop::main().resetForTesting();
  plat::MainLoop::main().bindToCurrentThread();
  clock_ = std::make_shared<plat::ManualClock>();
  scopedClock_ = std::make_unique<plat::ScopedClock>(clock_);
}

// Resetting the context comes first so that its workers can stop; JoinAll would otherwise wait for
// them without end. The manual clock is removed last, when no joined worker can read it any more.
void CoreTest::TearDown() {
  IMCoreCtx::GetInstance().resetForTesting();
  env_.JoinAll();
  plat::MainLoop::main().resetForTesting();
  scopedClock_.reset();
}

void CoreTest::StartCore() {
  ctx().LOGGER_SETLOGCBLEVEL("DEBUG");
  ctx().LOGGER_INIT(::testing::TempDir() + "imcore_test", "ERROR", false, new SinkCallback(sink_));
  ctx().InitOpenIM("", ::testing::TempDir(), &env_);
}

void CoreTest::SignIn(const std::string& identifier, const std::string& tinyId) {
  ctx().DisableStorage();
  ASSERT_TRUE(ctx().InitUser(1400000001, "884", "1400000001", identifier, tinyId, "a2-bytes", "",
                             "", nullptr, FriendshipProxyConfig(), GroupAssistantConfig(),
                             nullptr));
  // The ready call comes on the main thread.
  ASSERT_TRUE(PumpUntil([&] {
    // Any status of this identifier ends the wait, unlike WaitForLoginStatus, which asks for 1.
    // LoginStatuses() gives a copy, so no lock is held while the loop is pumped.
    for (const auto& [who, status] : env_.LoginStatuses()) {
      if (who == identifier) return true;
    }
    return false;
  }));
  SsoCall keys;
  ASSERT_TRUE(env_.TakeSso("IMBDH.GetKeyAndIp", &keys));
  keys.closure->OnError(6012, "not answered in tests");
  keys.closure->Release();
  FailOwnProfileFetch();
}

void CoreTest::FailOwnProfileFetch() {
  // The request leaves from the "Task" queue once the main thread has run
  // the sign-in's ready step: pump in short slices until it is out.
  auto sent = [&] {
    SsoCall call;
    for (size_t i = 0; i < env_.SsoCount(); ++i) {
      // i is below the current count, so this returns at once instead of waiting for a call to
      // come.
      if (env_.WaitForSso(i, &call) && call.command == "Sns.FriendGetList_PB") return true;
    }
    return false;
  };
  // Taken from the steady clock, because the manual clock stands still unless the test moves it.
  const auto limit = std::chrono::steady_clock::now() + kWaitLimit;
  while (!sent() && std::chrono::steady_clock::now() < limit) {
    // The predicate never holds, so each round pumps for 2 ms and then looks again. Waiting in
    // TakeSso right away would block the main thread, and the step that leads to the request could
    // not run.
    plat::MainLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(2));
  }
  SsoCall ownProfile;
  ASSERT_TRUE(env_.TakeSso("Sns.FriendGetList_PB", &ownProfile));
  ownProfile.closure->OnError(6012, "not answered in tests");
  ownProfile.closure->Release();
}

bool CoreTest::PumpUntil(const std::function<bool()>& done) {
  return plat::MainLoop::main().runUntil(done, kWaitLimit);
}

}  // namespace imcore::testing
