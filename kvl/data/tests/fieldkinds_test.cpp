// The field-kind lists loaded at start: the three lists of a resource
// module checked against each other before the integer table is made,
// each integer read as "%d", nothing kept when a list is missing or short.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "data/fields.h"
#include "gxwin/gxres.h"

namespace {

const char16_t* const kKeys[] = {u"Company", u"Name", u"Title"};
const char16_t* const kNames[] = {u"Company Name", u"Name", u"Title", u"First Name"};
// Each "%d": blanks and a sign first, digits up to the first other unit,
// no digits 0, past 32 bits the nearest limit.
const char16_t* const kNumbers[] = {u" 80", u"-5", u"+7x"};
const char16_t* const kOdd[] = {u"abc", u"99999999999", u"-99999999999"};
const char16_t* const kFour[] = {u"1", u"2", u"3", u"4"};

const GXRESENTRY kGood[] = {{GXRES_LIST, 2020, 3, kKeys}, {GXRES_LIST, 2021, 4, kNames}, {GXRES_LIST, 2022, 3, kNumbers}};
const GXRESENTRY kOddNumbers[] = {{GXRES_LIST, 2020, 3, kKeys}, {GXRES_LIST, 2021, 4, kNames}, {GXRES_LIST, 2022, 3, kOdd}};
const GXRESENTRY kNoTable[] = {{GXRES_LIST, 2020, 3, kKeys}, {GXRES_LIST, 2021, 4, kNames}};
const GXRESENTRY kNoKeys[] = {{GXRES_LIST, 2021, 4, kNames}, {GXRES_LIST, 2022, 3, kNumbers}};
// List 2022 counts four items: more than list 2020 holds.
const GXRESENTRY kShortKeys[] = {{GXRES_LIST, 2020, 3, kKeys}, {GXRES_LIST, 2021, 4, kNames}, {GXRES_LIST, 2022, 4, kFour}};
// ... and more than list 2021 holds.
const GXRESENTRY kShortNames[] = {{GXRES_LIST, 2020, 3, kKeys}, {GXRES_LIST, 2021, 2, kNames}, {GXRES_LIST, 2022, 3, kNumbers}};
const GXRESENTRY kEmptyTable[] = {{GXRES_LIST, 2020, 3, kKeys}, {GXRES_LIST, 2021, 4, kNames}, {GXRES_LIST, 2022, 0, kNumbers}};

// The modules (kept for the run, as the library keeps them).
const GXRESTABLE kModules[] = {
    {"fkgood", 3, kGood},           {"fkodd", 3, kOddNumbers},       {"fknotable", 2, kNoTable},
    {"fknokeys", 2, kNoKeys},       {"fkshortkeys", 3, kShortKeys},  {"fkshortnames", 3, kShortNames},
    {"fkemptytable", 3, kEmptyTable},
};

TEST(FieldKindLists, TheTableIsMadeOnlyFromListsThatHoldItsCount) {
  const struct {
    const GXRESTABLE* module;
    int32_t loaded;
    std::vector<int32_t> table;
  } cases[] = {
      {&kModules[0], 1, {80, -5, 7}},
      {&kModules[1], 1, {0, INT32_MAX, INT32_MIN}},
      {&kModules[2], 0, {}},
      {&kModules[3], 0, {}},
      {&kModules[4], 0, {}},
      {&kModules[5], 0, {}},
      {&kModules[6], 0, {}},
  };
  for (const auto& c : cases) {
    const char* name = c.module->name;
    // A table loaded before goes whatever the new lists are.
    ASSERT_EQ(mrgLoadFieldKindLists(gxRegisterResources(&kModules[0])), 1);
    EXPECT_EQ(mrgLoadFieldKindLists(gxRegisterResources(c.module)), c.loaded) << name;
    if (!c.loaded) {
      // Nothing kept: the next use loads the designer's own lists.
      objFreeFieldKindLists();
      continue;
    }
    int32_t n = 0;
    const int32_t* values = mrgFieldKindTable(&n);
    ASSERT_NE(values, nullptr) << name;
    EXPECT_EQ(std::vector<int32_t>(values, values + n), c.table) << name;
    EXPECT_EQ(mrgUserInfoItemCount(), static_cast<int32_t>(c.table.size())) << name;
  }
  objFreeFieldKindLists();
  // Freed, the lists come back from the designer's resources on first use.
  int32_t n = 0;
  ASSERT_NE(mrgFieldKindTable(&n), nullptr);
  EXPECT_EQ(n, mrgUserInfoItemCount());
  EXPECT_GT(n, 0);
}

}  // namespace
