// The end of a print job as the document sees it: the flags it had when
// the job began come back, with whether merge fields show their values as
// the job left it, and without the mark of fields that change per label.
#include <gtest/gtest.h>

#include "doc/document.h"
#include "printing/printjob.h"

namespace {

TEST(EndJob, TheDocumentsFlagsComeBackAsTheJobFoundThem) {
  constexpr uint16_t kLoaded = DOCF_LOADED, kPerLabel = DOCF_FIELDS_40, kShowValues = DOCF_FIELDS_100,
                     kOther = DOCF_FIELDS_80 | DOCF_FIELD_NAMES;
  struct Case {
    const char* what;
    uint16_t atStart;   // the document's flags when the job began
    uint16_t atEnd;     // its flags when the job ends
    uint16_t expected;  // its flags afterwards
  };
  const Case cases[] = {
      {"nothing changed", kLoaded, kLoaded, kLoaded},
      {"per-label fields marked at the start", kLoaded | kPerLabel, kLoaded | kPerLabel,
       kLoaded},
      {"the job cleared the per-label mark", kLoaded | kPerLabel, kLoaded, kLoaded},
      {"merge values shown during the job", kLoaded, kLoaded | kShowValues,
       kLoaded | kShowValues},
      {"merge values shown from the start", kLoaded | kShowValues, kLoaded,
       kLoaded | kShowValues},
      {"other changes made during the job are undone", kLoaded,
       kLoaded | kOther, kLoaded},
  };
  for (const Case& c : cases) {
    DOCUMENTSTR doc{};
    PRINTJOBSTR job{};
    job.document = &doc;
    job.savedDocumentFlags = c.atStart;
    doc.flags = c.atEnd;
    prnEndJob(&job);
    EXPECT_EQ(doc.flags, c.expected) << c.what;
  }
}

}  // namespace
