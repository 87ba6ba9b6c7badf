// UIAdapterUtil: sizes that differ between a pad and a phone.
#pragma once

class UIAdapterUtil {
 public:
  // The width of an item of the live room's super-student list: 50 on a
  // pad, 40 otherwise (also when the device cannot tell).
  static int getSuperStudentListItemWidth();
};
