// A few PostgreSQL connections shared by a server's threads. A connection
// that broke (the database restarted) is dropped and made again on the next
// use, so requests fail cleanly while it is away and work once it is back.
#pragma once
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include <pqxx/pqxx>

namespace zs {

class PgPool {
 public:
  PgPool(std::string url, int size);
  // Runs `f` with a connection; database failures become StoreUnavailable.
  void with(const std::function<void(pqxx::connection&)>& f);
  const std::string& url() const { return url_; }

 private:
  std::string url_;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::unique_ptr<pqxx::connection>> free_;
  int out_ = 0, size_;
};

// Runs `f` with `conn`, making it first when there is none; a broken one is
// dropped. Failures become StoreUnavailable.
void with_connection(std::unique_ptr<pqxx::connection>& conn, const std::string& url,
                     const std::function<void(pqxx::connection&)>& f);

}  // namespace zs
