/*
 * Writes a date-time as text by walking a pattern from left to right. A writer object holds the
 * position, the output and the last field letter, which decides whether an 'm' means month or
 * minutes. Each step consumes one quoted text, marker, run of equal letters or single character.
 * Fields that stand for a whole format of the settings are written by a second writer with the
 * same value.
 */
#include "core/DateTimeFormat.h"

#include <QDateTime>

namespace {

// The width is a minimum: 5 with two digits gives "05", while a longer number is not cut.
QString number(int value, int minDigits)
{
    return QString::number(value).rightJustified(minDigits, QLatin1Char('0'));
}

// Near the end of the pattern mid() returns a shorter text, which cannot be equal, so callers need
// no bounds check.
bool startsWithAt(const QString &pattern, qsizetype at, QLatin1StringView text)
{
    return pattern.mid(at, text.size()).compare(text, Qt::CaseInsensitive) == 0;
}

// Whether a 12-hour marker (am/pm or a/p) appears outside quotes from the given position on.
bool twelveHourMarkerFollows(const QString &pattern, qsizetype from)
{
    // A null character means outside quotes; otherwise it holds the quote that must close the
    // text, so the other quote character inside is plain text.
    QChar openQuote;
    for (qsizetype i = from; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (!openQuote.isNull()) {
            if (c == openQuote)
                openQuote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            openQuote = c;
        } else if (startsWithAt(pattern, i, QLatin1StringView("am/pm")) || startsWithAt(pattern, i, QLatin1StringView("a/p"))) {
            return true;
        }
    }
    return false;
}

// Good for one write(), since position and output are not reset. Pattern and settings are held by
// reference and must outlive the writer.
class DateTimeWriter {
public:
    DateTimeWriter(const QString &pattern, DateTime value, const FormatSettings &settings)
        : pattern_(pattern), value_(value), date_(value.toQDate()), time_(value.toQTime()), settings_(settings)
    {
    }

    QString write()
    {
        while (at_ < pattern_.size())
            writeNextToken();
        return out_;
    }

private:
    // Length of the run of this letter at the current position in either case, so "Dd" counts as
    // two.
    int countOf(QChar letter) const
    {
        qsizetype end = at_;
        while (end < pattern_.size() && pattern_[end].toLower() == letter)
            ++end;
        return static_cast<int>(end - at_);
    }

    void writeNextToken()
    {
        const QChar c = pattern_[at_];
        const QChar letter = c.toLower();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            return writeQuoted(c);
        // Markers are tested before single letters; otherwise the 'm' of "am/pm" would be written
        // as a month.
        if (startsWithAt(pattern_, at_, QLatin1StringView("am/pm")))
            return writeMarker(5, QStringLiteral("am"), QStringLiteral("pm"));
        if (startsWithAt(pattern_, at_, QLatin1StringView("a/p")))
            return writeMarker(3, QStringLiteral("a"), QStringLiteral("p"));
        if (letter.isLetter() && QStringLiteral("dmyhnsztc").contains(letter)) {
            const int count = countOf(letter);
            QChar token = letter;
            // Separators leave lastToken_ alone, so in "hh:mm" the 'm' still follows the hour and
            // means minutes, while in "dd/mm" it is the month.
            if (token == QLatin1Char('m') && lastToken_ == QLatin1Char('h'))
                token = QLatin1Char('n');
            lastToken_ = token;
            // The position moves past the run before the field is written, because displayHour
            // looks for a marker from there on.
            at_ += count;
            return writeField(token, count);
        }
        // A copied letter also ends the link to the hour: in "h x mm" the "mm" is the month.
        if (c.isLetter())
            lastToken_ = letter;
        ++at_;
        if (c == QLatin1Char('/'))
            out_ += settings_.dateSeparator;
        else if (c == QLatin1Char(':'))
            out_ += settings_.timeSeparator;
        else
            out_ += c;
    }

