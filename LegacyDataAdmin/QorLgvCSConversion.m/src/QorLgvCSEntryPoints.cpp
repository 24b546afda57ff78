// Legacy-convention entry points of the code-set conversion and of the session.
#include "LegacyDataAdmin/QorLgvCSInstance.h"
#include "LegacyDataAdmin/QorLgvRoutines.h"

#include <cstring>
#include <string>

namespace {
// The number expected for the current side of a translation: target for trcodew, source for
// trccuvlgvodew.
constexpr int UCS2CodeSet = 120;

enum class Direction { ToCurrent, ToLegacy };

// Shared body of trcodew and trccuvlgvodew.
int Translate(Direction direction, int source, int target, char* text, int length, char* destination,
              int destinationLength, int& status)
{
  // Returns 0 on success and 1 on failure, the reverse of the QorLgvCSInstance methods. Status
  // tells the cause: 1 bad argument, 2 destination too short, 3 current side not UCS-2, 4
  // conversion failed.
  if (length <= 0 || !text || !destination) {
    status = 1;
    return 1;
  }
  // Exactly length bytes are written later, so a longer destination keeps its tail.
  if (destinationLength < length) {
    status = 2;
    return 1;
  }
  if ((direction == Direction::ToCurrent ? target : source) != UCS2CodeSet) {
    status = 3;
    return 1;
  }
  // Legacy text is blanked with the blank of its own code set.
  char blank = ' ';
  if (direction == Direction::ToLegacy &&
      QorLgvCSTableDefinition::GetBaseFromNum(QorLgvCSInterop::GetQZLgvCS(target)) == QorLgvCSEBCDIC)
    blank = 0x40;
  // A zero first byte counts as an empty text, whatever follows it.
  if (text[0] == 0) {
    std::memset(destination, blank, static_cast<std::size_t>(length));
    status = 0;
    return 0;
  }
  // Converting in separate buffers leaves destination alone until the outcome is known, and lets
  // it be the same memory as text.
  std::string copy(text, static_cast<std::size_t>(length));
  // The extra byte takes the zero that the conversions store at out[length].
  std::string buffer(static_cast<std::size_t>(length) + 1, ' ');
  char* out = buffer.data();
  int ok = direction == Direction::ToCurrent
               ? QorLgvCSInstance::ConvertLgvTextToCuvText(source, copy.c_str(), length, out, length)
               : QorLgvCSInstance::ConvertCuvTextToLgvText(target, copy.c_str(), length, out, length);
  if (!ok) {
    std::memset(destination, blank, static_cast<std::size_t>(length));
    status = 4;
    return 1;
  }
  std::memcpy(destination, buffer.data(), static_cast<std::size_t>(length));
  status = 0;
  return 0;
}
} // namespace

int trcodew(int& source, int& target, char* text, int& length, char* destination, int& destinationLength, int& status)
{
  return Translate(Direction::ToCurrent, source, target, text, length, destination, destinationLength, status);
}

int trccuvlgvodew(int& source, int& target, char* text, int& length, char* destination, int& destinationLength,
                  int& status)
{
  return Translate(Direction::ToLegacy, source, target, text, length, destination, destinationLength, status);
}

int getqzdefaultcp(int& codePage)
{
  codePage = QorLgvCSInterop::GetDefaultQZCP();
  return codePage;
}

// Comes before the getters below: until a session is set, here or by a conversion, they answer 0.
int initsess()
{
  QorCuvCSSession::InitSession();
  return 0;
}

int getsessnum(int& number)
{
  number = QorCuvCSSession::GetSessionLgvNum();
  return number;
}

int getsesstype(int& type)
{
  type = QorCuvCSSession::GetSessionType();
  return type;
}

int getsesslang(int& language)
{
  language = QorCuvCSSession::GetSessionLang();
  return language;
}

// Changes state too: the answer is kept for later conversions.
int getsesskeepkatakana(int& codeSet) { return QorCuvCSSession::IsKeepKATAKANA(codeSet); }

// Fixed answer, independent of the session.
int getsessintcoding(int& coding)
{
  coding = 2;
  return coding;
}
