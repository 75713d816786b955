#pragma once

#include "db/Query.h"
#include "support/ErpTestDatabase.h"
#include "support/HostHandle.h"

#include <unistd.h>

// A fresh ERP database for the host boundary. The library's data module owns the alias
// Data_Base, so the test's own statements go through an alias of their own.
class HostTestDatabase : public ErpTestDatabase {
public:
    HostTestDatabase() : ErpTestDatabase(QStringLiteral("HOST_TEST_%1").arg(getpid())) {}
};
