#pragma once

#include "core/DateTime.h"
#include "core/FormatSettings.h"

#include <QString>

// Date-time to text with pattern letters (any case):
//   d dd        day, without / with leading zero     ddd dddd     short / long day name
//   ddddd       short date format                    dddddd       long date format
//   m mm        month (minutes right after an hour)  mmm mmmm     short / long month name
//   yy yyyy     two- / four-digit year               h hh         hour
//   n nn        minutes                              s ss         seconds
//   z zzz       milliseconds                         t tt         short / long time format
//   c           short date, then long time unless midnight
//   am/pm a/p   12-hour clock with that marker, in the pattern's letter case
//   /  :        date and time separators of the settings
//   'x' "x"     text copied; any other character is copied too
// So "ddmmyyyy_hhmmss" gives 22032024_140509 and "DDMMYY_HH_NN_SS" gives 220324_14_05_09.
QString FormatDateTime(const QString &pattern, DateTime value);
QString FormatDateTime(const QString &pattern, DateTime value, const FormatSettings &settings);
