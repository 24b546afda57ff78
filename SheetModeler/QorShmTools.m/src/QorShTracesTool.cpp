// Debugging traces of the sheet-metal libraries.
#include "QorShTracesTool.h"

#include "QorShmTopoTools.h"

#include "QorGeometricObjects/QorBodyStorage.h"
#include "Kernbase/QorTrace.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfNaming.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

namespace
{
// State shared by the tracing methods. trace and step are the levels of the current call, the two
// vectors hold those saved for the enclosing calls, and dump is a separate indentation used by the
// topology dumps.
struct Levels {
  long trace = 1, step = 0;
  std::vector<long> traces, steps;
  int dump = 0;
};
// A local static is built on first use, so traces also work when called during the initialisation
// of other static objects.
Levels& L()
{
  static Levels l;
  return l;
}

// An unlisted name gives an empty title. The returned pointers refer to string literals and stay
// valid.
const char* TitleOf(const std::string& n)
{
  static const std::map<std::string, const char*> titles = {
      {"ShInOutTrace", " Methodes In-Out..."},          {"ShStepTrace", " Etapes..."},
      {"ShUITrace", " Dump des Variables UI..."},        {"ShFeatTrace", " Dump des Variables Feature..."},
      {"ShTopoTrace", " Dump des Variables Topo..."},    {"ShToolsTrace", " Dump des Variables des Tools..."},
      {"ShJournalTrace", "Dump des Tpk Journaux..."},    {"ShJournalCheckTrace", "Check des Tpk Journaux..."},
      {"ShScopeTrace", "Dump des Scopes..."},            {"ShDumpTopo", "Dump topologiques..."},
      {"ShCheckTopo", "Check topologiques..."},          {"ShSaveBody", "Save bodies into NTpk files..."},
      {"ShPerfoTrace", " Trace de perfo..."}};
  auto it = titles.find(n);
  return it == titles.end() ? "" : it->second;
}

// iOffset is taken off the global level. In the starting state GetLevel() is 3, so an offset of 3
// writes at the margin and an offset of 2 indents by one unit.
void Line(const char* iChannel, const std::string& iText, long iOffset)
{
  QorShTracesTool::Channel(iChannel).TraPrint(2, QorShTracesTool::whiteSpaces(QorShTracesTool::GetLevel() - iOffset, iText));
}

std::string Describe(QorGeometry* iObject)
{
  if (!iObject) return " est NULL.";
  return " (tag : " + std::to_string(iObject->GetPersistentTag()) + ") est un(e) " + iObject->IsA() + ".";
}

// The line is put together in pieces: indented name, value, then end of line. Integers travel as
// double to share this one path, and iInteger turns them back before printing.
void ValueLine(const char* iChannel, const char* iName, double iValue, bool iInteger)
{
  QorTrace& t = QorShTracesTool::Channel(iChannel);
  if (!t.IsActive()) return;
  t.TraPutText(QorShTracesTool::whiteSpaces(QorShTracesTool::GetLevel() - 2, iName ? iName : "").c_str(), 2);
  if (iInteger)
    t.TraPutLong(static_cast<long>(iValue), 2);
  else
    t.TraPutDouble(iValue, 2);
  t.TraEndLine(2);
}

const char* OrientationText(short o) { return o == 1 ? "Positive" : o == -1 ? "Negative" : "Unknown"; }
} // namespace

// Creates each trace on first request and keeps it for the life of the program. The map owns the
// trace through a pointer, so the returned reference stays valid when other channels are added.
// iName must not be null, since a std::string is built from it.
QorTrace& QorShTracesTool::Channel(const char* iName)
{
  static std::map<std::string, std::unique_ptr<QorTrace>> channels;
  std::unique_ptr<QorTrace>& c = channels[iName];
  if (!c) c = std::make_unique<QorTrace>(iName, TitleOf(iName), 0, "STDERR", 1024);
  return *c;
}

// Adds the current levels, the saved ones and a constant 2. From the starting state, one QorShIn()
// saves trace 1 and step 0, so the level goes from 3 to 0 + 1 + 2 + 1 = 4 and the IN line is
// indented by one unit.
long QorShTracesTool::GetLevel()
{
  Levels& l = L();
  long n = l.step + l.trace + 2;
  for (long v : l.traces) n += v;
  for (long v : l.steps) n += v;
  return n;
}

