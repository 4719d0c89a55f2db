// The date and time of the start and end lines of a configuration's report.
//
// The pattern is "dd/mmmm/yyyy hh:nn:ss" under the user's regional settings: two-digit day, the date
// separator, the full month name, the date separator, four-digit year, a blank, then hours (00-23),
// minutes and seconds joined by the time separator. Russian settings give "05.Март.2002 14:07:09".
#pragma once

#include <array>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace qw {

// What the pattern takes from the regional settings, all in Windows-1251.
struct DateTimeSettings {
  std::array<std::string, 12> month_names;  // full names, January first
  std::string date_separator;
  std::string time_separator;
};

// The Russian settings as Windows shows them: nominative capitalised month names, "." and ":".
DateTimeSettings RussianDateTimeSettings();

// The settings of a POSIX locale name ("ru_RU.UTF-8", "de_DE", "C", ...). Any name of the Russian
// language gives RussianDateTimeSettings() whether or not the system has that locale; another name is
// looked up in the system's locale data (month names converted to Windows-1251, "?" for characters
// without a form there; separators taken from the locale's date and time formats, else "/" and ":");
// an unknown name, "C" and "POSIX" give English month names with "/" and ":".
DateTimeSettings DateTimeSettingsForLocale(std::string_view locale_name);

// The separator a strftime date or time format uses: the literal between its first two conversions
// ("." for "%d.%m.%Y", ":" for "%H:%M:%S") when that is one printable non-alphanumeric ASCII
// character, else the fallback ("%r" has no literal, "%Y年%m月%d日" a letter).
std::string SeparatorFromFormat(std::string_view strftime_format, std::string_view fallback);

// The locale name that governs dates, from the environment as POSIX orders it: LC_ALL, LC_TIME, LANG,
// the first one set and not empty; "C" when none is. getenv is injectable for tests.
std::string TimeLocaleNameFromEnvironment(const std::function<const char*(const char*)>& getenv);

// The current user's regional settings: on Windows those of the user's locale, elsewhere those of the
// time locale named by the environment.
DateTimeSettings UserDateTimeSettings();

// The pattern applied to a broken-down local time.
std::string FormatCheckTime(const std::tm& local_time, const DateTimeSettings& settings);

// Where the current local time comes from; tests pass a fixed one.
using LocalTimeSource = std::function<std::tm()>;
std::tm LocalNow();

// The current local time (from the source) under the user's regional settings.
std::string FormatCheckTime(const LocalTimeSource& now = LocalNow);

}  // namespace qw
