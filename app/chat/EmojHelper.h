// EmojHelper: the fixed table of the emoji keyboard, 165 single-code-point
// emoji in keyboard order, and the test whether a text begins with an
// emoji (the delete key removes such a character whole). Emoji travel as
// ordinary characters in message texts. The one instance is made on first
// use, once even under concurrent first calls, and never changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class EmojInfo {
 public:
  // The emoji character (UTF-8).
  std::string emjStr;
  // Declared for the keyboard; the table leaves them empty.
  std::string imageName;
  std::string codeID;
  // The entry's position in the table.
  uint64_t index = 0;
};

class EmojHelper {
 public:
  static EmojHelper& shareInstance();
  // Null beyond the table.
  static std::shared_ptr<EmojInfo> emojAtIndex(size_t index);
  static size_t emojCount();
  // Whether the text (at least one UTF-16 unit) begins with an emoji.
  static bool isEmojStr(const std::string& text);
  // The same on UTF-16 units (the delete key passes the text's last two).
  static bool isEmojStr(std::u16string_view units);

  const std::vector<std::shared_ptr<EmojInfo>>& emojList() const { return emojList_; }

 private:
  EmojHelper();
  void createEmojiList();

  std::vector<std::shared_ptr<EmojInfo>> emojList_;
};
