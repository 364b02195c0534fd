/*
 * unique_ptr deleters tie each libpq connection, result and cancel object to the libpq call that
 * frees it, so each is released when its owner goes out of scope.
 */
#pragma once

#include <libpq-fe.h>
#include <memory>

// Owners of libpq objects.
struct TPgConnectionFinish
{
    void operator()(PGconn *connection) const noexcept { PQfinish(connection); }
};
using TPgConnection = std::unique_ptr<PGconn, TPgConnectionFinish>;

struct TPgResultClear
{
    void operator()(PGresult *result) const noexcept { PQclear(result); }
};
using TPgResult = std::unique_ptr<PGresult, TPgResultClear>;

struct TPgCancelFree
{
    void operator()(PGcancel *cancel) const noexcept { PQfreeCancel(cancel); }
};
using TPgCancel = std::unique_ptr<PGcancel, TPgCancelFree>;