// Saves both levels together. Each call needs a matching UnStack(), or the indentation of later
// lines stays too deep.
void QorShTracesTool::Stack()
{
  StackTraceLevel();
  StackStepLevel();
}

void QorShTracesTool::UnStack()
{
  UnStackTraceLevel();
  UnStackStepLevel();
}

// Resets the current levels only; the saved ones still count in GetLevel(), which keeps the
// nesting depth.
void QorShTracesTool::Initialize()
{
  L().step = 0;
  L().trace = 1;
}

long QorShTracesTool::GetTraceLevel() { return L().trace; }

long QorShTracesTool::GetPreviousTraceLevel()
{
  // The trace level does not go below 1, its starting value.
  if (L().trace != 1) --L().trace;
  return L().trace;
}

// Returns the level before the increment, whereas GetNextStepLevel() returns the new one.
long QorShTracesTool::GetNextTraceLevel() { return L().trace++; }

long QorShTracesTool::GetStepLevel() { return L().step; }

long QorShTracesTool::GetPreviousStepLevel()
{
  // The step level stops at 0. Changing step restarts the trace level at 1, because trace levels
  // are counted within a step.
  if (L().step != 0) --L().step;
  L().trace = 1;
  return L().step;
}

long QorShTracesTool::GetNextStepLevel()
{
  ++L().step;
  L().trace = 1;
  return L().step;
}

void QorShTracesTool::SetStepLevel(long iLevel)
{
  L().step = iLevel;
  L().trace = 1;
}

void QorShTracesTool::StackTraceLevel() { L().traces.push_back(L().trace); }

void QorShTracesTool::UnStackTraceLevel()
{
  // An extra unstack with nothing saved leaves the current level as it is.
  if (L().traces.empty()) return;
  L().trace = L().traces.back();
  L().traces.pop_back();
}

void QorShTracesTool::StackStepLevel() { L().steps.push_back(L().step); }

void QorShTracesTool::UnStackStepLevel()
{
  if (L().steps.empty()) return;
  L().step = L().steps.back();
  L().steps.pop_back();
}

int QorShTracesTool::getDumpLevel() { return L().dump; }

void QorShTracesTool::dumpLevelPlusPlus() { ++L().dump; }

void QorShTracesTool::dumpLevelMoinsMoins()
{
  if (L().dump > 0) --L().dump;
}

// One unit is two spaces. A zero or negative count gives the text without indentation, so callers
// may subtract offsets freely.
std::string QorShTracesTool::whiteSpaces(long iCount, const std::string& iText)
{
  std::string r;
  for (long i = 0; i < iCount; ++i) r += "  ";
  return r + iText;
}

void QorShTracesTool::QorShIn(const char* iText)
{
  // The caller's levels must be saved before they are reset, otherwise QorShOut() could not
  // restore them.
  Stack();
  Initialize();
  Line("ShInOutTrace", std::string("IN  : => ") + (iText ? iText : ""), 3);
}

void QorShTracesTool::QorShOut(const char* iText)
{
  // Drops the step reached inside the call, so that the OUT line lines up with its IN line. The
  // caller's levels come back only after the line is written.
  Initialize();
  Line("ShInOutTrace", std::string("OUT : => ") + (iText ? iText : ""), 3);
  UnStack();
}

void QorShTracesTool::QorShOutWithReturnCode(const char* iText, int iCode)
{
  Initialize();
  Line("ShInOutTrace", std::string("OUT : => ") + (iText ? iText : "") + " : Return " + std::to_string(iCode) + ".", 3);
  UnStack();
}

void QorShTracesTool::QorShStep(int iLevel, const char* iText)
{
  // The level stays in force for the lines that follow. Step 2 inside a first QorShIn() gives 2 +
  // 1 + 2 + 1 = 6, and offset 3 leaves three units of indentation.
  SetStepLevel(iLevel);
  Line("ShStepTrace", iText ? iText : "", 3);
}

