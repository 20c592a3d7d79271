// JSON classes: building, compact writing, reading, member order and
// lifetime of objects made from a document.
#include <gtest/gtest.h>

#include <string>

#include "gxmemman/json.h"

namespace {

std::string Compact(GXJsonI& j) {
  GXJsonString out;
  const char* s = j.GetJsonStringA(&out);
  return s ? std::string(s) : std::string("<null>");
}

std::u16string Str(GXCSTR s) { return s ? std::u16string(s) : std::u16string(u"<null>"); }

TEST(JsonBuild, NewDocumentIsEmptyObject) {
  GXJson j;
  ASSERT_TRUE(j.Create());
  EXPECT_EQ(Compact(j), "{}");
}

TEST(JsonBuild, ItemsListWritesCompact) {
  GXJson j;
  ASSERT_TRUE(j.Create());
  GXJson items(j.CreateJsonArray("items"));
  ASSERT_NE(items.Get(), nullptr);
  GXJson item(items.AddArrayObject());
  ASSERT_NE(item.Get(), nullptr);
  EXPECT_EQ(item.SetValueStr("name", u"A"), 1);
  EXPECT_EQ(Compact(j), R"({"items":[{"name":"A"}]})");

  GXJsonString w;
  EXPECT_EQ(Str(j.GetJsonStringW(&w)), u"{\"items\":[{\"name\":\"A\"}]}");
  EXPECT_EQ(Str(j.GetJsonString(&w)), u"{\"items\":[{\"name\":\"A\"}]}");
}

TEST(JsonBuild, MembersInAppendOrderAndEscaped) {
  GXJson j;
  ASSERT_TRUE(j.Create());
  EXPECT_EQ(j.SetValueStr("z", u"1"), 1);
  EXPECT_EQ(j.SetValueStr("a", u"quote \" back \\ nl \n \u00e9"), 1);
  GXJson sub;
  ASSERT_TRUE(j.CreateJsonObject("sub", &sub));
  EXPECT_EQ(sub.SetValueStr("k", u"v"), 1);
  EXPECT_EQ(j.SetValueStr("m", u""), 1);
  EXPECT_EQ(Compact(j), "{\"z\":\"1\",\"a\":\"quote \\\" back \\\\ nl \\n \xC3\xA9\","
                        "\"sub\":{\"k\":\"v\"},\"m\":\"\"}");
}

TEST(JsonBuild, SetValueStrReplacesAddsAndRemoves) {
  GXJson j;
  ASSERT_TRUE(j.Create(R"({"a":"1","b":"2","c":"3","d":"4"})"));
  // Replacing keeps the member's place.
  EXPECT_EQ(j.SetValueStr("b", u"x"), 1);
  EXPECT_EQ(Compact(j), R"({"a":"1","b":"x","c":"3","d":"4"})");
  // Null on a missing member: 1, nothing changes.
  EXPECT_EQ(j.SetValueStr("nope", nullptr), 1);
  EXPECT_EQ(Compact(j), R"({"a":"1","b":"x","c":"3","d":"4"})");
  // Removal moves the last member into the removed one's place.
  EXPECT_EQ(j.SetValueStr("a", nullptr), 1);
  EXPECT_EQ(Compact(j), R"({"d":"4","b":"x","c":"3"})");
  // A new member is appended.
  EXPECT_EQ(j.SetValueStr("e", u"5"), 1);
  EXPECT_EQ(Compact(j), R"({"d":"4","b":"x","c":"3","e":"5"})");
  // Member names compare exactly.
  EXPECT_EQ(j.SetValueStr("E", u"6"), 1);
  EXPECT_EQ(Compact(j), R"({"d":"4","b":"x","c":"3","e":"5","E":"6"})");
}

TEST(JsonBuild, OperationsNeedTheRightKind) {
  GXJson j;
  ASSERT_TRUE(j.Create(R"({"arr":[],"obj":{},"s":"t"})"));
  GXJson arr(j.GetJsonArray("arr"));
  ASSERT_NE(arr.Get(), nullptr);
  EXPECT_EQ(arr.SetValueStr("x", u"1"), 0);
  GXJsonString out;
  EXPECT_EQ(arr.GetValueStr("x", &out), nullptr);
  EXPECT_EQ(arr.GetJsonObject("x"), nullptr);

  GXJson obj(j.GetJsonObject("obj"));
  ASSERT_NE(obj.Get(), nullptr);
  EXPECT_EQ(obj.AddArrayObject(), nullptr);
  EXPECT_EQ(j.GetJsonArray("obj"), nullptr);
  EXPECT_EQ(j.GetJsonObject("arr"), nullptr);
  EXPECT_EQ(j.GetJsonObject("missing"), nullptr);
  EXPECT_EQ(j.GetJsonArray("missing"), nullptr);

  GXJson none;
  EXPECT_FALSE(j.GetJsonObject("s", &none));
  EXPECT_EQ(none.Get(), nullptr);

  // An empty handle answers 0 or null.
  GXJson empty;
  EXPECT_EQ(empty.SetValueStr("a", u"b"), 0);
  EXPECT_EQ(empty.GetJsonStringA(&out), nullptr);
  EXPECT_EQ(empty.CreateJsonArray("a"), nullptr);
  EXPECT_EQ(empty.AddRef(), 0);
  EXPECT_FALSE(empty.Clear());
}

TEST(JsonBuild, CreateOnExistingMember) {
  GXJson j;
  ASSERT_TRUE(j.Create(R"({"o":{"k":"v"},"a":[{}],"s":"text"})"));
  // An existing member of the right kind is returned as it is.
  GXJson o(j.CreateJsonObject("o"));
  GXJson a(j.CreateJsonArray("a"));
  ASSERT_NE(o.Get(), nullptr);
  ASSERT_NE(a.Get(), nullptr);
  EXPECT_EQ(Compact(j), R"({"o":{"k":"v"},"a":[{}],"s":"text"})");
  // A member of another kind takes the new value in place; no second
  // member of the same name appears, and the object works.
  GXJson s(j.CreateJsonArray("s"));
  ASSERT_NE(s.Get(), nullptr);
  GXJson e(s.AddArrayObject());
  ASSERT_NE(e.Get(), nullptr);
  EXPECT_EQ(e.SetValueStr("n", u"1"), 1);
  EXPECT_EQ(Compact(j), R"({"o":{"k":"v"},"a":[{}],"s":[{"n":"1"}]})");
}

// Objects made earlier keep working when their parent grows past its
// initial capacity (RapidJSON then moves the member storage).
TEST(JsonBuild, ObjectsSurviveParentGrowth) {
  GXJson j;
  ASSERT_TRUE(j.Create());
  GXJson first(j.CreateJsonObject("first"));
  GXJson items(j.CreateJsonArray("items"));
  GXJson item0(items.AddArrayObject());
  std::string expectItems;
  for (int i = 0; i < 40; ++i) {
    std::string name = "m" + std::to_string(i);
    ASSERT_EQ(j.SetValueStr(name.c_str(), u"v"), 1);
    GXJson more(items.AddArrayObject());
    ASSERT_NE(more.Get(), nullptr);
  }
  EXPECT_EQ(first.SetValueStr("late", u"1"), 1);
  EXPECT_EQ(item0.SetValueStr("late", u"2"), 1);
  GXJson again(j.GetJsonObject("first"));
  GXJsonString out;
  EXPECT_EQ(Str(again.GetValueStr("late", &out)), u"1");
  std::string text = Compact(j);
  EXPECT_EQ(text.rfind(R"({"first":{"late":"1"},"items":[{"late":"2"},{},)", 0), 0u) << text;

  // An object whose member was removed answers as missing.
  EXPECT_EQ(j.SetValueStr("first", nullptr), 1);
  EXPECT_EQ(first.SetValueStr("x", u"y"), 0);
  EXPECT_EQ(first.GetJsonStringA(&out), nullptr);
}

TEST(JsonBuild, MemberNamesAreCopied) {
  GXJson j;
  ASSERT_TRUE(j.Create());
  {
    std::string name = "temporary";
    ASSERT_EQ(j.SetValueStr(name.c_str(), u"1"), 1);
    std::string arr = "list";
    GXJson a(j.CreateJsonArray(arr.c_str()));
    std::string obj = "object";
    GXJson o(j.CreateJsonObject(obj.c_str()));
    name.assign(name.size(), 'X');
    arr.assign(arr.size(), 'Y');
    obj.assign(obj.size(), 'Z');
  }
  EXPECT_EQ(Compact(j), R"({"temporary":"1","list":[],"object":{}})");
}

struct ValueTextCase {
  const char* json;
  const char16_t* text;
};

TEST(JsonRead, ValueToText) {
  const ValueTextCase cases[] = {
      {R"({"v":null})", u"null"},
      {R"({"v":false})", u"false"},
      {R"({"v":true})", u"true"},
      {R"({"v":"caf\u00e9 \ud83d\ude00"})", u"caf\u00e9 \U0001F600"},
      {R"({"v":""})", u""},
      {R"({"v":-2147483648})", u"-2147483648"},
      {R"({"v":3000000000})", u"3000000000"},
      {R"({"v":-3000000000})", u"-3000000000"},
      {R"({"v":18446744073709551615})", u"18446744073709551615"},
      {R"({"v":1.5})", u"1.500000"},
      {R"({"v":3.0})", u"3.000000"},
      {R"({"v":{"a":1}})", u""},
      {R"({"v":[1,2]})", u""},
  };
  for (const ValueTextCase& c : cases) {
    GXJson j;
    ASSERT_TRUE(j.Create(c.json)) << c.json;
    GXJsonString out;
    EXPECT_EQ(Str(j.GetValueStr("v", &out)), std::u16string(c.text)) << c.json;
  }
  // A very large number is cut to 255 characters.
  GXJson j;
  ASSERT_TRUE(j.Create(R"({"v":1e300})"));
  GXJsonString out;
  EXPECT_EQ(std::u16string(j.GetValueStr("v", &out)).size(), 255u);
  EXPECT_EQ(j.GetValueStr("missing", &out), nullptr);
}

TEST(JsonRead, RoundTrip) {
  const char* text =
      R"({"items":[{"name":"A","stockid":"12"},{"name":"\u00c9t\u00e9","n":-7,)"
      R"("f":0.25,"ok":true,"nil":null,"list":[1,"two",[],{}]}],"count":2})";
  GXJson j;
  ASSERT_TRUE(j.Create(text));
  EXPECT_EQ(Compact(j),
            "{\"items\":[{\"name\":\"A\",\"stockid\":\"12\"},{\"name\":\"\xC3\x89t\xC3\xA9\","
            "\"n\":-7,\"f\":0.25,\"ok\":true,\"nil\":null,\"list\":[1,\"two\",[],{}]}],\"count\":2}");
  // The wide text parses to the same document.
  GXJsonString w;
  std::u16string wide = j.GetJsonStringW(&w);
  GXJson k;
  ASSERT_TRUE(k.Create(wide.c_str()));
  EXPECT_EQ(Compact(k), Compact(j));
  // A root need not be an object.
  GXJson arr;
  ASSERT_TRUE(arr.Create(" [1, 2 ,\"x\"] "));
  EXPECT_EQ(Compact(arr), R"([1,2,"x"])");
  EXPECT_EQ(arr.SetValueStr("a", u"b"), 0);
}

TEST(JsonRead, MalformedInputRefused) {
  const char* bad[] = {
      "",
      "{",
      R"({"a":})",
      R"({"a":1,})",
      R"({"a" 1})",
      "[1,2",
      "{} trailing",
      R"({"a":"unterminated})",
      R"({'a':1})",
      "nul",
      "\"bad escape \\q\"",
      "\"bad utf8 \xC3\x28\"",
      "\"lone \xA9\"",
      R"({"a":01})",
      "NaN",
  };
  for (const char* text : bad) {
    GXJson j;
    EXPECT_FALSE(j.Create(text)) << text;
  }
  GXJson j;
  EXPECT_FALSE(j.Create(static_cast<const char*>(nullptr)));
  EXPECT_FALSE(j.Create(static_cast<GXCSTR>(nullptr)));
  // Deep nesting is refused rather than exhausting the stack.
  std::string deep(200000, '[');
  EXPECT_FALSE(j.Create(deep.c_str()));
  deep += std::string(200000, ']');
  EXPECT_FALSE(j.Create(deep.c_str()));
  // Moderate nesting is fine.
  std::string ok = std::string(100, '[') + std::string(100, ']');
  EXPECT_TRUE(j.Create(ok.c_str()));
  EXPECT_EQ(Compact(j), ok);
}

