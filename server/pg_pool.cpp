/*
 * Lends database connections to threads and turns libpqxx failures into StoreUnavailable. with()
 * takes a free connection or an empty slot. with_connection then opens one if the slot is empty,
 * runs the caller's function and drops a broken connection, and the local Back returns whatever is
 * left and wakes a waiter.
 */
#include "pg_pool.h"
#include "store.h"

namespace zs {

void with_connection(std::unique_ptr<pqxx::connection>& conn, const std::string& url,
                     const std::function<void(pqxx::connection&)>& f) {
  try {
    if (conn && !conn->is_open()) conn.reset();
    if (!conn) conn = std::make_unique<pqxx::connection>(url);
    f(*conn);
  } catch (const pqxx::broken_connection& e) {
    conn.reset();
    throw StoreUnavailable(std::string("database connection lost: ") + e.what());
  } catch (const pqxx::sql_error& e) {
    // A server shutting down ends sessions with an error of its own: start afresh.
    if (!conn || !conn->is_open()) conn.reset();
    throw StoreUnavailable(std::string("database: ") + e.what());
  } catch (const pqxx::failure& e) {
    conn.reset();
    throw StoreUnavailable(std::string("database: ") + e.what());
  }
}

PgPool::PgPool(std::string url, int size) : url_(std::move(url)), size_(size) {}

void PgPool::with(const std::function<void(pqxx::connection&)>& f) {
  std::unique_ptr<pqxx::connection> conn;
  {
    std::unique_lock lock(m_);
    // Free plus lent connections stay at size_ or below, as an empty slot is taken just when none
    // is free.
    cv_.wait(lock, [&] { return !free_.empty() || out_ < size_; });
    if (!free_.empty()) {
      conn = std::move(free_.back());
      free_.pop_back();
    }
    ++out_;
  }
  struct Back {
    PgPool& p;
    std::unique_ptr<pqxx::connection>& c;
    ~Back() {
      {
        std::lock_guard lock(p.m_);
        --p.out_;
        if (c) p.free_.push_back(std::move(c));
      }
      p.cv_.notify_one();
    }
  } back{*this, conn};
  with_connection(conn, url_, f);
}

}  // namespace zs
