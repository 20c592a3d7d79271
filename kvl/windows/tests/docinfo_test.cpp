// The information text of a saved document: the program, the merge source
// without its credentials, and the fields with where they are used.
#include <gtest/gtest.h>

#include <string>

#include "gxmemman/compress.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "sampleproject.h"
#include "windows/docstore.h"

extern const GXRESTABLE gxres_kvl;

namespace {

TEST(InfoXml, CredentialsAreLeftOutOfTheMergeSourceText) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"/data/names.csv", u"/data/names.csv"},
      {u"DSN=Sales;UID=anna;PWD=secret;DATABASE=x", u"DSN=Sales;UID=;PWD=;DATABASE=x"},
      {u"DRIVER={SQL};uid=bob;pwd={a;b};Server=s", u"DRIVER={SQL};uid=;pwd=;Server=s"},
      {u"DSN=x; PWD=p", u"DSN=x; PWD="},
      {u"PWD=only", u"PWD="},
      {u"MYUID=kept", u"MYUID=kept"},
      // Blanks around '=' and tabs before a key.
      {u"DSN=x;UID = anna ;PWD= secret", u"DSN=x;UID =;PWD="},
      {u"DSN=x;\tPwd=secret;\tDatabase=d", u"DSN=x;\tPwd=;\tDatabase=d"},
      // The long key names of other drivers, in any case and spacing.
      {u"Server=s;User ID=anna;Password=secret", u"Server=s;User ID=;Password="},
      {u"server=s;user  id=anna;PASSWORD=secret", u"server=s;user  id=;PASSWORD="},
      // Quoted values may hold ';' and doubled quotes; nothing of them is left.
      {u"DSN=x;PWD=\"se;cr\"\"et\";DATABASE=d", u"DSN=x;PWD=;DATABASE=d"},
      {u"DSN=x;Password='a;b';UID={u;}}x}", u"DSN=x;Password=;UID="},
      // A braced value of another key keeps its ';' and is not taken for keys.
      {u"DRIVER={a;PWD=b};PWD=c", u"DRIVER={a;PWD=b};PWD="},
      // An unterminated quote runs to the end.
      {u"PWD=\"open;UID=u", u"PWD="},
      {u"", u""},
      {u";;DSN=x;", u";;DSN=x;"},
  };
  for (const Case& c : cases) {
    GXCHAR* out = docStripCredentials(c.in);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::u16string(out), std::u16string(c.out)) << kvos::ToUtf8(c.in);
    vmFree(out);
  }
  EXPECT_EQ(docStripCredentials(nullptr), nullptr);
}

// Section 27 of the sample with an ODBC source and two fields, one used in
// a text frame: the XML names the program, the source without password, the
// type and both fields.
TEST(InfoXml, TheSectionNamesTheProgramTheSourceAndTheFields) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  const std::string dir = kvtest::NewTempDir("info");
  const std::u16string image = kvos::ToUtf16(dir + "/cover.png");
  ASSERT_TRUE(kvtest::WriteFile(kvos::ToUtf8(image), std::string(std::begin(sampleproject::kCoverPng),
                                                                 std::end(sampleproject::kCoverPng))));
  VIEWSTR* v = winLoadDocument(nullptr);
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(sampleproject::Build(v, image));
  DOCUMENTSTR* d = v->document;
  d->mergeSourceName = gxCloneString(d->pools[DOCPOOL_MAIN], u"DSN=Sales;UID=anna;PWD=secret");
  d->mergeDriver = 69;
  for (const char16_t* f : {u"Name", u"City"}) {
    int32_t count = d->fieldCount;
    ASSERT_TRUE(gxAddStringToList(f, nullptr, &d->fieldNames, &count));
    count = d->fieldCount;
    ASSERT_TRUE(gxAddStringToList(f, nullptr, &d->fieldTitles, &count));
    d->fieldCount = count;
  }
  // A merge field run for field 1 in the text frame on page 1.
  OBJECTSTR* frame = d->pages[1].firstObject;
  ASSERT_EQ(frame->type, OBJ_TEXTFRAME);
  PARAGRAPHSTR* p = static_cast<TEXTFRAMESTR*>(frame)->store->first;
  const char16_t field[] = {TC_FIELD, 1, 0, 0, 0, 0, 0, 1, 0};
  std::u16string text(field, 9);
  ASSERT_LE(text.size(), static_cast<size_t>(docParaCapacity(p)));
  for (size_t i = 0; i < text.size(); ++i) p->text[i] = text[i];
  p->length = static_cast<uint16_t>(text.size());

  GXFILE mem = gxOpen(nullptr, "wm");
  ASSERT_NE(mem, nullptr);
  const uint32_t n = docWriteInfoXml(mem, d->layoutSet);
  ASSERT_GT(n, 0u);
  ASSERT_EQ(gxSeek(mem, 0, SEEK_SET), 0);
  GXFILE packed = gxOpenCompressed(mem);
  ASSERT_NE(packed, nullptr);
  std::string xml;
  char buf[512];
  for (int32_t k; (k = gxRead(buf, 1, sizeof buf, packed)) > 0;) xml.append(buf, static_cast<size_t>(k));
  gxClose(packed);
  gxClose(mem);
  for (const char* part : {"<Name>Korvaline</Name>", "<UUID>{", "<File>DSN=Sales;UID=;PWD=</File>", "<Type>ODBC</Type>",
                           "<Index>0</Index>", "<Name>City</Name>", "<UsedInText"})
    EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
  // The test program carries no version record, so the XML names no
  // version rather than a made-up one.
  EXPECT_EQ(xml.find("<Version>"), std::string::npos);
  EXPECT_EQ(xml.find("secret"), std::string::npos);
  EXPECT_EQ(xml.find("anna"), std::string::npos);
  winFreeLoadedDocument(v);
}

}  // namespace