// Text of a known length: a sequence or text cut short, a zero byte inside
// it and lone surrogates are refused; pairs and text without terminator
// read.
TEST(JsonRead, KnownLengthAndScalarText) {
  const struct {
    std::string text;
    bool ok;
  } cases[] = {
      {std::string("[\"\xF0", 3), false},                 // ends inside a sequence
      {std::string("[\"\xE2\x82\"]", 6), false},         // sequence cut by the quote
      {std::string("[1]\0[2]", 7), false},                 // zero byte inside the text
      {R"(["\udc00"])", false},                            // lone low surrogate
      {R"(["\ud83d"])", false},                            // lone high surrogate
      {R"({"\udc00":1})", false},                          // in a member name too
      {"[\"\xED\xA0\x80\"]", false},                     // a surrogate written as UTF-8
      {R"(["\ud83d\ude00"])", true},
      {"[\"\xF0\x9F\x98\x80\"]", true},
  };
  for (const auto& c : cases) {
    GXJson j;
    EXPECT_EQ(j.Create(c.text.data(), c.text.size()), c.ok) << c.text;
  }
  // The length bounds the text: no terminator is needed or read.
  const char unterminated[3] = {'[', '7', ']'};
  GXJson j;
  ASSERT_TRUE(j.Create(unterminated, sizeof unterminated));
  EXPECT_EQ(Compact(j), "[7]");
}

