#include "engine/check_time.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/messages.h"
#include "storage/cp1251.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX  // the C++ library may have defined it already
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>

#include <cwchar>
#endif

namespace qw {

namespace {

// The settings of the "C" locale, and the fallback for anything that cannot be looked up.
DateTimeSettings EnglishDateTimeSettings() {
  return DateTimeSettings{{"January", "February", "March", "April", "May", "June", "July", "August",
                           "September", "October", "November", "December"},
                          "/",
                          ":"};
}

// Separators must stay one plain character: the date is read back by people, and a multi-byte or
// alphanumeric "separator" (an East Asian year sign, say) would only garble it.
bool IsUsableSeparator(const std::string& text) {
  if (text.size() != 1) return false;
  const unsigned char c = static_cast<unsigned char>(text[0]);
  return c >= 0x20 && c < 0x7F && !std::isalnum(c);
}

bool IsRussianLocaleName(std::string_view name) {
  const size_t end = name.find_first_of("_.@-");
  const std::string_view language = name.substr(0, end);
  return language.size() == 2 && (language[0] == 'r' || language[0] == 'R') &&
         (language[1] == 'u' || language[1] == 'U');
}

// The literal text between the first two conversions of a strftime format: "." for "%d.%m.%Y",
// ":" for "%H:%M:%S"; empty when the format has fewer than two ("%r").
std::string FirstLiteralBetweenConversions(std::string_view format) {
  std::string literal;
  int conversions = 0;
  size_t i = 0;
  while (i < format.size()) {
    if (format[i] != '%') {
      if (conversions == 1) literal += format[i];
      ++i;
      continue;
    }
    ++i;
    if (i < format.size() && format[i] == '%') {  // "%%" is a literal percent sign
      if (conversions == 1) literal += '%';
      ++i;
      continue;
    }
    // Flags, width and the E/O modifiers (glibc), then the conversion character.
    while (i < format.size() && ((format[i] != '\0' && std::strchr("_-0^#", format[i]) != nullptr) ||
                                 std::isdigit(static_cast<unsigned char>(format[i]))))
      ++i;
    if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) ++i;
    if (i < format.size()) ++i;
    if (++conversions == 2) return literal;
  }
  return {};
}

#ifndef _WIN32

// Locale text (in the locale's own character set) to Windows-1251, "?" for what has no form there.
std::string LocaleTextToCp1251(const char* text, locale_t locale) {
  std::u16string wide;
#if defined(__STDC_ISO_10646__)
  // wchar_t holds Unicode code points here, so the locale's own decoder does the work.
  struct ThreadLocale {  // the thread's own locale comes back on every way out
    explicit ThreadLocale(locale_t locale) : previous(uselocale(locale)) {}
    ~ThreadLocale() { uselocale(previous); }
    locale_t previous;
  } scoped(locale);
  std::mbstate_t state{};
  size_t left = std::strlen(text);
  while (left > 0) {
    wchar_t wc = 0;
    const size_t used = std::mbrtowc(&wc, text, left, &state);
    if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2)) {
      wide += u'?';  // undecodable byte: skip it and start afresh
      state = std::mbstate_t{};
      ++text;
      --left;
      continue;
    }
    if (used == 0) break;
    const auto code = static_cast<uint32_t>(wc);
    wide += code <= 0xFFFF ? static_cast<char16_t>(code) : u'?';  // nothing beyond the BMP is in 1251
    text += used;
    left -= used;
  }
#else
  (void)locale;
  for (; *text != '\0'; ++text) {
    const auto c = static_cast<unsigned char>(*text);
    wide += c < 0x80 ? static_cast<char16_t>(c) : u'?';
  }
#endif
  return Utf16ToCp1251(wide);
}

