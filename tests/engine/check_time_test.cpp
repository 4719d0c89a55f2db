// Protects the start and end time texts: the fixed pattern with two-digit fields and a four-digit
// year, Russian month names and separators whether or not the system has a Russian locale, the
// English fallback of the C locale, and the choice of locale from the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "engine/check_time.h"
#include "storage/cp1251.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#endif

namespace qw {
namespace {

std::tm MakeTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(FormatCheckTime, RussianSettings) {
  const DateTimeSettings russian = RussianDateTimeSettings();
  struct Case {
    std::tm time;
    const char* expected;
  };
  const Case cases[] = {
      {MakeTime(2002, 3, 5, 14, 7, 9), "05.Март.2002 14:07:09"},
      {MakeTime(2002, 12, 1, 0, 0, 0), "01.Декабрь.2002 00:00:00"},
      {MakeTime(1999, 1, 31, 23, 59, 59), "31.Январь.1999 23:59:59"},
      {MakeTime(2024, 5, 10, 9, 5, 1), "10.Май.2024 09:05:01"},
      {MakeTime(7, 9, 10, 1, 1, 1), "10.Сентябрь.0007 01:01:01"},  // the year keeps four digits
  };
  for (const Case& c : cases) EXPECT_EQ(Cp1251ToUtf8(FormatCheckTime(c.time, russian)), c.expected);
}

TEST(FormatCheckTime, LocaleNamesOfTheRussianLanguageNeedNoInstalledLocale) {
  const std::tm time = MakeTime(2002, 3, 5, 14, 7, 9);
  for (const char* name : {"ru_RU.UTF-8", "ru_RU.CP1251", "ru_UA", "ru", "RU_RU", "ru_RU@euro"})
    EXPECT_EQ(Cp1251ToUtf8(FormatCheckTime(time, DateTimeSettingsForLocale(name))), "05.Март.2002 14:07:09") << name;
}

TEST(FormatCheckTime, CAndUnknownLocalesGiveEnglishNamesWithSlashes) {
  const std::tm time = MakeTime(2002, 3, 5, 14, 7, 9);
  // "C.UTF-8" goes through the system's locale data when it is there and must agree with "C";
  // "rum_XX" starts with "ru" but is not the Russian language.
  for (const char* name : {"C", "POSIX", "", "C.UTF-8", "xx_NOWHERE.UTF-8", "rum_XX"})
    EXPECT_EQ(FormatCheckTime(time, DateTimeSettingsForLocale(name)), "05/March/2002 14:07:09") << name;
}

TEST(FormatCheckTime, SeparatorFromLocaleFormats) {
  struct Case {
    const char* format;
    const char* fallback;
    const char* expected;
  };
  const Case cases[] = {
      {"%d.%m.%Y", "/", "."},
      {"%m/%d/%y", "/", "/"},
      {"%Y-%m-%d", "/", "-"},
      {"%e.%m.%Y", "/", "."},
      {"%Od.%Om.%EY", "/", "."},   // E and O modifiers are part of the conversion
      {"%-d.%_m.%Y", "/", "."},    // so are glibc's flags
      {"%H.%M.%S", ":", "."},
      {"%H:%M:%S", ":", ":"},
      {"%r", ":", ":"},            // one conversion: nothing to take
      {"%d. %m. %Y", "/", "/"},    // two characters are no single separator
      {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d", "/", "/"},  // year sign: not a separator
      {"%dx%m", "/", "/"},         // letters are not separators
      {"%d%m", "/", "/"},
      {"", "/", "/"},
      {"%d%%%m", "/", "%"},
  };
  for (const Case& c : cases) EXPECT_EQ(SeparatorFromFormat(c.format, c.fallback), c.expected) << c.format;
}

TEST(FormatCheckTime, LocaleNameFromEnvironment) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    const char* expected;
  };
  const Case cases[] = {
      {{{"LC_ALL", "ru_RU.UTF-8"}, {"LC_TIME", "de_DE"}, {"LANG", "en_US"}}, "ru_RU.UTF-8"},
      {{{"LC_ALL", ""}, {"LC_TIME", "de_DE"}, {"LANG", "en_US"}}, "de_DE"},  // empty means not set
      {{{"LC_TIME", ""}, {"LANG", "ru_RU"}}, "ru_RU"},
      {{{"LC_MESSAGES", "ru_RU"}}, "C"},  // other categories do not count
      {{}, "C"},
  };
  for (const Case& c : cases) {
    auto lookup = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(TimeLocaleNameFromEnvironment(lookup), c.expected);
  }
}

#ifndef _WIN32
// Sets one environment variable for the scope of a test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(FormatCheckTime, CurrentTimeFromTheGivenSourceUnderTheUsersSettings) {
  const LocalTimeSource fixed = [] { return MakeTime(2002, 3, 5, 14, 7, 9); };
  {
    ScopedEnv all("LC_ALL", "ru_RU.UTF-8");
    EXPECT_EQ(Cp1251ToUtf8(FormatCheckTime(fixed)), "05.Март.2002 14:07:09");
  }
  {
    ScopedEnv all("LC_ALL", "C");
    EXPECT_EQ(FormatCheckTime(fixed), "05/March/2002 14:07:09");
  }
}

