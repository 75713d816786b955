/*
 * Formats a double by working on its decimal digits as text, so that rounding follows the digits a
 * reader sees and not the binary fraction. FormatFloat splits the pattern, picks a section by
 * sign, scans it for its placeholder counts, rounds the digits to that many decimals and lets a
 * SectionWriter walk the same section again to produce the text. Zero is recognised only after
 * rounding, and may then switch to another section with its own layout. The scan and the writer
 * must agree on quotes and placeholders, since the writer relies on the counts.
 */
#include "core/NumberPattern.h"

#include <QStringList>

#include <cmath>

namespace {

bool isQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"');
}

// Splits at ';' outside quotes; at most three sections are used.
QStringList splitSections(const QString &pattern)
{
    // Starts with one empty section, so last() is valid from the first character on.
    QStringList sections(1);
    QChar openQuote;
    for (QChar c : pattern) {
        if (!openQuote.isNull()) {
            if (c == openQuote)
                openQuote = QChar();
        } else if (isQuote(c)) {
            openQuote = c;
        } else if (c == QLatin1Char(';')) {
            sections.append(QString());
            continue;
        }
        // The quotes stay in the section text, because the scan and the writer must also tell
        // literals from placeholders.
        sections.last().append(c);
    }
    return sections.mid(0, 3);
}

struct SectionLayout {
    int integerPlaceholders = 0;
    int minIntegerDigits = 0;
    int maxDecimals = 0;
    int minDecimals = 0;
    bool grouping = false;
};

SectionLayout scanSection(const QString &section)
{
    SectionLayout layout;
    int firstZero = -1;
    bool inDecimals = false;
    QChar openQuote;
    for (QChar c : section) {
        if (!openQuote.isNull()) {
            if (c == openQuote)
                openQuote = QChar();
            continue;
        }
        if (isQuote(c)) {
            openQuote = c;
        } else if (c == QLatin1Char('.')) {
            inDecimals = true;
        } else if (c == QLatin1Char(',')) {
            layout.grouping = true;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (inDecimals) {
                ++layout.maxDecimals;
                // The minimum reaches to the last '0', so a '#' before it counts too: "0.0#0#" has
                // at most 4 decimals and at least 3.
                if (c == QLatin1Char('0'))
                    layout.minDecimals = layout.maxDecimals;
            } else {
                if (c == QLatin1Char('0') && firstZero < 0)
                    firstZero = layout.integerPlaceholders;
                ++layout.integerPlaceholders;
            }
        }
    }
    // Every integer placeholder from the first '0' on is mandatory: "#,##0" has 4 placeholders
    // with the first '0' at index 3, so at least 1 digit; "0###" needs 4.
    if (firstZero >= 0)
        layout.minIntegerDigits = layout.integerPlaceholders - firstZero;
    return layout;
}

// The magnitude of a value as decimal digits, split at the decimal point.
struct DecimalDigits {
    QString integer;    // no leading zeros; empty for values below 1
    QString fraction;

    bool isZero() const
    {
        for (QChar c : integer + fraction) {
            if (c != QLatin1Char('0'))
                return false;
        }
        return true;
    }
};

DecimalDigits toDecimalDigits(double magnitude)
{
    // "d.dddddddddddddde+XX": 15 significant digits and the exponent.
    const QString scientific = QString::number(magnitude, 'e', 14);
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    const QString digits = scientific.left(1) + scientific.mid(2, e - 2);
    // The number of digits before the decimal point. 1234.5 has exponent 3, so 4: integer "1234",
    // fraction "5" followed by zeros.
    const int pointPosition = scientific.mid(e + 1).toInt() + 1;

    DecimalDigits result;
    if (pointPosition <= 0) {
        // For 0.05 the exponent is -2 and the position -1, so one zero goes in front and the
        // fraction starts "05".
        result.fraction = QString(-pointPosition, QLatin1Char('0')) + digits;
    } else if (pointPosition >= digits.size()) {
        // The 15 digits end before the units: 1E20 has position 21 and gets 6 zeros appended.
        result.integer = digits + QString(pointPosition - digits.size(), QLatin1Char('0'));
    } else {
        result.integer = digits.left(pointPosition);
        result.fraction = digits.mid(pointPosition);
    }
    return result;
}

// Adds one unit at the last digit, carrying to the left.
QString incremented(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = QLatin1Char('0');
    }
    // The digits were all nines, or there were none: "999" becomes "1000" and "" becomes "1".
    return QLatin1Char('1') + digits;
}

QString withoutLeadingZeros(const QString &digits)
{
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == QLatin1Char('0'))
        ++first;
    return digits.mid(first);
}

// Rounds half away from zero to the given number of decimals.
DecimalDigits rounded(DecimalDigits value, int decimals)
{
    if (value.fraction.size() > decimals) {
        const bool roundUp = value.fraction[decimals] >= QLatin1Char('5');
        value.fraction.truncate(decimals);
        if (roundUp) {
            // Integer and fraction are incremented as one string so that a carry crosses the
            // point. 9.995 to 2 decimals gives "999", then "1000", split from the right into "10"
            // and "00".
            const QString all = incremented(value.integer + value.fraction);
            value.integer = all.left(all.size() - decimals);
            value.fraction = all.right(decimals);
        }
    }
    value.fraction = value.fraction.leftJustified(decimals, QLatin1Char('0'));
    // Also turns the lone "0" of a value of zero into "", so that '#' writes nothing for it.
    value.integer = withoutLeadingZeros(value.integer);
    return value;
}

