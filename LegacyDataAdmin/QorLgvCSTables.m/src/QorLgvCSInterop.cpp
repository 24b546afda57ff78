// Default national variant of the generic code sets.
#include "LegacyDataAdmin/QorLgvCSTables.h"

#include "Kernbase/QorSettingRepository.h"

// Replaces the generic code sets 1 and 2 by national ones, using a default page from 1 to 9 that
// is read from the settings on first need and kept here, 0 meaning not read yet.
int QorLgvCSInterop::Default_QZ_Code_Page = 0;

namespace {
// National pair (ASCII-based, EBCDIC-based) of the default code pages 1 to 9.
constexpr int NationalPairs[10][2] = {{0, 0},   {11, 26}, {5, 20}, {8, 23}, {9, 24},
                                      {10, 25}, {5, 20},  {7, 22}, {6, 21}, {5, 20}};
} // namespace

int QorLgvCSInterop::GetDefaultQZCP()
{
  int page = 9;
  if (QorSettingRepository* repository = QorSettingRepository::GetRepository("Interoperability")) {
    int value = 8;
    // Stored values count from 0 and pages from 1: 0 gives page 1, while 12 or a failed read gives
    // page 9.
    if (SUCCEEDED(repository->ReadSetting("Code_page", &value, 1))) page = (value >= 0 && value <= 8 ? value : 8) + 1;
  }
  Default_QZ_Code_Page = page;
  return page;
}

// Other numbers pass through unchanged, 0 included. With page 1, number 1 becomes 11 and 2 becomes
// 26.
int QorLgvCSInterop::GetQZLgvCS(int number)
{
  if (number != 1 && number != 2) return number;
  if (Default_QZ_Code_Page < 1 || Default_QZ_Code_Page > 9) GetDefaultQZCP();
  return NationalPairs[Default_QZ_Code_Page][number == 1 ? 0 : 1];
}

void QorLgvCSInterop::GetNationalPair(int codePage, int& asciiNumber, int& ebcdicNumber)
{
  bool known = codePage >= 1 && codePage <= 9;
  asciiNumber = known ? NationalPairs[codePage][0] : 0;
  ebcdicNumber = known ? NationalPairs[codePage][1] : 0;
}
