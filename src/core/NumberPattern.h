#pragma once

#include "core/FormatSettings.h"

#include <QString>

// Formats a number with a pattern of placeholders:
//   0    a digit, written as 0 when not significant
//   #    a digit, written only when significant
//   .    the decimal separator (the first one; its position splits integer and decimal digits)
//   ,    anywhere: group the integer digits by thousands
//   'x' "x"  text copied as it is; any other character is copied too
//   ;    separates up to three sections: positive, negative, zero
// Integer digits never get cut: the pattern sets a minimum width, not a maximum. The value is
// rounded half away from zero at the last decimal placeholder, after reading it to 15 significant
// digits (so 1.005 with "0.00" gives 1,01). A value that rounds to zero uses the zero section, or
// the positive one, and never shows a sign. A negative value formatted with the positive section
// (no negative section, or an empty one) gets a leading "-". An empty pattern gives the shortest
// general form.
QString FormatFloat(const QString &pattern, double value);
QString FormatFloat(const QString &pattern, double value, const FormatSettings &settings);