// The dumps use offset 2 where steps use 3, which places them one unit deeper than the step they
// belong to.
void QorShTracesTool::QorShUIDump(const char* iText) { Line("ShUITrace", iText ? iText : "", 2); }
void QorShTracesTool::QorShFeatureDump(const char* iText) { Line("ShFeatTrace", iText ? iText : "", 2); }
void QorShTracesTool::QorShTopoDump(const char* iText) { Line("ShTopoTrace", iText ? iText : "", 2); }
void QorShTracesTool::QorShToolsDump(const char* iText) { Line("ShToolsTrace", iText ? iText : "", 2); }
void QorShTracesTool::QorShTopoIntDump(const char* iName, int iValue) { ValueLine("ShTopoTrace", iName, iValue, true); }
void QorShTracesTool::QorShTopoLongDump(const char* iName, long iValue) { ValueLine("ShTopoTrace", iName, double(iValue), true); }
void QorShTracesTool::QorShTopoFloatDump(const char* iName, double iValue) { ValueLine("ShTopoTrace", iName, iValue, false); }
void QorShTracesTool::QorShToolsIntDump(const char* iName, int iValue) { ValueLine("ShToolsTrace", iName, iValue, true); }
void QorShTracesTool::QorShToolsLongDump(const char* iName, long iValue) { ValueLine("ShToolsTrace", iName, double(iValue), true); }
void QorShTracesTool::QorShToolsFloatDump(const char* iName, double iValue) { ValueLine("ShToolsTrace", iName, iValue, false); }
void QorShTracesTool::QorShFeatureIntDump(const char* iName, int iValue) { ValueLine("ShFeatTrace", iName, iValue, true); }
void QorShTracesTool::QorShFeatureLongDump(const char* iName, long iValue) { ValueLine("ShFeatTrace", iName, double(iValue), true); }
void QorShTracesTool::QorShFeatureFloatDump(const char* iName, double iValue) { ValueLine("ShFeatTrace", iName, iValue, false); }

void QorShTracesTool::QorShTopoHandlerDump(const char* iName, QorGeometry* iObject)
{
  // Tested first so that the object is not queried for its tag and type when the channel is off.
  if (!Channel("ShTopoTrace").IsActive()) return;
  Line("ShTopoTrace", std::string(iName ? iName : "") + Describe(iObject), 2);
}

void QorShTracesTool::QorShDumpTpkJournal(const char* iText, QorTpkJournalList* iJournal)
{
  QorTrace& t = Channel("ShJournalTrace");
  if (!t.IsActive()) return;
  t.TraPrint(2, std::string("Dump du Tpk Journal : ") + (iText ? iText : "") + (iJournal ? "" : "est Null."));
  // The title goes through the trace channel but the content goes to std::cout, so the two can end
  // up in different places.
  if (iJournal) iJournal->Dump(std::cout);
}

void QorShTracesTool::QorShTassAndDumpTpkJournal(const char* iText, QorTpkJournalList* iJournal)
{
  QorTrace& t = Channel("ShJournalTrace");
  if (!t.IsActive()) return;
  t.TraPrint(2, std::string("Dump du Tpk Journal : ") + (iText ? iText : "") + (iJournal ? "" : "est Null."));
  if (!iJournal) return;
  // Tass() is run on a local copy so that tracing does not compact the caller's journal.
  QorTpkJournalList copy;
  QorShmTopoTools::CopyTpkJournal(iJournal, &copy);
  copy.Tass();
  copy.Dump(std::cout);
}

void QorShTracesTool::QorShDumpLineTpkJournal(const char* iText, QorGeometry* iOld, QorGeometry* iNew)
{
  QorTrace& t = Channel("ShJournalTrace");
  if (!t.IsActive()) return;
  // Lets either side be null, which shows as NULL in the line.
  auto one = [](QorGeometry* g) {
    return g ? std::string(g->IsA()) + "(" + std::to_string(g->GetPersistentTag()) + ")" : std::string("NULL");
  };
  t.TraPrint(2, std::string(iText ? iText : "") + " " + one(iOld) + " est transforme en " + one(iNew) + ".");
}

void QorShTracesTool::QorShCheckTpkJournal(const char* iText, QorTpkJournalList* iJournal, QorBody* iInput,
                                           QorBody* iResult)
{
  QorTrace& t = Channel("ShJournalCheckTrace");
  if (!t.IsActive() || !iJournal) return;
  t.TraPrint(2, std::string("Check du TpkJournal ") + (iText ? iText : ""));
  QorTopCheckJournal check(iJournal, iResult);
  // The input body is optional; without it the check is set up from the journal and the result
  // alone.
  if (iInput) check.AddInputBody(iInput, 0);
  check.Check();
}