DateTimeSettings SystemLocaleDateTimeSettings(const std::string& name) {
  DateTimeSettings settings = EnglishDateTimeSettings();
  const locale_t locale = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return settings;
  struct Release {
    ~Release() { freelocale(locale); }
    locale_t locale;
  } release{locale};
  for (int month = 0; month < 12; ++month) {
    // The stand-alone form where the C library has it: "mmmm" shows the name on its own, as in a
    // calendar heading, not inside a date phrase.
#ifdef ALTMON_1
    const char* name_text = nl_langinfo_l(static_cast<nl_item>(ALTMON_1 + month), locale);
#else
    const char* name_text = nl_langinfo_l(static_cast<nl_item>(MON_1 + month), locale);
#endif
    if (name_text != nullptr && *name_text != '\0') settings.month_names[month] = LocaleTextToCp1251(name_text, locale);
  }
  const char* date_format = nl_langinfo_l(D_FMT, locale);
  const char* time_format = nl_langinfo_l(T_FMT, locale);
  if (date_format != nullptr) settings.date_separator = SeparatorFromFormat(date_format, "/");
  if (time_format != nullptr) settings.time_separator = SeparatorFromFormat(time_format, ":");
  return settings;
}

#else  // _WIN32

std::string UserLocaleInfo(LCTYPE type) {
  wchar_t buffer[128];
  const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 128);
  if (length <= 1) return {};
  return Utf16ToCp1251(std::u16string(reinterpret_cast<const char16_t*>(buffer), static_cast<size_t>(length - 1)));
}

#endif

std::string TwoDigits(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", value);
  return buffer;
}

}  // namespace

std::string SeparatorFromFormat(std::string_view strftime_format, std::string_view fallback) {
  std::string separator = FirstLiteralBetweenConversions(strftime_format);
  return IsUsableSeparator(separator) ? separator : std::string(fallback);
}

DateTimeSettings RussianDateTimeSettings() {
  DateTimeSettings settings;
  for (int month = 0; month < 12; ++month) settings.month_names[month] = msg::kRussianMonthNames[month];
  settings.date_separator = ".";
  settings.time_separator = ":";
  return settings;
}

DateTimeSettings DateTimeSettingsForLocale(std::string_view locale_name) {
  if (IsRussianLocaleName(locale_name)) return RussianDateTimeSettings();
  if (locale_name.empty() || locale_name == "C" || locale_name == "POSIX") return EnglishDateTimeSettings();
#ifndef _WIN32
  return SystemLocaleDateTimeSettings(std::string(locale_name));
#else
  return EnglishDateTimeSettings();
#endif
}

std::string TimeLocaleNameFromEnvironment(const std::function<const char*(const char*)>& getenv) {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

DateTimeSettings UserDateTimeSettings() {
#ifdef _WIN32
  DateTimeSettings settings = EnglishDateTimeSettings();
  // LOCALE_SMONTHNAME1 to LOCALE_SMONTHNAME12 are consecutive.
  for (int month = 0; month < 12; ++month) {
    std::string name = UserLocaleInfo(static_cast<LCTYPE>(LOCALE_SMONTHNAME1 + month));
    if (!name.empty()) settings.month_names[month] = name;
  }
  std::string date_separator = UserLocaleInfo(LOCALE_SDATE);
  std::string time_separator = UserLocaleInfo(LOCALE_STIME);
  if (!date_separator.empty()) settings.date_separator = date_separator;
  if (!time_separator.empty()) settings.time_separator = time_separator;
  return settings;
#else
  return DateTimeSettingsForLocale(TimeLocaleNameFromEnvironment([](const char* name) { return std::getenv(name); }));
#endif
}

std::string FormatCheckTime(const std::tm& local_time, const DateTimeSettings& settings) {
  const int month = local_time.tm_mon;
  const std::string& month_name = month >= 0 && month < 12 ? settings.month_names[month] : std::string("?");
  std::string year = std::to_string(int64_t{local_time.tm_year} + 1900);
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
  return TwoDigits(local_time.tm_mday) + settings.date_separator + month_name + settings.date_separator + year +
         " " + TwoDigits(local_time.tm_hour) + settings.time_separator + TwoDigits(local_time.tm_min) +
         settings.time_separator + TwoDigits(local_time.tm_sec);
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return local;
}

std::string FormatCheckTime(const LocalTimeSource& now) { return FormatCheckTime(now(), UserDateTimeSettings()); }

}  // namespace qw