// Numbers the writer writes read back to the same double, however many
// digits the text had; zero and underflow read as zero, overflow fails.
TEST(JsonRead, NumbersReadBackEqual) {
  const struct {
    const char* text;
    const char* written;
  } cases[] = {
      {"[0.99999999999999999999999]", "[1.0]"},
      {"[0.30000000000000004441]", "[0.30000000000000007]"},
      {"[123456789.12345678901234567]", "[123456789.12345679]"},
      {"[0e300,-0e23]", "[0.0,-0.0]"},
      {"[1e-400]", "[0.0]"},
      {"[4294967295,4294967296,-2147483649]", "[4294967295,4294967296,-2147483649]"},
      {"[123456789012345678901234567890]", "[1.2345678901234568e29]"},
  };
  for (const auto& c : cases) {
    GXJson j;
    ASSERT_TRUE(j.Create(c.text)) << c.text;
    const std::string once = Compact(j);
    EXPECT_EQ(once, c.written) << c.text;
    GXJson again;
    ASSERT_TRUE(again.Create(once.c_str())) << once;
    EXPECT_EQ(Compact(again), once);
  }
  GXJson j;
  EXPECT_FALSE(j.Create("[1e400]"));
  EXPECT_FALSE(j.Create("[-1e400]"));
}

