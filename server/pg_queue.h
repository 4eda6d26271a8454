// Proof checks as jobs in a PostgreSQL table that every server process
// sharing the database takes from (SELECT ... FOR UPDATE SKIP LOCKED): a
// request puts its job in and waits for the answer; any process's checker
// threads run it. A checker that dies mid-check lets go of its job's lock
// with its connection, and the job is taken again.
#pragma once
#include <memory>
#include <string>
#include "check_queue.h"

namespace zs {

std::unique_ptr<CheckQueue> open_postgres_queue(const std::string& url, const ProofChecker& checker, int workers,
                                                int waiting);

}  // namespace zs
