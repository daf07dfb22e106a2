#pragma once
// The database drivers this build has, behind one factory: the layer above
// the drivers, and the only part of the database layer that knows them all.

#include <functional>
#include <memory>

#include "db/connection.h"
#include "platform/text.h"

namespace rt::db {

// A new, unopened connection of the named driver ("sqlite", "odbc"); throws
// DbError for a driver this build does not have.
std::unique_ptr<Connection> CreateConnection(StringView driver);

// Wraps every connection CreateConnection makes from now on: tests put
// faults between the framework and a real driver with it. An empty function
// removes the wrapper; none is installed unless a test installs one.
using ConnectionDecorator = std::function<std::unique_ptr<Connection>(std::unique_ptr<Connection>)>;
void SetConnectionDecorator(ConnectionDecorator decorator);

// Creates the database layer's process-wide state now (the embedded
// sessions' registry of processes and procedures), so that it outlives
// whatever is created after it: the framework calls this before it makes
// the pool whose states close through that registry when they go.
void PrepareDatabaseLayer() noexcept;

// The SQL Server client driver of this machine is chosen once, when the
// session adapter's unit starts, and forgotten when it stops; connections
// made outside that span look it up themselves. Nothing without ODBC.
void ChooseSqlServerDriver();
void ForgetSqlServerDriver() noexcept;

}  // namespace rt::db
