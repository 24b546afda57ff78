#pragma once
// Out-of-process objects: local-server programs and running objects over UNIX-domain sockets.
#include "Automation/QorOleTypes.h"
#include <string>

// Starts the program when no object of the class runs, then asks it for an object.
HRESULT QorLocalServerCreate(const CLSID& clsid, const std::string& command, IDispatch** out);
// A proxy of the running object of the class, MK_E_UNAVAILABLE when none runs.
HRESULT QorConnectActiveObject(const CLSID& clsid, IDispatch** out);
