#pragma once
// Out-of-process objects: local-server programs and running objects over UNIX-domain sockets.
#include "Automation/QorOleTypes.h"
#include <string>
#include "Kernbase/QorDictionary.h"
#include <cstdint>

// Starts the program when no object of the class runs, then asks it for an object.
HRESULT QorLocalServerCreate(const CLSID& clsid, const std::string& command, IDispatch** out);
// A proxy of the running object of the class, MK_E_UNAVAILABLE when none runs.
HRESULT QorConnectActiveObject(const CLSID& clsid, IDispatch** out);

// Test entry of the client's reading of replies: `bytes` stand for what a server sends back to a call with
// arguments of every kind (a text, an I2 and an I4 by reference, an array) and to a request for the running
// object; the result of the call. The bytes are cut at 64 KiB.
QOR_VISIBLE_FOR_TESTS HRESULT QorAutomationReadReplyForTests(const uint8_t* bytes, size_t size);
