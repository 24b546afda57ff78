// The code set of the running session, from the locale.
#include "LegacyDataAdmin/QorLgvCSInstance.h"

#include <cctype>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <string>

// Sixteen characters and the terminating zero. These statics describe one session for the whole
// process and are filled together by SetSession.
wchar_t QorCuvCSSession::_CuvCSName[17] = {};
int QorCuvCSSession::_CuvCSLgvNum = 0;
int QorCuvCSSession::_CuvCSType = 0;
int QorCuvCSSession::_CuvCSLang = 0;
int QorCuvCSSession::_CuvCSKeepKATAKANA = 0;

namespace {
struct SessionRow {
  const char* Name;
  int Number;
  int Type;
  int Language;
};

// Several names share a number. The row with the empty name is passed over by SessionName, but
// FindSession called with "" matches it and answers zeros.
constexpr SessionRow Sessions[] = {
    {"ISO8859-1", 60, 1, 0}, {"iso81", 60, 1, 0},     {"ISO8859-2", 61, 1, 0}, {"iso82", 61, 1, 0},
    {"ISO8859-5", 65, 1, 0}, {"iso85", 65, 1, 0},     {"eucKR", 80, 2, 2},     {"IBM-eucKR", 80, 2, 2},
    {"5601", 80, 2, 2},      {"IBM-eucCN", 82, 2, 4}, {"IBM-eucTW", 81, 2, 3}, {"", 0, 0, 0},
    {"GB2312", 82, 2, 4},    {"eucCN", 82, 2, 4},     {"936", 82, 2, 4},       {"949", 80, 2, 2},
    {"PCK", 33, 2, 1},       {"IBM-932", 33, 2, 1},   {"SJIS", 33, 2, 1},      {"932", 33, 2, 1},
    {"1252", 60, 1, 0},      {"iso88591", 60, 1, 0}};

// Locale code-set names (compared without case, "-", "_" and ".") that name a row differently.
struct Alias {
  // Must be written in folded form, as only the incoming name is folded before the comparison; Row
  // must equal a name in Sessions letter for letter.
  const char* Codeset;
  const char* Row;
};
constexpr Alias Aliases[] = {{"EUCTW", "IBM-eucTW"},  {"SHIFTJIS", "SJIS"},  {"MSKANJI", "SJIS"},
                             {"CSSHIFTJIS", "SJIS"},  {"WINDOWS31J", "932"}, {"CP932", "932"},
                             {"MS932", "932"},        {"CP949", "949"},      {"UHC", "949"},
                             {"CP936", "936"},        {"GBK", "936"},        {"CP1252", "1252"},
                             {"WINDOWS1252", "1252"}, {"KSC5601", "5601"},   {"IBMEUCKR", "IBM-eucKR"}};

// "Shift_JIS" becomes "SHIFTJIS". The cast to unsigned char is needed because toupper is undefined
// for negative values.
std::string Folded(const char* text)
{
  std::string out;
  for (const char* p = text; *p; ++p)
    if (*p != '-' && *p != '_' && *p != '.' && *p != ' ')
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return out;
}

// Set by SetSession, so an explicitly chosen session is not replaced by a later InitSession.
bool SessionDone = false;

// Code-set name of the calling thread's locale; the environment's when the thread runs under the
// "C" locale (a program that never called setlocale).
std::string LocaleCodeset()
{
  // A null argument only queries the thread's locale. LC_GLOBAL_LOCALE is a marker that
  // nl_langinfo_l cannot take, hence the two calls.
  locale_t current = ::uselocale(static_cast<locale_t>(nullptr));
  const char* codeset = current == LC_GLOBAL_LOCALE ? ::nl_langinfo(CODESET) : ::nl_langinfo_l(CODESET, current);
  std::string name = codeset ? codeset : "";
  // This is the name glibc gives the code set of the "C" locale. If the environment names a locale
  // that cannot be loaded, the name found so far stands.
  if (name.empty() || name == "ANSI_X3.4-1968") {
    if (locale_t fromEnvironment = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
      if (const char* c = ::nl_langinfo_l(CODESET, fromEnvironment)) name = c;
      ::freelocale(fromEnvironment);
    }
  }
  return name;
}
} // namespace

// Tries an exact row name, then the aliases, then the folded row names. "Shift_JIS" reaches "SJIS"
// by alias; "ISO-8859-1" folds to "ISO88591" and finds "ISO8859-1". The result points into the
// static tables and needs no release; nullptr means no match.
const char* QorCuvCSSession::SessionName(const char* codeset)
{
  if (!codeset || !*codeset) return nullptr;
  for (const SessionRow& row : Sessions)
    if (std::strcmp(row.Name, codeset) == 0) return row.Name;
  std::string folded = Folded(codeset);
  for (const Alias& alias : Aliases)
    if (folded == alias.Codeset) return alias.Row;
  for (const SessionRow& row : Sessions)
    if (*row.Name && Folded(row.Name) == folded) return row.Name;
  return nullptr;
}

// Returns 0 and leaves the outputs untouched when the name is null or matches no row exactly.
int QorCuvCSSession::FindSession(const char* name, int& number, int& type, int& language)
{
  if (name)
    for (const SessionRow& row : Sessions)
      if (std::strcmp(row.Name, name) == 0) {
        number = row.Number;
        type = row.Type;
        language = row.Language;
        return 1;
      }
  return 0;
}

void QorCuvCSSession::SetSession(const char* codeset)
{
  const char* name = SessionName(codeset);
  int number = 0, type = 0, language = 0;
  // An unmatched code set, "UTF-8" for instance, gets the ISO646 values.
  if (!name || !FindSession(name, number, type, language)) {
    name = "ISO646";
    number = 59;
    type = 1;
    language = 0;
  }
  std::size_t k = 0;
  // Stopping at 16 keeps the last element free for the zero.
  for (; name[k] && k < 16; ++k) _CuvCSName[k] = static_cast<wchar_t>(static_cast<unsigned char>(name[k]));
  _CuvCSName[k] = 0;
  _CuvCSLgvNum = number;
  _CuvCSType = type;
  _CuvCSLang = language;
  _CuvCSKeepKATAKANA = 0;
  SessionDone = true;
}

// Cheap to call repeatedly: the conversions do so for each run of text, and the locale is looked
// up only while no session is set.
void QorCuvCSSession::InitSession()
{
  if (SessionDone) return;
  SetSession(LocaleCodeset().c_str());
}

int QorCuvCSSession::GetSessionLgvNum() { return _CuvCSLgvNum; }
int QorCuvCSSession::GetSessionType() { return _CuvCSType; }
int QorCuvCSSession::GetSessionLang() { return _CuvCSLang; }
int QorCuvCSSession::GetIsKeepKATAKANA() { return _CuvCSKeepKATAKANA; }

// Stores its answer besides returning it, and ConvertLgvTextToCuvText later reads the stored flag.
// Call it after InitSession, since the test needs the session number, and before the conversion it
// should affect.
int QorCuvCSSession::IsKeepKATAKANA(int codeSet)
{
  bool keep = _CuvCSLgvNum == 33 && (codeSet == 3 || codeSet == 10 || codeSet == 25 || codeSet == 31 || codeSet == 45);
  _CuvCSKeepKATAKANA = keep ? 1 : 0;
  return _CuvCSKeepKATAKANA;
}