// Writes one line at the current dump level, with coordinates for edges and vertices. A null
// object is accepted: both casts then give null and the line just says so.
void QorShTracesTool::QorShDumpTopoHandler(const char* iText, QorGeometry* iObject, short iOrientation)
{
  std::string line = std::string(iText ? iText : "") + Describe(iObject);
  if (QorEdge* e = dynamic_cast<QorEdge*>(iObject)) {
    // An end without a vertex keeps the default-constructed point, so its coordinates are still
    // printed.
    QorMathPoint a, b;
    if (e->GetStartVertex()) a = e->GetStartVertex()->GetMathPoint();
    if (e->GetEndVertex()) b = e->GetEndVertex()->GetMathPoint();
    char buf[256];
    // Edge coordinates are cut to whole numbers to keep the line short, so 12.9 shows as 12.
    // Vertices below are printed with decimals.
    std::snprintf(buf, sizeof buf, " : X(%ld->%ld) Y(%ld->%ld) Z(%ld->%ld)", long(a.GetX()), long(b.GetX()), long(a.GetY()),
                  long(b.GetY()), long(a.GetZ()), long(b.GetZ()));
    line += buf;
  } else if (QorVertex* v = dynamic_cast<QorVertex*>(iObject)) {
    const QorMathPoint p = v->GetMathPoint();
    line += " : X=" + std::to_string(p.GetX()) + " Y=" + std::to_string(p.GetY()) + " Z=" + std::to_string(p.GetZ());
  }
  line += std::string(". whith orientation ") + OrientationText(iOrientation);
  Channel("ShDumpTopo").TraPrint(2, whiteSpaces(getDumpLevel(), line));
}

void QorShTracesTool::QorShDumpTopoMessage(const char* iText)
{
  Channel("ShDumpTopo").TraPrint(2, whiteSpaces(getDumpLevel(), iText ? iText : ""));
}

// Prints the domain, then its cells one level deeper, and puts the dump level back at the end.
// iDomain must not be null, since its cells are counted here.
void QorShTracesTool::DumpDomain(QorDomain* iDomain)
{
  QorShDumpTopoHandler("Domain", iDomain, QorOrientUnknown);
  dumpLevelPlusPlus();
  for (int k = 1; k <= iDomain->GetNumberOfCells(); ++k) {
    // Set again for each cell, then passed by address to GetCell() to receive the cell's
    // orientation within the domain.
    short o = QorOrientUnknown;
    QorCell* c = iDomain->GetCell(k, &o);
    QorShDumpTopoHandler("Cell", c, o);
  }
  dumpLevelMoinsMoins();
}

// Goes down from body to domains to cells, raising the dump level at each stage and lowering it
// afterwards. This indentation is independent of GetLevel().
void QorShTracesTool::QorShDumpTopology(const char* iText, QorGeometry* iObject)
{
  if (!Channel("ShDumpTopo").IsActive()) return;
  QorShDumpTopoMessage((std::string("Dump de : ") + (iText ? iText : "")).c_str());
  if (QorBody* b = dynamic_cast<QorBody*>(iObject)) {
    QorShDumpTopoHandler("Body", b, QorOrientUnknown);
    dumpLevelPlusPlus();
    for (int i = 1; i <= b->GetNumberOfDomains(); ++i) DumpDomain(b->GetDomain(i));
    dumpLevelMoinsMoins();
  } else if (QorDomain* d = dynamic_cast<QorDomain*>(iObject)) {
    DumpDomain(d);
  } else {
    // Receives single cells, and also a null object, which is printed as NULL.
    QorShDumpTopoHandler("Cell", iObject, QorOrientUnknown);
  }
}

void QorShTracesTool::QorShCheckTopology(const char* iText, QorGeometry* iObject)
{
  QorTrace& t = Channel("ShCheckTopo");
  if (!t.IsActive()) return;
  std::string line = std::string("Check de : ") + (iText ? iText : "");
  if (!iObject)
    line += " est NULL.";
  else
    line += " (tag : " + std::to_string(iObject->GetPersistentTag()) + ") est un(e) " + iObject->IsA() + " a " +
            std::to_string(iObject->Check()) + " erreur(s).";
  t.TraPrint(2, line);
}

