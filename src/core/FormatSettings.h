#pragma once

#include <QChar>
#include <QDate>
#include <QString>

#include <optional>

// The process-wide format settings: every number-to-text and text-to-number of the system and
// every date shown without a format of its own goes through them. Set once at load time and
// read from any thread.
struct FormatSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");   // d, m, y letters as the system writes them

    // The settings in force now (a copy, safe on any thread) and their replacement.
    static FormatSettings current();
    static void setCurrent(const FormatSettings &settings);
    // The computer's own: its locale's separators and the short date above.
    static FormatSettings fromSystemLocale();

    QString formatDate(const QDate &date) const;
    // A number in its shortest general form, e.g. 12,5 or 1E20 (no thousands grouping).
    QString formatNumber(double value) const;
    // Text to number with this decimal separator; blanks around are allowed, nothing else.
    std::optional<double> parseNumber(const QString &text) const;
    std::optional<qint64> parseInteger(const QString &text) const;
};
