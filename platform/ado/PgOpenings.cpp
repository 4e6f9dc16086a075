#include "platform/ado/PgOpenings.h"

#include <dlfcn.h>
#include <libpq-fe.h>

// The driver's connect call, heard on its way to libpq: the next definition
// after this library's own is libpq's. Only a connection that stands is
// heard of: one that failed is finished by its opener at once.
extern "C" __attribute__((visibility("default"))) PGconn *PQconnectdbParams(const char *const *keywords,
                                                                           const char *const *values,
                                                                           int expandDbname)
{
    using Connect = PGconn *(*)(const char *const *, const char *const *, int);
    static const auto libpqConnect = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "PQconnectdbParams"));
    if (!libpqConnect)
        return nullptr;
    PGconn *conn = libpqConnect(keywords, values, expandDbname);
    if (conn && PQstatus(conn) == CONNECTION_OK)
        ado::PgOpenings::opened(conn);
    return conn;
}
