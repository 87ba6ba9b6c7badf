// SuperStudentMgr: the super-student feature's application-server calls
// (the product list, the purchase, a teacher's super-student list, marking
// that list read) and the purchase road the chat, the lessons, the live
// rooms and the profile pages start with one call: the teacher's record,
// the products, the confirmation card (BecomeSuperStudent) with the first
// product, then by the purchase's answer a success toast and the
// completion with the group id, the recharge screen (306: balance too low;
// leaving it shows the same card again), or a toast. The client never
// compares the balance with the price: the server does. Keeps the product
// list (each successful reply's products replace what it held) and, weakly,
// the card shown last. Process-wide; main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/CommonBusinessMgr.h"
#include "app/course/SuperStudentModel.h"

class BaseViewController;
class BecomeSuperStudent;

class SuperStudentMgr : public CommonBusinessMgr {
 public:
  using ProductsBlock = std::function<void(const std::vector<std::shared_ptr<ProductModel>>& products)>;
  // The purchase's group id (an empty text when the reply had no content).
  using GroupBlock = std::function<void(const std::string& groupId)>;
  using ReplyBlock = std::function<void(const Json::Value& reply)>;

  static constexpr const char* kClassName = "SuperStudentMgr";
  static constexpr int64_t kProductCacheSeconds = 60;
  static constexpr int32_t kDefaultPageSize = 20;
  static constexpr int kBalanceTooLowCode = 306;
  static constexpr int kNotActivatedCode = 801;
  static constexpr int kNoNeedToBuyCode = 802;

  static SuperStudentMgr& sharedInstance();

  // GET "superstudent/trade/getProductList" (60 s response cache): code 0
  // puts the products of a list "content" into productList and completes
  // with it; another code fails with "msg", a transport failure with its
  // text.
  RequestHandle loadProduct(ProductsBlock completion, FaildBlock faild);
  // POST "superstudent/trade/buyProduct": every reply whole to
  // `completion`; a transport failure's text to `faild`.
  RequestHandle buyProduct(const std::string& productId, const std::string& studentUid,
                           const std::string& teacherUid, CompletionBlock completion, FaildBlock faild);
  // GET "superstudent/relation/getSuperstudentList": "create_time" the
  // paging time ("-1" without one), "page_size" (20 for 0). Code 0 loads
  // the entries' users first and completes with the whole reply; another
  // code fails with the whole reply, a transport failure with its text.
  RequestHandle loadSupuerStudent(const std::string& teacherUid, const std::optional<std::string>& lastTime,
                                  int32_t pageSize, CompletionBlock completion, CommonFaildBlock faild);
  // GET "superstudent/relation/readSuperstudent"; either block may be null.
  RequestHandle readSuperStudent(CompletionBlock completion, FaildBlock faild);

  // The purchase road from `vc` (null: no opener; the recharge screen is
  // then presented in a navigation screen of its own).
  void showSuperStudentWithTid(const std::string& tid, const std::shared_ptr<BaseViewController>& vc,
                               GroupBlock completionBlock);
  // The road's first steps: the teacher, the products, the card shown with
  // `handler` as its option.
  void initSuperStudentWithTid(const std::string& tid, const std::shared_ptr<BaseViewController>& vc,
                               ReplyBlock handler);

  const std::vector<std::shared_ptr<ProductModel>>& productList() const { return productList_; }
  std::shared_ptr<BecomeSuperStudent> becomeSuperStudent() const { return becomeSuperStudent_.lock(); }
  // The teacher the road was last started for.
  const std::string& lastTid() const { return lastTid_; }
  void resetForTesting();

 private:
  SuperStudentMgr() = default;
  Json::Value signedInParams() const;
  void purchaseAnswered(const Json::Value& reply, const std::weak_ptr<BaseViewController>& vc,
                        const GroupBlock& completion);

  std::vector<std::shared_ptr<ProductModel>> productList_;
  std::weak_ptr<BecomeSuperStudent> becomeSuperStudent_;
  std::string lastTid_;
};
