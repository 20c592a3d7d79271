// The country flags word (see gxwin/country.h).
#include "gxwin/country.h"

#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <mutex>

namespace {
// Holds two process-wide settings, a flags word in an atomic and a date layout under a mutex;
// while the flags word is negative, each read works it out from the locale again.
std::atomic<int32_t> g_flags{-1};

GXCOUNTRYDATES FixedDates() {
  GXCOUNTRYDATES d{};
  d.flags = 0x0020 | 0x0800 | 0x1000;
  d.shortSeparator = u'/';
  d.longSeparator1[0] = u' ';
  d.longSeparator2[0] = u',';
  d.longSeparator2[1] = u' ';
  return d;
}
std::mutex g_datesLock;
GXCOUNTRYDATES g_dates = FixedDates();

int32_t FromLocale() {
  locale_t locale = newlocale(LC_MEASUREMENT_MASK, "", static_cast<locale_t>(nullptr));
  if (!locale) return GX_COUNTRY_METRIC;
  // 1 metric, 2 the inch-based system.
  const char* system = nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, locale);
  // The item is a single byte holding a number, not text, so it is compared with 2 and not '2'; a
  // null answer counts as metric.
  const int32_t flags = system && system[0] == 2 ? 0 : GX_COUNTRY_METRIC;
  // The string read above belongs to the locale, so this comes after the test.
  freelocale(locale);
  return flags;
}
}  // namespace

int32_t gxGetCountryFlags() {
  const int32_t set = g_flags.load();
  return set >= 0 ? set : FromLocale();
}

// Any negative value, say -5, drops the override.
void gxSetCountryFlags(int32_t flags) { g_flags.store(flags < 0 ? -1 : flags); }

void gxGetCountryDates(GXCOUNTRYDATES* out) {
  if (!out) return;
  std::lock_guard<std::mutex> lock(g_datesLock);
  *out = g_dates;
}

void gxSetCountryDates(const GXCOUNTRYDATES* dates) {
  std::lock_guard<std::mutex> lock(g_datesLock);
  g_dates = dates ? *dates : FixedDates();
  // A caller's array may be full, so the last unit is zeroed to keep each separator terminated.
  g_dates.longSeparator1[GX_COUNTRY_SEPARATOR - 1] = 0;
  g_dates.longSeparator2[GX_COUNTRY_SEPARATOR - 1] = 0;
}
