#pragma once
// Last-used values of the arrangement commands, kept in the setting repository "QorArrangement". Read at
// first use; the setters change the values of the process only, Commit writes them all to the repository
// and saves it. Lengths in model millimetres; a length the file holds as not a number, infinite or negative
// reads as its default.
#pragma GCC visibility push(default)
#include "Kernbase/QorBase.h"
#include "Kernbase/QorUnicodeString.h"

class QorArrData {
public:
  static int GetLastAreaCreationMode();  // 1 to 4 (default 1)
  static void SetLastAreaCreationMode(int iMode);
  static double GetRectContourXLength();  // default 1000
  static void SetRectContourXLength(double iLength);
  static double GetRectContourYLength();  // default 1000
  static void SetRectContourYLength(double iLength);
  static double GetAreaThickness();  // default 3000
  static void SetAreaThickness(double iThickness);
  static QorUnicodeString GetLastAreaType();  // default empty
  static void SetLastAreaType(const QorUnicodeString& iType);
  static int GetLastAreaAxisPosition();  // default 0
  static void SetLastAreaAxisPosition(int iPosition);
  static int GetLastShowAreaName();  // default 1
  static void SetLastShowAreaName(int iFlag);
  static int GetLastShowAreaSize();  // default 1
  static void SetLastShowAreaSize(int iFlag);
  static int GetLastShowAreaHeight();  // default 1
  static void SetLastShowAreaHeight(int iFlag);

  // Writes every value to the repository and saves it: S_OK or E_FAIL (the values stay in the process).
  static HRESULT Commit();
  // Forgets the values of the process: the next read takes them from the repository's file again.
  static void Reload();
};
#pragma GCC visibility pop
