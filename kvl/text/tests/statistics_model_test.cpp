// Character, word and paragraph counts of a story against a plain model,
// over seeded random paragraph texts made of letters, digits, blanks,
// tabs, apostrophes, punctuation, format changes, optional hyphens, line
// breaks, inline objects and fields.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "doc/services.h"
#include "doc/textstore.h"
#include "edittest.h"
#include "text/textstats.h"

namespace {

struct Counts {
  int64_t characters = 0, words = 0, paragraphs = 0;
};

bool LetterOrDigit(char16_t u) {
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

// The counting rules read unit by unit: codes skipped, an object or a field
// one character that opens no word but counts one when none is open, a
// line break closing the word, blanks and tabs closing it, any other unit
// opening one (an apostrophe only before a letter or a digit).
void ModelCount(const std::u16string& text, Counts* c) {
  if (text.empty()) return;
  ++c->paragraphs;
  bool open = false;
  for (size_t i = 0; i < text.size();) {
    const char16_t u = text[i];
    if (u == 0) break;
    if (u == TC_FORMAT) {
      i += TC_FORMAT_UNITS;
    } else if (u == TC_HYPHEN) {
      i += 1;
    } else if (u == TC_OBJECT || u == TC_FIELD) {
      ++c->characters;
      if (!open) ++c->words;
      i += u == TC_OBJECT ? TC_OBJECT_UNITS : text[i + 1] + TC_FIELD_EXTRA;
    } else if (u == TC_LINEBREAK) {
      open = false;
      i += 1;
    } else {
      ++c->characters;
      if (u == u' ' || u == u'\t') {
        open = false;
      } else if (!open && !(u == u'\'' && !(i + 1 < text.size() && LetterOrDigit(text[i + 1])))) {
        open = true;
        ++c->words;
      }
      i += 1;
    }
  }
}

std::u16string RandomParagraph(std::mt19937& random) {
  static const char16_t kPlain[] = u"aZ5 \t'-.x'";
  auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(random); };
  std::u16string t;
  const int n = pick(0, 24);
  for (int k = 0; k < n; ++k) {
    switch (pick(0, 9)) {
      case 0: t += std::u16string{TC_FORMAT, 2, 1, 0, TC_FORMAT}; break;
      case 1: t += char16_t{TC_HYPHEN}; break;
      case 2: t += char16_t{TC_LINEBREAK}; break;
      case 3: t += std::u16string{TC_OBJECT, 0, 0, 0, 0, TC_OBJECT}; break;
      case 4: {
        // A field holding an apostrophe and a blank in its data.
        t += std::u16string{TC_FIELD, 2, 7, u'\'', u' ', 255, 2, TC_FIELD};
        break;
      }
      default: t += kPlain[pick(0, 9)]; break;
    }
  }
  return t;
}

TEST(StatisticsModel, CountsMatchThePlainModel) {
  EditSession s("pages 6000 8000 200\npara : x\npara : y\npara : z\n");
  std::mt19937 random(4106);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  int rounds = 0;
  while (rounds < 200 || std::chrono::steady_clock::now() < until) {
    ++rounds;
    Counts expected;
    std::vector<std::u16string> texts;
    for (int k = 0; k < 3; ++k) {
      texts.push_back(RandomParagraph(random));
      PARAGRAPHSTR* p = s.l.Para(k);
      ASSERT_TRUE(docSetParaLength(p, static_cast<uint32_t>(texts.back().size())));
      for (size_t i = 0; i < texts.back().size(); ++i) p->text[i] = texts.back()[i];
      p->text[texts.back().size()] = 0;
      ModelCount(texts.back(), &expected);
    }
    TXTSTATS got{};
    txtCountStoreText(s.v.document, s.l.s, &got);
    std::string shown;
    for (const std::u16string& t : texts) {
      for (char16_t u : t) shown += u >= 32 && u < 127 ? static_cast<char>(u) : '#';
      shown += " | ";
    }
    ASSERT_EQ(got.characters, expected.characters) << shown;
    ASSERT_EQ(got.words, expected.words) << shown;
    ASSERT_EQ(got.paragraphs, expected.paragraphs) << shown;
  }
}

}  // namespace