    void writeQuoted(QChar quote)
    {
        const qsizetype end = pattern_.indexOf(quote, at_ + 1);
        // Without a closing quote the rest of the pattern is copied; the position then lies one
        // past the end, which the loop in write() accepts as finished.
        const qsizetype stop = end < 0 ? pattern_.size() : end;
        out_ += pattern_.mid(at_ + 1, stop - at_ - 1);
        at_ = stop + 1;
    }

    // The marker keeps the letter case of the pattern: "AM/PM" gives "PM".
    void writeMarker(int length, const QString &morning, const QString &afternoon)
    {
        // The first letter alone decides the case of the whole marker.
        const bool upper = pattern_[at_].isUpper();
        const QString marker = time_.hour() < 12 ? morning : afternoon;
        out_ += upper ? marker.toUpper() : marker;
        // An 'm' after the marker is a month again, even when an hour came before it.
        lastToken_ = QLatin1Char('a');
        at_ += length;
    }

    void writeField(QChar token, int count)
    {
        switch (token.unicode()) {
        case 'd': return writeDay(count);
        case 'm': return writeMonth(count);
        // For 2024, "y" and "yy" both give "24", and three or more letters give "2024".
        case 'y': out_ += count <= 2 ? number(date_.year() % 100, 2) : number(date_.year(), 4); return;
        // Longer runs are capped: "hhh" writes the same as "hh".
        case 'h': out_ += number(displayHour(), std::min(count, 2)); return;
        case 'n': out_ += number(time_.minute(), std::min(count, 2)); return;
        case 's': out_ += number(time_.second(), std::min(count, 2)); return;
        case 'z': out_ += number(time_.msec(), std::min(count, 3)); return;
        case 't': out_ += nested(count == 1 ? settings_.shortTimeFormat : settings_.longTimeFormat); return;
        case 'c': writeShortDateAndTime(); return;
        }
    }

    void writeDay(int count)
    {
        // Qt numbers Monday as 1, so the name lists start with Monday at index 0; value() gives an
        // empty text when a name is absent.
        const int weekday = date_.dayOfWeek() - 1;
        switch (count) {
        case 1:
        case 2: out_ += number(date_.day(), count); return;
        case 3: out_ += settings_.shortDayNames.value(weekday); return;
        case 4: out_ += settings_.longDayNames.value(weekday); return;
        case 5: out_ += nested(settings_.shortDateFormat); return;
        default: out_ += nested(settings_.longDateFormat); return;
        }
    }

    void writeMonth(int count)
    {
        const int month = date_.month();
        if (count <= 2)
            out_ += number(month, count);
        else
            out_ += (count == 3 ? settings_.shortMonthNames : settings_.longMonthNames).value(month - 1);
    }

    int displayHour() const
    {
        const int hour = time_.hour();
        // Only a marker after the hour switches to the 12-hour clock; one placed before it has no
        // effect here.
        if (!twelveHourMarkerFollows(pattern_, at_))
            return hour;
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        return hour % 12 == 0 ? 12 : hour % 12;
    }

    void writeShortDateAndTime()
    {
        out_ += nested(settings_.shortDateFormat);
        // The time is already rounded to the millisecond, so it is left out only when it rounds to
        // exactly midnight.
        if (time_ != QTime(0, 0))
            out_ += QLatin1Char(' ') + nested(settings_.longTimeFormat);
    }

    // A new writer starts with its own position and last letter, so the inner format neither sees
    // nor changes the outer state, and 12-hour markers count only within their own pattern.
    QString nested(const QString &pattern) const
    {
        return DateTimeWriter(pattern, value_, settings_).write();
    }

    const QString &pattern_;
    const DateTime value_;
    const QDate date_;
    const QTime time_;
    const FormatSettings &settings_;
    QString out_;
    qsizetype at_ = 0;
    QChar lastToken_;
};

} // namespace

QString FormatDateTime(const QString &pattern, DateTime value)
{
    return FormatDateTime(pattern, value, FormatSettings::current());
}

QString FormatDateTime(const QString &pattern, DateTime value, const FormatSettings &settings)
{
    return DateTimeWriter(pattern, value, settings).write();
}
