#pragma once
// Common types of the documents and specification modeler: attribute kinds, qualities, the lists
// the interfaces hand out, and forward declarations.
#pragma GCC visibility push(default)
#include "Kernbase/QorHandle.h"
#include "Kernbase/QorList.h"
#include "Kernbase/QorString.h"
#include "Kernbase/QorTie.h"
#include "Kernbase/QorUnicodeString.h"

#include <cstddef>
#include <vector>

// Attribute kinds (TCKind codes). A list attribute has kind tk_list and an element kind.
typedef int TCKind;
enum QorTCKindCode : int {
  tk_unknown = 0,
  tk_octet = 2,       // one byte (0..255)
  tk_string = 3,      // text
  tk_double = 7,      // real
  tk_boolean = 8,     // one-byte boolean
  tk_specobject = 23, // reference to a specification object (sets no father)
  tk_external = 24,   // link to a linkable object that may lie in another document
  tk_list = 25,       // list; element kind given separately
  tk_component = 26,  // aggregated (owned) specification object: its father is the holder
  tk_integer = 28,    // 32-bit integer
  tk_blob = 30        // typed binary value (a type name and bytes), e.g. a stored geometry body
};

// Attribute qualities (QorAttrInOut).
typedef int QorAttrInOut;
enum QorAttrInOutCode : int { QorAttrNeutral = 0, QorAttrIn = 1, QorAttrOut = 2 };

class QorISpecObject;
class QorISpecObject_var;
class QorISpecAttribute;
class QorISpecAttribute_var;
class QorISpecAttrKey;
class QorISpecAttrKey_var;
class QorIContainer;
class QorIContainer_var;
class QorIDomain;
class QorIDomain_var;
class QorDocument;
class QorNotification;
class QorNotificationDispatcher;
class QorEarlySpecAttr;
class QorEarlySpecDescription;
class QorFormat;

QOR_DECLARE_LISTV(QorBaseUnknown_var);
using QorListValQorISpecObject_var = QorListVal<QorISpecObject_var>;
using QorListValQorISpecAttribute_var = QorListVal<QorISpecAttribute_var>;
using QorListValQorISpecAttrKey_var = QorListVal<QorISpecAttrKey_var>;
using QorListPtrQorFormat = QorListPtr<QorFormat>;
using QorListValQorUnicodeString = QorListVal<QorUnicodeString>;
using QorListValdouble = QorListVal<double>;
#pragma GCC visibility pop
