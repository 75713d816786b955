/*
 * Copies a query's rows into memory, so that a report can read the records in any order, and
 * repeatedly, without moving the query. Cells are looked up by record number and column name.
 */
#include "ui/ReportData.h"

#include "db/Query.h"

ReportData::ReportData(QStringList fields, std::vector<std::vector<Variant>> rows)
    : fields_(std::move(fields)), rows_(std::move(rows))
{
}

ReportData ReportData::fromQuery(Query &query)
{
    std::vector<std::vector<Variant>> rows;
    rows.reserve(std::size_t(query.recordCount()));
    const int columns = int(query.columns().size());
    for (qsizetype row = 0; row < query.recordCount(); ++row) {
        query.moveTo(row);
        std::vector<Variant> values;
        values.reserve(std::size_t(columns));
        for (int column = 0; column < columns; ++column)
            values.push_back(query.value(column));
        rows.push_back(std::move(values));
    }
    query.first();
    return ReportData(query.columnNames(), std::move(rows));
}

Variant ReportData::value(int record, const QString &field) const
{
    // The search stops at the first match, so of two columns with equal names the left one is
    // used.
    qsizetype column = -1;
    for (qsizetype i = 0; i < fields_.size() && column < 0; ++i) {
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0)
            column = i;
    }
    // The record is checked before its row is indexed. The row's own length is checked too,
    // because the constructor accepts rows shorter than the field list.
    if (record < 0 || record >= recordCount() || column < 0 || column >= qsizetype(rows_[std::size_t(record)].size()))
        return Variant(Variant::null);
    return rows_[std::size_t(record)][std::size_t(column)];
}