void QorShTracesTool::QorShNTpkSaveBody(const char* iFileName, QorBody* iBody)
{
  // Nothing is written unless the channel is on and both the body and the file name are given.
  if (!Channel("ShSaveBody").IsActive() || !iBody || !iFileName) return;
  QorDebugWriteBody(iBody, iFileName);
}

void QorShTracesTool::QorShPerfoStart(const char* iText, QorTimer& ioTimer)
{
  if (!Channel("ShPerfoTrace").IsActive()) return;
  Line("ShPerfoTrace", std::string("Start perfo mesure for ") + (iText ? iText : "") + ".", 2);
  // The title is printed before the timer starts, so that its output is not measured. Reset()
  // drops any time left from an earlier measure.
  ioTimer.Reset();
  ioTimer.Start();
}

void QorShTracesTool::QorShPerfoStop(const char* iText, QorTimer& ioTimer)
{
  // Stopped before anything else, so that building and printing the lines below does not add to
  // the measured time.
  ioTimer.Stop();
  QorTrace& t = Channel("ShPerfoTrace");
  if (!t.IsActive()) return;
  t.TraPrint(2, std::string("Stop the perfo mesure for ") + (iText ? iText : "") + ". Results are");
  t.TraPrint(2, "         CPU time : " + std::to_string(ioTimer.GetCPUTime()));
  t.TraPrint(2, "     elapsed time : " + std::to_string(ioTimer.GetElapsedTime()));
}

// ---------------------------------------------------------------------------------------------------
// Headers, objects, lists, mathematics and scopes.

namespace
{
// Headers are written without indentation and at level 0 or 1, while the ordinary lines use level
// 2.
void Header(const char* iChannel, int iLevel, const char* iText)
{
  QorShTracesTool::Channel(iChannel).TraPrint(iLevel, iText ? iText : "");
}

// Returns the end of a sentence that starts with the object's name. A null handle and a handle
// without an implementation each have their own text, so IsA() is only called on a real object.
std::string DescribeObject(const QorBaseUnknown_var& iObject, bool iFeature)
{
  if (!iObject) return " est NULL.";
  QorBaseUnknown* impl = iObject->GetImpl();
  if (!impl) return " n'a pas d'implementation.";
  std::string r = std::string(" est un(e) ") + impl->IsA() + ".";
  QorISpecObject_var feature(iObject.Ptr());
  // The name and address are added only when the caller asks for them and the object also answers
  // as a QorISpecObject.
  if (iFeature && feature) {
    char address[32];
    // 32 characters leave ample room for the 16 hexadecimal digits of a 64-bit value.
    std::snprintf(address, sizeof address, "%lx", reinterpret_cast<unsigned long>(feature.Ptr()));
    r += std::string("   nom: ") + feature->GetName().ToUtf8() + " ;   obj* =" + address;
  }
  return r;
}

void ObjectLine(const char* iChannel, const char* iName, const QorBaseUnknown_var& iObject, bool iFeature)
{
  // Avoids looking up the implementation and the name when the channel is off.
  if (!QorShTracesTool::Channel(iChannel).IsActive()) return;
  Line(iChannel, std::string(iName ? iName : "") + DescribeObject(iObject, iFeature), 2);
}

// Works for any type with a const Dump() method. The title is written through the channel, then
// the value prints itself.
template <class T>
void MathDump(const char* iWhat, const char* iName, const T& iValue)
{
  if (!QorShTracesTool::Channel("ShTopoTrace").IsActive()) return;
  Line("ShTopoTrace", std::string(iWhat) + (iName ? iName : ""), 2);
  iValue.Dump();
}
} // namespace

