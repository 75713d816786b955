#pragma once

#include "core/Variant.h"

#include <QStringList>

#include <vector>

class Query;

// The records a report prints: named columns and rows of values, read from a query when the
// report is prepared.
class ReportData {
public:
    ReportData() = default;
    ReportData(QStringList fields, std::vector<std::vector<Variant>> rows);

    // Every row of an open query; the query's current row is left on its first row.
    static ReportData fromQuery(Query &query);

    int recordCount() const { return int(rows_.size()); }
    const QStringList &fields() const { return fields_; }
    // The value of a column (any case) of a record; null for an unknown column or record.
    Variant value(int record, const QString &field) const;

private:
    QStringList fields_;
    std::vector<std::vector<Variant>> rows_;
};
