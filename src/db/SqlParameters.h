#pragma once

#include <QString>
#include <QStringList>

// A statement text with its `:name` parameters replaced by positional `?` markers.
// `names` holds, in order, the name behind each marker (upper case: names match in any case);
// a name used twice appears twice; `writtenNames` holds the same names as the statement writes
// them, for messages. `:=`, `::`, literals, quoted identifiers and comments are
// left alone. `numberedText` has PostgreSQL's `$1`, `$2`, ... in place of the markers.
struct ParsedSql {
    QString text;
    QStringList names;
    QStringList writtenNames;
    QString numberedText;
};

ParsedSql parseSqlParameters(const QString &sql);
