#pragma once

#include <QString>

// The statements of the system are written for the ERP's Oracle database. On a PostgreSQL
// connection (the ERP database with its Oracle compatibility layer) a few forms are adapted,
// in code only, never inside literals, quoted identifiers or comments:
//   name.NEXTVAL                      -> nextval('name')
//   SYSDATE                           -> sysdate()
//   schema.pkg_name.routine           -> pkg_name.routine, with () added when no argument list follows
//   BEGIN routine(args); END;         -> CALL routine(args)      (a block that only calls one routine)
//   DELETE table                      -> DELETE FROM table
enum class SqlDialect { Oracle, PostgreSQL };

QString adaptSql(const QString &sql, SqlDialect dialect);
QString adaptSqlToPostgres(const QString &sql);
