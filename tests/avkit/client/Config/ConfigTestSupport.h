// Test support for the AV configuration: values built from JSON text,
// compared deeply and shown as text; the listeners of the control
// configuration's cache and update, recording what they hear and on which
// thread; files of the test's Documents folder.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/xpthread.h"
#include "avkit/client/CWorkTaskHelp.h"
#include "avkit/client/Config/AVConfigConvert.h"
#include "avkit/client/Config/AVConfigValue.h"
#include "avkit/client/Config/AVControlConfig.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/MainLoop.h"

namespace configtest {

using corvane::av::AVConfigValue;

// Whether two trees hold the same types, payloads and keys.
inline bool ValuesEqual(const AVConfigValue& a, const AVConfigValue& b) {
  if (a.GetType() != b.GetType()) return false;
  switch (a.GetType()) {
    case AVConfigValue::kNone:
      return true;
    case AVConfigValue::kBool:
      return a.GetBool() == b.GetBool();
    case AVConfigValue::kString:
      return a.GetString() == b.GetString();
    case AVConfigValue::kInt:
      return a.GetInt() == b.GetInt();
    case AVConfigValue::kDouble:
      return a.GetDouble() == b.GetDouble();
    case AVConfigValue::kMap: {
      const std::vector<std::string> keys = a.GetKeys();
      if (keys != b.GetKeys()) return false;
      for (const std::string& key : keys) {
        if (!ValuesEqual(a.Get(key), b.Get(key))) return false;
      }
      return true;
    }
  }
  return false;
}

// JSON text to a value through the converter (the text must parse).
inline AVConfigValue FromJson(const std::string& text) {
  Json::Value json;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &json, &errors)) << errors << text;
  AVConfigValue value;
  corvane::av::AVConfigJsonToValue(json, value);
  return value;
}

// A value as compact JSON, for messages.
inline std::string Text(const AVConfigValue& value) { return corvane::av::AVControlConfig::WriteDocument(value); }

// Everything a listener heard, in order, waited for in bounded real time.
class Events {
 public:
  void Add(const std::string& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
    cv_.notify_all();
  }
  std::vector<std::string> All() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  // Whether `count` events have come within the bound.
  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return events_.size() >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> events_;
};

// The cache's listener: "read", "read-error:0", "write", "write-error:0";
// notes whether each came on the shared default task thread.
class RecordingDelegate : public corvane::av::AVLocalConfig::Delegate {
 public:
  void OnReadComplete(corvane::av::AVLocalConfig*) override { Note("read"); }
  void OnReadError(corvane::av::AVLocalConfig*, int32_t error) override {
    Note("read-error:" + std::to_string(error));
  }
  void OnWriteComplete(corvane::av::AVLocalConfig*) override { Note("write"); }
  void OnWriteError(corvane::av::AVLocalConfig*, int32_t error) override {
    Note("write-error:" + std::to_string(error));
  }
  Events events;
  std::atomic<bool> all_on_task{true};

 private:
  void Note(const std::string& event) {
    const CWorkTaskHelp task(kWorkTaskDefault);
    if (!task.IsWorkThread()) all_on_task.store(false);
    events.Add(event);
  }
};

// The update's listener (counted, born with one reference, which Release
// drops); its results are read on the main thread.
class RecordingUpdate : public corvane::av::AVRemoteConfig::UpdateCallback {
 public:
  void OnUpdateComplete(int32_t result) override {
    results.push_back(result);
    all_on_main = all_on_main && plat::isMainThread();
  }
  std::vector<int32_t> results;
  bool all_on_main = true;
};

// A file of the test's Documents folder.
inline std::string DocumentsPath(const std::string& name) { return plat::AppPaths::documents() + "/" + name; }
inline std::optional<std::string> ReadDocumentsFile(const std::string& name) {
  return plat::FileManager::contentsOfFile(DocumentsPath(name));
}
inline void WriteDocumentsFile(const std::string& name, const std::string& bytes) {
  ASSERT_TRUE(plat::FileManager::writeAtomically(DocumentsPath(name), bytes));
}

}  // namespace configtest
