// SuperStudentService: the super-student requests of the loopback
// application server, over tables of its own (store module
// "superstudent"): the products on sale ("superstudent/trade/getProductList"),
// the purchase ("superstudent/trade/buyProduct": the signed-in student buys
// a teacher's product; its price is debited by the ledger once per
// teacher and student, the student is recorded under the teacher and the
// teacher's group id, when the local content has a group of his, is
// answered), a teacher's super students, newest first, paged by
// "create_time" ("superstudent/relation/getSuperstudentList", each entry
// the student's public record with the relation's times and read mark),
// and marking the signed-in teacher's list read
// ("superstudent/relation/readSuperstudent"). Every request must carry a
// valid sign-in (else 208). Seeds come once ever. Install it on the server
// like AccountService; answers run on the server's threads.
//
// Purchase codes: 306 the balance is below the price (nothing moves); 801
// the teacher is no teacher account; 802 the student already is his super
// student; 803 no such product; 804 a student uid other than the signed-in
// user, or the teacher himself.
#pragma once

#include <string>

#include <json/value.h>

namespace testnet {

class AppServer;
struct Answer;
struct RecordedRequest;

class SuperStudentService {
 public:
  static constexpr int kBalanceTooLowCode = 306;
  static constexpr int kNotATeacherCode = 801;
  static constexpr int kAlreadyCode = 802;
  static constexpr int kNoSuchProductCode = 803;
  static constexpr int kNotThisStudentCode = 804;

  explicit SuperStudentService(AppServer& server) : server_(server) {}

  // Creates the tables and adds the routes (signed).
  bool install(std::string* error);
  // {"products": [{"product_id", "money_amount" (fen), "valid_time"}],
  //  "relations": [{"teacher_uid", "student_uid", "create_time" (ms),
  //  "is_read"}]}; each product and relation once ever. The whole seed is
  // checked before anything is written.
  bool seed(const Json::Value& seed, std::string* error);
  bool seedFromFile(const std::string& path, std::string* error);
  // Whether the student is the teacher's super student.
  bool isSuperStudent(const std::string& teacherUid, const std::string& studentUid);

  Answer productList(const RecordedRequest& request);
  Answer buyProduct(const RecordedRequest& request);
  Answer superStudentList(const RecordedRequest& request);
  Answer readSuperStudents(const RecordedRequest& request);

 private:
  AppServer& server_;
};

}  // namespace testnet
