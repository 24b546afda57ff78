#pragma once
// Registry and stand-in set-ups shared by the PDM integration's tests.
#include <string>
#include <vector>

// Registry text registering the stand-in library for a ProgID (one of the five the PDM serves).
std::string PdmRegisterInProcess(const char* progId);
// Registry text of the four in-process classes (the application is not among them).
std::string PdmInProcessRegistry();
// "HomeDir" naming `home` (its LocalConfig/Vaurix32.ini decides the mode).
std::string PdmHomeDir(const std::string& home);
// The stand-in's call log without call numbers and object numbers.
std::vector<std::string> PdmLog();
// Lines of the log that contain `text`.
std::vector<std::string> PdmLogLines(const std::string& text);
// Registry text registering the stand-in program as the local server of "Vaultrix.Application".
std::string PdmRegisterLocalServer();
// Lines of a call log file written by stand-in servers, without process ids, call and object numbers.
std::vector<std::string> PdmLogFile(const std::string& path);
// True when `expected` appears in `lines` in order (other lines may come between).
bool PdmInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected, std::string& missing);
// Points QOR_SETTINGS_DIR at a fresh folder (once per process) and stores the file-type mapping given as
// (document type, PDM file type) pairs.
void PdmUseMapping(const std::vector<std::pair<const char*, const char*>>& pairs);
