// StorageNotices: tells the person, in the application's words, what the
// device's storage did to what they do: that it is full (once each time it
// fills, as the platform's StorageTrouble reports it) and that the chat
// history kept on this device could not be read (the IM kit set its store
// aside). Each is an alert with the confirm button. Process-wide, main
// thread; started at launch.
#pragma once

class StorageNotices {
 public:
  static StorageNotices& sharedInstance();
  // Watches for a full disk from now on (once).
  void start();
  // The alert that the history on this device could not be read.
  void showHistoryUnreadable();

  // The texts' keys in the "Localizable" table.
  static constexpr const char* kStorageFullKey = "存储空间已满";
  static constexpr const char* kHistoryUnreadableKey = "本设备上的聊天记录无法读取";

 private:
  StorageNotices() = default;
  bool started_ = false;
};
