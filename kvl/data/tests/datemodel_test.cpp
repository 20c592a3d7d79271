// An independent model of the date and time picture codes, compared with
// the formatter over random pictures, dates and times for a bounded number
// of rounds: a fresh seed each run (printed), and the seeds that ever
// failed kept as fixed cases.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "data/datefmt.h"
#include "doc/services.h"
#include "gxmemman/dates.h"
#include "gxmemman/pool.h"

namespace {

// Unless `exact` is set, a period that ends the library's name is dropped, so "Mar." and "Mar"
// both give "Mar".
std::u16string Name(int32_t (*get)(int32_t, GXSTR, int32_t), int32_t index, bool exact) {
  GXCHAR buffer[24] = {};
  get(index, buffer, 24);
  std::u16string s = buffer;
  if (!exact && !s.empty() && s.back() == u'.') s.pop_back();
  return s;
}

// `width` is a minimum: 5 gives "05" at width 2, while 12 at width 1 still gives "12".
std::u16string Digits(uint32_t v, int width) {
  char b[16];
  std::snprintf(b, sizeof b, "%0*u", width, v);
  return std::u16string(b, b + std::char_traits<char>::length(b));
}

// The picture read left to right as the codes' table has it. Side groups
// are returned in `brace` and `bracket`.
std::u16string Model(const std::u16string& pic, const PICDATESTR& d, const PICTIMESTR& t, bool amPm,
                     std::u16string* brace, std::u16string* bracket) {
  std::u16string out;
  size_t i = 0;
  // Reads past the end give 0, which matches no code letter, so the lookaheads below need no
  // bounds checks.
  auto at = [&](size_t k) -> char16_t { return k < pic.size() ? pic[k] : u'\0'; };
  // Expects `i` just past the opening character. A backslash takes the next character literally,
  // even the closing one; a group left open runs to the end of the picture.
  auto group = [&](char16_t close, std::u16string* into) {
    while (i < pic.size() && pic[i] != close) {
      if (pic[i] == u'\\' && ++i >= pic.size()) break;
      into->push_back(pic[i++]);
    }
    if (i < pic.size()) ++i;
  };
  while (i < pic.size()) {
    const char16_t c = pic[i];
    size_t run = 1;
    if (c == u'd' || c == u'm') {
      while (run < 4 && at(i + run) == c) ++run;
      i += run;
      // The period after exactly three letters is consumed here and comes out only if the name
      // itself ends in one.
      const bool exact = run == 3 && at(i) == u'.';
      i += exact ? 1 : 0;
      const bool day = c == u'd';
      const int32_t weekday = d.dayOfWeek % 7;  // 7 also names Sunday
      if (run == 1) out += Digits(uint32_t(day ? d.day : d.month), 1);
      else if (run == 2) out += Digits(uint32_t(day ? d.day : d.month), 2);
      else if (run == 3) out += day ? Name(gxGetDayOfWeekAbbrStringIdx, weekday, exact) : Name(gxGetMonthAbbreviateIdx, d.month, exact);
      else out += day ? Name(gxGetDayOfWeekStringIdx, weekday, true) : Name(gxGetMonthStringIdx, d.month, true);
    } else if (c == u'y' && at(i + 1) == u'y') {
      // Years count from 1900, so 109 gives "2009" or "09". Three letters are a two-digit year and
      // then a plain y: "09y".
      const bool four = at(i + 2) == u'y' && at(i + 3) == u'y';
      out += four ? Digits(uint32_t(d.year + 1900), 4) : Digits(uint32_t(d.year % 100), 2);
      i += four ? 4 : 2;
    } else if (c == u'H' || c == u'h') {
      // The hour code overrides the caller's `amPm` for the rest of the picture. Only the first
      // letter's case counts, so "Hh" is a 12-hour code, with hours 0 and 12 both shown as 12.
      amPm = c == u'H';
      const uint32_t hour = amPm ? (t.hour % 12 == 0 ? 12u : uint32_t(t.hour % 12)) : uint32_t(t.hour);
      const bool two = at(i + 1) == u'H' || at(i + 1) == u'h';
      out += Digits(hour, two ? 2 : 1);
      i += two ? 2 : 1;
    } else if (c == u'M' || c == u'S') {
      const bool two = at(i + 1) == c;
      out += Digits(uint32_t(c == u'M' ? t.minute : t.second), two ? 2 : 1);
      i += two ? 2 : 1;
    } else if ((c == u'A' || c == u'a' || c == u'P' || c == u'p') && (at(i + 1) == u'M' || at(i + 1) == u'm')) {
      // The hour picks the marker, not the letter A or P, and the M sets the case: "Pm" at 9 gives
      // "am". The two letters are consumed even when nothing is written.
      if (amPm) out += t.hour < 12 ? (at(i + 1) == u'M' ? u"AM" : u"am") : (at(i + 1) == u'M' ? u"PM" : u"pm");
      i += 2;
    } else if (c == u'\'' || c == u'"') {
      ++i;
      group(c, &out);
    } else if (c == u'[' || c == u'{') {
      std::u16string* side = c == u'[' ? bracket : brace;
      // A later group replaces an earlier one of its kind: "[first][x]" leaves "x".
      side->clear();
      ++i;
      group(c == u'[' ? u']' : u'}', side);
    } else if (c == u'\\') {
      if (i + 1 < pic.size()) out.push_back(pic[i + 1]);
      // This may step past the end after a final backslash, which writes nothing; the loop's test
      // then stops.
      i += 2;
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// One round: a random picture from the letters that matter, a random date
// (months and weekdays within their ranges) and time.
bool Round(std::mt19937& rng, uint32_t seed, int round) {
  static const char16_t kLetters[] = u"dmyHhMSAaPpx .:'\"\\[]{}-";
  const size_t letters = std::char_traits<char16_t>::length(kLetters);
  std::u16string pic;
  const size_t n = rng() % 24;
  for (size_t k = 0; k < n; ++k) pic.push_back(kLetters[rng() % letters]);
  // The braces fix the order of the draws, so a seed always replays the same values. Day and
  // weekday are drawn independently and need not form a real date.
  const PICDATESTR d{int32_t(1 + rng() % 12), int32_t(1 + rng() % 31), int32_t(rng() % 200), int32_t(rng() % 8)};
  const PICTIMESTR t{int32_t(rng() % 24), int32_t(rng() % 60), int32_t(rng() % 60)};
  const bool allow = rng() % 2 == 0;
  std::u16string brace, bracket;
  const std::u16string want = Model(pic, d, t, allow, &brace, &bracket);
  GXCHAR* got = nullptr;
  GXCHAR* gotBrace = nullptr;
  GXCHAR* gotBracket = nullptr;
  const int32_t rc = objFormatDateTime(pic.c_str(), &got, &gotBrace, &gotBracket, 0, nullptr, &d, &t, allow ? 1 : 0);
  // A side text left null counts as empty, but the main result must exist even for an empty
  // picture.
  const bool same = rc == 0 && got && want == got && brace == (gotBrace ? gotBrace : u"") &&
                    bracket == (gotBracket ? gotBracket : u"");
  if (!same) {
    ADD_FAILURE() << "seed " << seed << " round " << round << ": picture \"" << Utf8(pic) << "\" gave \""
                  << (got ? Utf8(got) : "(none)") << "\" {" << (gotBrace ? Utf8(gotBrace) : "") << "} ["
                  << (gotBracket ? Utf8(gotBracket) : "") << "], the model \"" << Utf8(want) << "\" {"
                  << Utf8(brace) << "} [" << Utf8(bracket) << "]";
  }
  // Freed only now because the failure message above still reads them.
  vmFree(got);
  vmFree(gotBrace);
  vmFree(gotBracket);
  return same;
}

// All rounds share one generator, so a failing round is reached again only by replaying its seed
// from round 0.
bool Rounds(uint32_t seed, int count) {
  std::mt19937 rng(seed);
  for (int i = 0; i < count; ++i)
    if (!Round(rng, seed, i)) return false;
  return true;
}

TEST(DatePictureModel, MatchesTheFormatterOverRandomPictures) {
  // Names in the C locale's English, whatever the machine's locale.
  setenv("LC_ALL", "C", 1);
  for (uint32_t seed : {1u, 2u, 3u}) EXPECT_TRUE(Rounds(seed, 3000)) << seed;
  const uint32_t fresh = std::random_device{}();
  // Printed before the rounds start, so the seed is known even if the run does not finish.
  std::printf("date picture model seed %u\n", fresh);
  EXPECT_TRUE(Rounds(fresh, 20000)) << fresh;
}

}  // namespace