TEST(FormatCheckTime, RealClockGivesTheFullPattern) {
  ScopedEnv all("LC_ALL", "ru_RU.UTF-8");
  const std::string text = Cp1251ToUtf8(FormatCheckTime());
  // dd.<month>.yyyy hh:nn:ss
  ASSERT_GE(text.size(), 19u);
  EXPECT_EQ(text[2], '.');
  EXPECT_EQ(text[text.size() - 9], ' ');
  EXPECT_EQ(text[text.size() - 6], ':');
  EXPECT_EQ(text[text.size() - 3], ':');
}
#endif

#ifdef _WIN32
// On Windows the settings are the system's for the current user. The system's own formatting is the
// oracle: the month picture "MMMM" (the name standing alone) for each month, and the separators that
// the user's short date and time pictures use.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(LowerCp1251(static_cast<unsigned char>(c)));
  return text;
}

std::string SystemPicture(bool date, const SYSTEMTIME& when, const wchar_t* picture) {
  wchar_t buffer[256];
  const int n = date ? GetDateFormatW(LOCALE_USER_DEFAULT, 0, &when, picture, buffer, 256)
                     : GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &when, picture, buffer, 256);
  if (n <= 1) return {};
  return Utf16ToCp1251(std::u16string(reinterpret_cast<const char16_t*>(buffer), static_cast<size_t>(n - 1)));
}

std::string UserLocaleText(LCTYPE type) {
  wchar_t buffer[256];
  const int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 256);
  return n > 1 ? Utf16ToCp1251(std::u16string(reinterpret_cast<const char16_t*>(buffer), static_cast<size_t>(n - 1)))
               : std::string();
}

TEST(FormatCheckTime, WindowsUsersSettingsAreTheSystems) {
  const DateTimeSettings user = UserDateTimeSettings();
  for (WORD month = 1; month <= 12; ++month) {
    SYSTEMTIME when{};
    when.wYear = 2002;
    when.wMonth = month;
    when.wDay = 5;
    const std::string name = SystemPicture(true, when, L"MMMM");
    ASSERT_FALSE(name.empty()) << "month " << month;
    EXPECT_EQ(user.month_names[month - 1], name) << "month " << month;
  }
  // The user's pictures: "dd.MM.yyyy" and "H:mm:ss" (Russian), "M/d/yyyy" and "h:mm:ss tt" (English).
  const std::string short_date = UserLocaleText(LOCALE_SSHORTDATE);
  const std::string time_format = UserLocaleText(LOCALE_STIMEFORMAT);
  auto separator_of = [](const std::string& picture) {
    const size_t at = picture.find_first_not_of("dMyHhmstg'");
    return at == std::string::npos ? std::string() : picture.substr(at, 1);
  };
  EXPECT_EQ(user.date_separator, separator_of(short_date)) << short_date;
  EXPECT_EQ(user.time_separator, separator_of(time_format)) << time_format;

  const LocalTimeSource fixed = [] { return MakeTime(2002, 3, 5, 14, 7, 9); };
  EXPECT_EQ(FormatCheckTime(fixed), "05" + user.date_separator + user.month_names[2] + user.date_separator + "2002 14" +
                                        user.time_separator + "07" + user.time_separator + "09");

  // Under Russian settings the names are the Russian ones, in whichever letter case this Windows
  // writes them (older systems capitalise them, newer ones do not).
  if (PRIMARYLANGID(LANGIDFROMLCID(GetUserDefaultLCID())) == LANG_RUSSIAN) {
    const std::string text = FormatCheckTime(fixed);
    EXPECT_EQ(Lower(text), Utf8ToCp1251("05.март.2002 14:07:09")) << Cp1251ToUtf8(text);
  } else {
    std::printf("(the user's locale is not Russian here: the Russian names are not checked)\n");
  }
}
#endif

}  // namespace
}  // namespace qw
