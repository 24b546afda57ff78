#pragma once
// Debugging aids of the sheet-metal libraries: indented entry, exit and step lines, dumps of values,
// objects, topology and journals, topology checks, bodies saved into files and timers. Every line goes to
// one of thirteen trace channels ("ShInOutTrace", "ShStepTrace", "ShUITrace", "ShFeatTrace",
// "ShTopoTrace", "ShToolsTrace", "ShJournalTrace", "ShJournalCheckTrace", "ShScopeTrace", "ShDumpTopo",
// "ShCheckTopo", "ShSaveBody", "ShPerfoTrace"), so nothing prints unless the channel is switched on.
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorTpkJournal.h"
#include "Kernbase/QorTimer.h"
#include "QorMathematics/QorMathAxis.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMathematics/QorMathTransformation.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include <string>

class QorTrace;

class QorShTracesTool {
public:
  // Levels: the indentation of a line is GetLevel() less the line's own offset.
  static long GetLevel();
  static void Stack();
  static void UnStack();
  static void Initialize();
  static long GetTraceLevel();
  static long GetPreviousTraceLevel();
  static long GetNextTraceLevel();
  static long GetStepLevel();
  static long GetPreviousStepLevel();
  static long GetNextStepLevel();
  static void SetStepLevel(long iLevel);
  static void StackTraceLevel();
  static void UnStackTraceLevel();
  static void StackStepLevel();
  static void UnStackStepLevel();
  static int getDumpLevel();
  static void dumpLevelPlusPlus();
  static void dumpLevelMoinsMoins();
  // The text after n times two spaces.
  static std::string whiteSpaces(long iCount, const std::string& iText);

  // Lines.
  static void QorShIn(const char* iText);
  static void QorShOut(const char* iText);
  static void QorShOutWithReturnCode(const char* iText, int iCode);
  static void QorShStep(int iLevel, const char* iText);
  static void QorShUIDump(const char* iText);
  static void QorShFeatureDump(const char* iText);
  static void QorShTopoDump(const char* iText);
  static void QorShToolsDump(const char* iText);
  static void QorShTopoIntDump(const char* iName, int iValue);
  static void QorShTopoLongDump(const char* iName, long iValue);
  static void QorShTopoFloatDump(const char* iName, double iValue);
  static void QorShToolsIntDump(const char* iName, int iValue);
  static void QorShToolsLongDump(const char* iName, long iValue);
  static void QorShToolsFloatDump(const char* iName, double iValue);
  static void QorShFeatureIntDump(const char* iName, int iValue);
  static void QorShFeatureLongDump(const char* iName, long iValue);
  static void QorShFeatureFloatDump(const char* iName, double iValue);
  // Headers of the user-interface and feature channels: level 0 (header 1) or 1 (header 2), not indented.
  static void QorShUIHeader1(const char* iText);
  static void QorShUIHeader2(const char* iText);
  static void QorShFeatureHeader1(const char* iText);
  static void QorShFeatureHeader2(const char* iText);
  // Objects: "<name> est NULL.", " n'a pas d'implementation." or " est un(e) <class>."; a feature also
  // gives its name and address.
  static void QorShUITrace(const char* iName, const QorBaseUnknown_var& iObject);
  static void QorShFeatureTrace(const char* iName, const QorBaseUnknown_var& iObject);
  static void QorShFeatureHandlerDump(const char* iName, const QorBaseUnknown_var& iObject);
  static void QorShToolsHandlerDump(const char* iName, const QorBaseUnknown_var& iObject);
  // Topology objects: the same with " (tag : <tag>) est un(e) <class>.".
  static void QorShTopoTrace(const char* iName, QorGeometry* iObject);
  static void QorShTopoHandlerDump(const char* iName, QorGeometry* iObject);
  // "  Element n* <i>/<n> : " and the object's description; every element of a list.
  static void QorShTopoPointerDump(int iIndex, int iCount, QorGeometry* iObject);
  static void QorShTopoPointersListDump(const QorListPtrQorGeometry& iObjects);
  static void QorShTopoPointersListDump(const QorListPtrQorCell& iCells);
  // Mathematics: a line naming the object, then the object's own dump on the standard output.
  static void QorShTopoDump(const char* iName, const QorMathAxis& iAxis);
  static void QorShTopoDump(const char* iName, const QorMathTransformation& iTransformation);
  static void QorShTopoDump(const char* iName, const QorMathPoint& iPoint);
  static void QorShTopoDump(const char* iName, const QorMathVector& iVector);
  static void QorShTopoDump(const char* iName, const QorMathPlane& iPlane);
  static void QorShTopoDump(const char* iName, const QorSurParam& iParam);
  // "Dump du Scope de <text>." then the naming scope of the feature's result, one line per named cell.
  static void QorShDumpScope(const char* iText, const QorISpecObject_var& iFeature);
  // Journals: a dump of the journal, and a dump of a flat, tidied copy.
  static void QorShDumpTpkJournal(const char* iText, QorTpkJournalList* iJournal);
  static void QorShTassAndDumpTpkJournal(const char* iText, QorTpkJournalList* iJournal);
  static void QorShDumpLineTpkJournal(const char* iText, QorGeometry* iOld, QorGeometry* iNew);
  static void QorShCheckTpkJournal(const char* iText, QorTpkJournalList* iJournal, QorBody* iInput, QorBody* iResult);
  // Topology: body, domains and cells with their orientations; the body's own check.
  static void QorShDumpTopology(const char* iText, QorGeometry* iObject);
  static void QorShDumpTopoHandler(const char* iText, QorGeometry* iObject, short iOrientation);
  static void QorShDumpTopoMessage(const char* iText);
  static void QorShCheckTopology(const char* iText, QorGeometry* iObject);
  static void QorShNTpkSaveBody(const char* iFileName, QorBody* iBody);
  // Timers.
  static void QorShPerfoStart(const char* iText, QorTimer& ioTimer);
  static void QorShPerfoStop(const char* iText, QorTimer& ioTimer);

  // The channel of a name given above (created on first use).
  static QorTrace& Channel(const char* iName);

private:
  static void DumpDomain(QorDomain* iDomain);
};
#pragma GCC visibility pop
