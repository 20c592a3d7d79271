// The control's own strings: the growable wide string and its section
// titles in three languages.
#include "kvcd4control/control.h"

#include "kvos/codepage.h"

// A null pointer gives an empty string rather than being passed to the conversion.
void CBCDString::AssignNarrow(const char* s) { text_ = s ? kvos::FromAnsi(s) : std::u16string(); }

// An empty string is blank as well. Only the six ASCII white-space characters count, so a no-break
// space makes the string not blank.
bool CBCDString::IsBlank() const {
  for (char16_t c : text_)
    if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && c != u'\v' && c != u'\f') return false;
  return true;
}

// Doubles the quotes inside the text but adds none around it; the exchange file's Quoted does
// that.
std::u16string CBCDString::QuoteDoubled() const {
  std::u16string out;
  out.reserve(text_.size() + 2);
  for (char16_t c : text_) {
    out.push_back(c);
    if (c == u'"') out.push_back(u'"');
  }
  return out;
}

namespace {

// Titles 1..16 of each language; the base string itself is the language's
// code.
const char16_t* const kEnglish[17] = {u"",
                                      u"Type",
                                      u"Name",
                                      u"Size",
                                      u"Background",
                                      u"Files",
                                      u"File:Name,Size,Type,Date,Time,Path,Short Name",
                                      u"Type",
                                      u"Title",
                                      u"Artist",
                                      u"Playtime",
                                      u"Background",
                                      u"Tracks",
                                      u"Track:Type,Artist,Title,Playtime",
                                      u"PlaylistFile",
                                      u"Track:Type,Artist,Title,Playtime,MediaFile,Album Title",
                                      u"PlaylistID"};
// Entries keep the positions of the English table, since callers ask by number alone. Entry 0 is
// the code that SelectLanguage compares with. Entries 6, 13 and 15 head the rows, and the names
// after their colon follow the order in which ExchangeBytes writes the fields.
const char16_t* const kFrench[17] = {u"FR",
                                     u"Type",
                                     u"Nom",
                                     u"Taille",
                                     u"Background",
                                     u"Fichiers",
                                     u"Fichier:Nom,Taille,Type,Date,Heure,Chemin,Nom court",
                                     u"Type",
                                     u"Titre",
                                     u"Artiste",
                                     u"Durée",
                                     u"Background",
                                     u"Pistes",
                                     u"Piste:Type,Artiste,Titre,Durée",
                                     u"PlaylistFile",
                                     u"Piste:Type,Artiste,Titre,Durée,FichierMedia,Titre de l'album",
                                     u"PlaylistID"};
// A new title needs a place in all three tables, and with it a larger array size and a larger
// upper bound in kvcString.
const char16_t* const kSpanish[17] = {u"SP",
                                      u"Tipo",
                                      u"Nombre",
                                      u"Tamaño",
                                      u"Background",
                                      u"Archivos",
                                      u"Archivo:Nombre,Tamaño,Tipo,Fecha,Hora,Ruta,Nombre corto",
                                      u"Tipo",
                                      u"Título",
                                      u"Artista",
                                      u"Duración",
                                      u"Background",
                                      u"Pistas",
                                      u"Pista:Tipo,Artista,Título,Duración",
                                      u"ArchivoListadeReproducción",
                                      u"Pista:Tipo,Artista,Título,Duración,ArchivoMultimedia,Título de álbum",
                                      u"PlaylistID"};

// Folds only a to z, so "fr" equals "FR" while accented letters must match exactly. That is enough
// for the two-letter language codes.
bool SameNoCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// Each language owns 17 ids from its base: 110 to 126, 140 to 156 and 170 to 186. Id 148 is entry
// 8 of the French table, "Titre". An id in a gap, such as 130, gives an empty string.
std::u16string kvcString(int32_t id) {
  for (auto [base, table] : {std::pair{110, kEnglish}, std::pair{140, kFrench}, std::pair{170, kSpanish}})
    if (id >= base && id <= base + 16) return table[id - base];
  return std::u16string();
}

void CLangTitles::SelectLanguage(const std::u16string& code) {
  // English is set before the search, so an empty or unknown code ends up there, whatever language
  // was chosen earlier.
  base_ = 110;
  if (code.empty()) return;
  for (int32_t base : {110, 140, 170})
    if (SameNoCase(code, kvcString(base))) {
      base_ = base;
      return;
    }
}

// Titles are numbered 1 to 16. Here n is not checked: 17 falls into a gap and gives an empty
// string, but 30 on the English base would reach id 140, in the French table.
std::u16string CLangTitles::LoadTitle(int32_t n) const { return kvcString(base_ + n); }
