// AVPairfinshViewController: the lesson-end evaluation screen. The lesson
// list and its cells open it for a lesson not yet evaluated and set what
// the lesson was: its length in minutes, how the screen closes (YES:
// dismissed, NO: popped), the roles, the teacher, the lesson record, the
// amounts paid, unpaid and in total (fen texts), whether a back button
// shows, and the block the screen runs once the server accepted the
// evaluation. The evaluation form comes with the one-to-one lessons; until
// then the screen shows only its title and sends nothing, so the block is
// never run by it. Held by std::shared_ptr; main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/core/BaseViewController.h"

class AVPairfinshViewController : public BaseViewController {
 public:
  int64_t time() const { return time_; }
  void setTime(int64_t minutes) { time_ = minutes; }
  bool entryStyle() const { return entryStyle_; }
  void setEntryStyle(bool dismisses) { entryStyle_ = dismisses; }
  bool isteacher() const { return isteacher_; }
  void setIsteacher(bool on) { isteacher_ = on; }
  const std::string& teacher_id() const { return teacher_id_; }
  void setTeacher_id(const std::string& uid) { teacher_id_ = uid; }
  const std::string& strroomcode() const { return strroomcode_; }
  void setStrroomcode(const std::string& recordId) { strroomcode_ = recordId; }
  const std::string& payment() const { return payment_; }
  void setPayment(const std::string& fen) { payment_ = fen; }
  const std::string& unpay() const { return unpay_; }
  void setUnpay(const std::string& fen) { unpay_ = fen; }
  const std::string& total_price() const { return total_price_; }
  void setTotal_price(const std::string& fen) { total_price_ = fen; }
  bool needBackBtn() const { return needBackBtn_; }
  void setNeedBackBtn(bool on) { needBackBtn_ = on; }
  // Run after the server accepted the evaluation (code 0).
  const std::function<void()>& voidblock() const { return voidblock_; }
  void setVoidblock(std::function<void()> block) { voidblock_ = std::move(block); }

  void viewDidLoad() override;

 private:
  int64_t time_ = 0;
  bool entryStyle_ = false;
  bool isteacher_ = false;
  std::string teacher_id_;
  std::string strroomcode_;
  std::string payment_;
  std::string unpay_;
  std::string total_price_;
  bool needBackBtn_ = false;
  std::function<void()> voidblock_;
};
