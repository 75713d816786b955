#pragma once

#include "core/DateTime.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The process-wide format settings: every number-to-text and text-to-number of the system and
// every date shown without a format of its own goes through them. Set once at load time and
// read from any thread. Date patterns use the letters of FormatDateTime (DateTimeFormat.h).
struct FormatSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longDateFormat = QStringLiteral("dddd, d 'de' mmmm 'de' yyyy");
    QString shortTimeFormat = QStringLiteral("hh:nn");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    // Monday first.
    QStringList shortDayNames = {QStringLiteral("seg"), QStringLiteral("ter"), QStringLiteral("qua"),
                                 QStringLiteral("qui"), QStringLiteral("sex"), QStringLiteral("sáb"),
                                 QStringLiteral("dom")};
    QStringList longDayNames = {QStringLiteral("segunda-feira"), QStringLiteral("terça-feira"),
                                QStringLiteral("quarta-feira"), QStringLiteral("quinta-feira"),
                                QStringLiteral("sexta-feira"), QStringLiteral("sábado"),
                                QStringLiteral("domingo")};
    QStringList shortMonthNames = {QStringLiteral("jan"), QStringLiteral("fev"), QStringLiteral("mar"),
                                   QStringLiteral("abr"), QStringLiteral("mai"), QStringLiteral("jun"),
                                   QStringLiteral("jul"), QStringLiteral("ago"), QStringLiteral("set"),
                                   QStringLiteral("out"), QStringLiteral("nov"), QStringLiteral("dez")};
    QStringList longMonthNames = {QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QStringLiteral("março"),
                                  QStringLiteral("abril"), QStringLiteral("maio"), QStringLiteral("junho"),
                                  QStringLiteral("julho"), QStringLiteral("agosto"), QStringLiteral("setembro"),
                                  QStringLiteral("outubro"), QStringLiteral("novembro"), QStringLiteral("dezembro")};

    // The settings in force now (a copy, safe on any thread) and their replacement.
    static FormatSettings current();
    static void setCurrent(const FormatSettings &settings);
    // The computer's own separators and names, with the date and time patterns above.
    static FormatSettings fromSystemLocale();

    QString formatDate(const QDate &date) const;                 // short date format
    // Short date, then the long time unless it is midnight: "22/03/2024 14:05:09".
    QString formatDateTime(const DateTime &value) const;

    // A number in its shortest general form, 15 significant digits: 12,5 or 1E20 or 1E-5
    // (no thousands grouping).
    QString formatNumber(double value) const;
    // Fixed-point with the given decimals, optionally grouped: 1.234.567,89.
    QString formatFixed(double value, int decimals, bool groupThousands = false) const;

    // Text to number with this decimal separator: optional sign, digits, optional decimals and
    // exponent; blanks around are allowed, thousands separators are not.
    std::optional<double> parseNumber(const QString &text) const;
    std::optional<qint64> parseInteger(const QString &text) const;
    // A date in the short date order ("22/03/2024", also with '-' or '.'), optionally followed by
    // a time ("14:05", "14:05:09", "14:05:09.250"); an ISO date "2024-03-22[T]14:05:09"; or a time
    // alone (day 0). Two-digit years are 2000-2049 and 1950-1999.
    std::optional<DateTime> parseDateTime(const QString &text) const;
};