TEST(JsonLifetime, MemberObjectKeepsDocumentAlive) {
  GXJsonI* items = nullptr;
  {
    GXJson j;
    ASSERT_TRUE(j.Create());
    items = j.CreateJsonArray("items");
    ASSERT_NE(items, nullptr);
  }  // the root handle is gone
  GXJson item(items->AddArrayObject());
  ASSERT_NE(item.Get(), nullptr);
  EXPECT_EQ(item.SetValueStr("name", u"A"), 1);
  GXJsonString out;
  EXPECT_STREQ(items->GetJsonStringA(&out), R"([{"name":"A"}])");
  item.Clear();
  EXPECT_EQ(items->Release(), 1);  // last reference: document freed (ASan checks)
}

TEST(JsonLifetime, CountsPropagateToParents) {
  GXJson j;
  ASSERT_TRUE(j.Create());
  GXJsonI* root = j.Get();
  GXJsonI* a = j.CreateJsonObject("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(root->AddRef(), 2);  // 1 own + 1 from a
  EXPECT_EQ(root->Release(), 3);
  EXPECT_EQ(a->AddRef(), 1);
  EXPECT_EQ(root->AddRef(), 3);  // a's two references reach the root
  EXPECT_EQ(root->Release(), 4);
  EXPECT_EQ(a->Release(), 2);
  EXPECT_EQ(a->Release(), 1);
  EXPECT_EQ(root->AddRef(), 1);
  EXPECT_EQ(root->Release(), 2);
  EXPECT_TRUE(j.Clear());
}

TEST(JsonString, Conversions) {
  GXJsonString s("caf\xC3\xA9");
  EXPECT_EQ(std::u16string(s.GetStringW()), u"caf\u00e9");
  EXPECT_STREQ(s.GetStringA(), "caf\xC3\xA9");

  GXJsonString w(u"\u00e9t\u00e9");
  EXPECT_STREQ(w.GetStringA(), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(std::u16string(w.GetString()), u"\u00e9t\u00e9");

  GXJsonString empty;
  EXPECT_STREQ(empty.GetStringA(), "");
  EXPECT_EQ(std::u16string(empty.GetStringW()), u"");
  empty.SetString(static_cast<const char*>(nullptr));
  EXPECT_STREQ(empty.GetStringA(), "");

  // Setting one form drops the other.
  s.SetString(u"new");
  EXPECT_STREQ(s.GetStringA(), "new");
  char* a = s.AllocStringA(3);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a[3], 0);
  a[0] = 'x';
  EXPECT_EQ(std::u16string(s.GetStringW()), u"x");
  GXSTR wb = s.AllocString(2);
  ASSERT_NE(wb, nullptr);
  EXPECT_EQ(wb[2], 0);
  wb[0] = u'y';
  EXPECT_STREQ(s.GetStringA(), "y");
}

TEST(JsonString, GetInt) {
  struct {
    const char* utf8;
    int32_t value;
  } cases[] = {
      {"12abc", 12},  {"", 0},          {"abc", 0},
      {"  -42", -42}, {"+7", 7},        {"2147483647", INT32_MAX},
      {"99999999999", INT32_MAX},       {"-2147483648", INT32_MIN},
  };
  for (const auto& c : cases) {
    GXJsonString s(c.utf8);
    EXPECT_EQ(s.GetInt(), c.value) << c.utf8;
  }
  GXJsonString w(u"305x");
  EXPECT_EQ(w.GetInt(), 305);
  GXJsonString none;
  EXPECT_EQ(none.GetInt(), 0);
}

}  // namespace