// Writes the digits into the section, placeholder by placeholder.
class SectionWriter {
public:
    SectionWriter(const SectionLayout &layout, DecimalDigits digits, const FormatSettings &settings)
        : layout_(layout), settings_(settings)
    {
        // Pads to the mandatory width but does not shorten a longer number.
        integer_ = digits.integer.rightJustified(layout.minIntegerDigits, QLatin1Char('0'));
        fraction_ = digits.fraction;
        // Drops the zeros that only '#' placeholders would show: 2.50 under "0.0#" keeps "5".
        while (fraction_.size() > layout.minDecimals && fraction_.endsWith(QLatin1Char('0')))
            fraction_.chop(1);
    }

    QString write(const QString &section)
    {
        QChar openQuote;
        for (QChar c : section) {
            if (!openQuote.isNull()) {
                if (c == openQuote)
                    openQuote = QChar();
                else
                    out_ += c;
            } else if (isQuote(c)) {
                openQuote = c;
            } else if (c == QLatin1Char(',')) {
                // Grouping was already noted by the scan, so the comma itself leaves no trace in
                // the text.
                continue;
            } else if (c == QLatin1Char('.') && !inDecimals_) {
                writeDecimalPoint();
            } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
                inDecimals_ ? writeDecimalPlaceholder() : writeIntegerPlaceholder();
            } else {
                out_ += c;
            }
        }
        return out_;
    }

private:
    void writeIntegerDigits(qsizetype from, qsizetype to)   // indexes into integer_, inclusive
    {
        const qsizetype length = integer_.size();
        for (qsizetype i = std::max<qsizetype>(from, 0); i <= to && i < length; ++i) {
            out_ += integer_[i];
            // Counted from the right end of the whole number, so grouping stays correct although
            // the digits are written over several calls: 1234567 gets separators after the 1 and
            // the 4.
            const qsizetype digitsLeft = length - 1 - i;
            if (layout_.grouping && digitsLeft > 0 && digitsLeft % 3 == 0)
                out_ += settings_.thousandSeparator;
        }
    }

    // Extra leading digits go to the first placeholder.
    void writeIntegerPlaceholder()
    {
        // Lines the digits up with the rightmost placeholder. With "00" and 1234 the offset is 2:
        // the first placeholder writes "123", the second "4". With "###0" and 5 it is -3, so the
        // first three write nothing.
        const qsizetype offset = integer_.size() - layout_.integerPlaceholders;
        const qsizetype index = integerPlaceholder_ + offset;
        writeIntegerDigits(integerPlaceholder_ == 0 ? 0 : index, index);
        ++integerPlaceholder_;
    }

    void writeDecimalPoint()
    {
        // A pattern such as ".00" has no placeholder to carry the integer digits, so they are
        // written here: 12.5 still shows its 12.
        if (layout_.integerPlaceholders == 0)
            writeIntegerDigits(0, integer_.size() - 1);
        inDecimals_ = true;
        // No separator is left dangling when the decimals were all trimmed: 3 under "0.##" gives
        // "3".
        if (!fraction_.isEmpty())
            out_ += settings_.decimalSeparator;
    }

    void writeDecimalPlaceholder()
    {
        if (decimalPlaceholder_ < fraction_.size())
            out_ += fraction_[decimalPlaceholder_];
        ++decimalPlaceholder_;
    }

    // Held by reference: the layout and settings must outlive the writer.
    const SectionLayout &layout_;
    const FormatSettings &settings_;
    QString integer_;
    QString fraction_;
    QString out_;
    bool inDecimals_ = false;
    int integerPlaceholder_ = 0;
    int decimalPlaceholder_ = 0;
};

// The values are indexes into the list from splitSections.
enum Section { Positive = 0, Negative = 1, Zero = 2 };

// The section's text, falling back to the positive one when missing or empty.
QString sectionOrPositive(const QStringList &sections, Section which)
{
    if (which < sections.size() && !sections[which].isEmpty())
        return sections[which];
    return sections[Positive];
}

} // namespace

QString FormatFloat(const QString &pattern, double value)
{
    return FormatFloat(pattern, value, FormatSettings::current());
}

QString FormatFloat(const QString &pattern, double value, const FormatSettings &settings)
{
    // Infinity and NaN have no decimal digits to place, so they bypass the pattern.
    if (pattern.isEmpty() || !std::isfinite(value))
        return settings.formatNumber(value);

    const QStringList sections = splitSections(pattern);
    const bool negative = value < 0;
    // A negative section of its own must bring its own sign: "0.00;(0.00)" shows -5 in parentheses
    // with no "-" added.
    const bool ownNegativeSection = negative && sections.size() > Negative && !sections[Negative].isEmpty();

    QString section = negative ? sectionOrPositive(sections, Negative) : sections[Positive];
    SectionLayout layout = scanSection(section);
    const DecimalDigits digits = rounded(toDecimalDigits(std::abs(value)), layout.maxDecimals);
    // Tested after rounding, so -0.004 under "0.00" counts as zero and loses its sign.
    if (digits.isZero()) {
        section = sectionOrPositive(sections, Zero);
        // The zero section may have other placeholders than the one used for rounding, so both
        // layout and digits are made anew.
        layout = scanSection(section);
        return SectionWriter(layout, rounded(DecimalDigits{}, layout.maxDecimals), settings).write(section);
    }

    const QString text = SectionWriter(layout, digits, settings).write(section);
    return negative && !ownNegativeSection ? QLatin1Char('-') + text : text;
}
