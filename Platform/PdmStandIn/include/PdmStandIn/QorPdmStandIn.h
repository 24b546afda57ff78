#pragma once
// The stand-in PDM product: the PDM's automation objects answered from a small database, for building and
// testing the PDM integration on one machine. Served in-process by this library and out-of-process by the
// program qor-pdm-standin (see docs/pdm-standin.md).
//
// Every Invoke received is one line of the call log:
//   <n> <Object>#<id> <m|g|p><DISPID> (<arguments>) -> <result>
// long texts and arrays cut with their length, appended to the file named by QOR_PDM_STANDIN_LOG (lines prefixed by
// the process id), the latest lines kept in memory up to QOR_PDM_STANDIN_LOG_MEMORY bytes (8 MiB).
#pragma GCC visibility push(default)
#include "Automation/QorOleTypes.h"
#include <string>
#include <vector>

// The classes served, by ProgID.
extern const CLSID CLSID_QorPdmStandInApplication; // "Vaultrix.Application"
extern const CLSID CLSID_QorPdmStandInCad;         // "VzxCAD.VzxCADInterface"
extern const CLSID CLSID_QorPdmStandInGuiServices; // "VzxGUISrv.VzxGUIServices"
extern const CLSID CLSID_QorPdmStandInConfig;      // "VzxApplic.VzxConfig"
extern const CLSID CLSID_QorPdmStandInRecordList;  // "VzxRecList.VzxRecordList"

// A new object of one of the classes above; REGDB_E_CLASSNOTREG for another class.
HRESULT QorPdmStandInCreate(const CLSID& clsid, IDispatch** out);

// Test hooks. Reset replaces the database by the defaults plus the fixture text (false, with the line in
// `error`, when a line cannot be read; the database then holds the defaults only) and empties the log.
bool QorPdmStandInReset(const std::string& fixture, std::string* error = nullptr);
// The latest lines of the log kept in memory.
std::vector<std::string> QorPdmStandInCallLog();
void QorPdmStandInClearLog();
// The calls of the log kept in memory (or, given a path, of a log file written by servers) without process
// ids, call numbers and object numbers ("CAD# m1 (\"Orvex\") -> i2:0"), for comparisons.
std::vector<std::string> QorPdmStandInCalls(const std::string& logFile = std::string());
// Time spent serving calls in this process, in nanoseconds (benchmarks subtract it from the client's time).
long long QorPdmStandInServeNanoseconds();
// Objects of the stand-in alive in this process.
int QorPdmStandInLiveObjects();
// The application was asked to end (application member 10).
bool QorPdmStandInQuitRequested();
// A configuration value ("" when absent).
std::string QorPdmStandInConfigValue(const std::string& path);
// A document's state (-1 when the PDM does not know it), its hierarchical or general children as last
// compared, and one of its attributes ("" when absent).
int QorPdmStandInDocumentState(const std::string& fileName);
std::vector<std::string> QorPdmStandInDocumentChildren(const std::string& fileName, bool general);
std::string QorPdmStandInDocumentAttribute(const std::string& fileName, const std::string& attribute);
// File types an application registered, in order (empty when unknown).
std::vector<std::string> QorPdmStandInApplicationFileTypes(const std::string& application);
#pragma GCC visibility pop