void QorShTracesTool::QorShUIHeader1(const char* iText) { Header("ShUITrace", 0, iText); }
void QorShTracesTool::QorShUIHeader2(const char* iText) { Header("ShUITrace", 1, iText); }
void QorShTracesTool::QorShFeatureHeader1(const char* iText) { Header("ShFeatTrace", 0, iText); }
void QorShTracesTool::QorShFeatureHeader2(const char* iText) { Header("ShFeatTrace", 1, iText); }
void QorShTracesTool::QorShUITrace(const char* iName, const QorBaseUnknown_var& iObject) { ObjectLine("ShUITrace", iName, iObject, false); }
void QorShTracesTool::QorShFeatureTrace(const char* iName, const QorBaseUnknown_var& iObject) { ObjectLine("ShFeatTrace", iName, iObject, true); }
void QorShTracesTool::QorShFeatureHandlerDump(const char* iName, const QorBaseUnknown_var& iObject) { ObjectLine("ShFeatTrace", iName, iObject, true); }
void QorShTracesTool::QorShToolsHandlerDump(const char* iName, const QorBaseUnknown_var& iObject) { ObjectLine("ShToolsTrace", iName, iObject, false); }
void QorShTracesTool::QorShTopoTrace(const char* iName, QorGeometry* iObject) { QorShTopoHandlerDump(iName, iObject); }

void QorShTracesTool::QorShTopoPointerDump(int iIndex, int iCount, QorGeometry* iObject)
{
  if (!Channel("ShTopoTrace").IsActive()) return;
  Line("ShTopoTrace", "  Element n* " + std::to_string(iIndex) + "/" + std::to_string(iCount) + " : " + Describe(iObject), 2);
}

void QorShTracesTool::QorShTopoPointersListDump(const QorListPtrQorGeometry& iObjects)
{
  // Lists are indexed from 1 up to Size(), so the trace reads 1/3, 2/3, 3/3 for three elements. An
  // empty list prints nothing.
  for (int i = 1; i <= iObjects.Size(); ++i) QorShTopoPointerDump(i, iObjects.Size(), iObjects[i]);
}

void QorShTracesTool::QorShTopoPointersListDump(const QorListPtrQorCell& iCells)
{
  for (int i = 1; i <= iCells.Size(); ++i) QorShTopoPointerDump(i, iCells.Size(), iCells[i]);
}

void QorShTracesTool::QorShTopoDump(const char* iName, const QorMathAxis& iAxis) { MathDump("Dump du system d'axe : ", iName, iAxis); }
void QorShTracesTool::QorShTopoDump(const char* iName, const QorMathTransformation& iTransformation)
{
  MathDump("Dump de la QorMathTransformation : ", iName, iTransformation);
}
void QorShTracesTool::QorShTopoDump(const char* iName, const QorMathPoint& iPoint) { MathDump("Dump du QorMathPoint : ", iName, iPoint); }
void QorShTracesTool::QorShTopoDump(const char* iName, const QorMathVector& iVector) { MathDump("Dump du QorMathVector : ", iName, iVector); }
void QorShTracesTool::QorShTopoDump(const char* iName, const QorMathPlane& iPlane) { MathDump("Dump du QorMathPlane : ", iName, iPlane); }

void QorShTracesTool::QorShTopoDump(const char* iName, const QorSurParam& iParam)
{
  if (!Channel("ShTopoTrace").IsActive()) return;
  char uv[64];
  // The two values go on the title line itself instead of through MathDump(). %g keeps six
  // significant digits, so both fit in the buffer.
  std::snprintf(uv, sizeof uv, " U=%g V=%g", iParam.GetU(), iParam.GetV());
  Line("ShTopoTrace", std::string("Dump du QorSurParam : ") + (iName ? iName : "") + uv, 2);
}

void QorShTracesTool::QorShDumpScope(const char* iText, const QorISpecObject_var& iFeature)
{
  QorTrace& t = Channel("ShScopeTrace");
  if (!t.IsActive()) return;
  t.TraPrint(2, std::string("Dump du Scope de ") + (iText ? iText : "") + ".");
  QorIGeometricalElement_var element(static_cast<QorBaseUnknown*>(iFeature));
  // A feature that does not give a QorIGeometricalElement, or has no scope, leaves only the title
  // in the trace.
  QorBrpScope* scope = element ? element->GetScope() : nullptr;
  if (!scope) return;
  for (const auto& node : scope->Nodes()) {
    std::string line = "  " + std::to_string(node.first->GetPersistentTag()) + " :";
    // A node without an identifier list still gets its line, with the tag alone. Tag 42 with
    // identifiers a and b is printed as 42 : a b, after two spaces.
    if (node.second)
      for (const std::string& id : *node.second) line += " " + id;
    t.TraPrint(2, line);
  }
}
