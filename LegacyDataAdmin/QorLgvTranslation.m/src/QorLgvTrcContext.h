#pragma once
// The process-wide translation context of the legacy-convention routines and their code-set table.

#pragma pack(push, 1)
struct QorLgvTrcContext {
  int Marker; // 100 after any initialisation
  int State;  // 0 nothing to convert, 1 convert, 2 same code set on both sides (copy)
  int SourceCodeSet;
  int SourceFormat; // 1 IBM hexadecimal, 2 IEEE 754
  int SourceOrder;  // 1 most significant byte first, 2 least significant first
  int TargetCodeSet;
  int TargetFormat;
  int TargetOrder;
  unsigned char Direction; // all bits set: legacy to current; 0: current to legacy
  int DoubleByteSession[2];
  unsigned char Reserved[14];
};
#pragma pack(pop)
static_assert(sizeof(QorLgvTrcContext) == 55, "the context block is 55 bytes long");

extern QorLgvTrcContext QorLgvContext;

inline constexpr unsigned char QorLgvToCurrent = 0xFF;
inline constexpr unsigned char QorLgvToLegacy = 0;

// One code set of the routines' table, numbers 1 to 512.
struct QorLgvTrcCodeSet {
  char Name[24]; // blank-padded
  char File[8];  // blank-padded
  int Type;      // 1 single-byte, 2 double-byte, 8 UCS-2, 0 not convertible
  int SBCS;
  int Low; // lowest and highest double-byte code
  int High;
  int Base;
  int Generic;
  int Valid;
};

inline constexpr int QorLgvTrcCodeSets = 512;
// Entry of a number 1 to 512, null outside.
const QorLgvTrcCodeSet* QorLgvTrcFind(int codeSet);
