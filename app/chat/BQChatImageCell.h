// BQChatImageCell: the picture row. Until the picture and voice rows are
// built only its row height exists: a picture scaled to 200 points wide,
// at most 200 high and at least 45, plus 30 (a picture whose size is not
// known yet counts 0 high; its file is not read for its size).
#pragma once

class BQChatImageModel;

class BQChatImageCell {
 public:
  static double heightForModel(const BQChatImageModel& model);
};
