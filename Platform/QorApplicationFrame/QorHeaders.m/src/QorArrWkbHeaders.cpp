// Command headers of the arrangement workbenches.
#include "QorApplicationFrame/QorArrWkbHeaders.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "Kernbase/QorMetaClass.h"

// Defines the header classes of the arrangement workbenches as thin layers over the general
// command, radio and check headers. Their constructors pass the name down to QorCommandHeader,
// which registers the header with the frame, so creating one is enough to find it by name.
// QorArrCommandHeaderCSO adds a rule of its own, taking its availability from the selection.
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrCommandHeader, QorCommandHeader, QorKindClass, "QorNull", "QorArrWkbConfiguration")
QorArrCommandHeader::QorArrCommandHeader(const QorString& iName, const QorString& iLibrary,
                                         const QorString& iCommandClass, void* iArgument)
    : QorCommandHeader(iName, iLibrary, iCommandClass, iArgument, 0)
{
}
QorArrCommandHeader::~QorArrCommandHeader() = default;

QOR_IMPLEMENT_CLASS_NOCREATE(QorArrCommandHeaderCSO, QorArrCommandHeader, QorKindClass, "QorNull",
                             "QorArrWkbConfiguration")
QorArrCommandHeaderCSO::QorArrCommandHeaderCSO(const QorString& iName, const QorString& iLibrary,
                                               const QorString& iCommandClass, void* iArgument)
    : QorArrCommandHeader(iName, iLibrary, iCommandClass, iArgument)
{
}
QorArrCommandHeaderCSO::~QorArrCommandHeaderCSO() = default;

// Worked out at each call from the current editor's CSO, so no refresh is needed after a selection
// change. Without an editor or with an empty CSO the result is 0.
int QorArrCommandHeaderCSO::IsAvailable()
{
  QorFrmEditor* e = QorFrmEditor::GetCurrentEditor();
  return e && e->GetCSO()->GetSize() > 0 ? 1 : 0;
}

QOR_IMPLEMENT_CLASS_NOCREATE(QorArrSnapModeHeader, QorFrmRadioHeader, QorKindClass, "QorNull", "QorArrWkbConfiguration")
QorArrSnapModeHeader::QorArrSnapModeHeader(const QorString& iName) : QorFrmRadioHeader(iName) {}
QorArrSnapModeHeader::~QorArrSnapModeHeader() = default;

// Built from a name alone, so library and command class stay empty and StartByClass would return
// null for it.
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrHeaderStepValue, QorCommandHeader, QorKindClass, "QorNull", "QorArrWkbConfiguration")
QorArrHeaderStepValue::QorArrHeaderStepValue(const QorString& iName) : QorCommandHeader(iName) {}
QorArrHeaderStepValue::~QorArrHeaderStepValue() = default;

QOR_IMPLEMENT_CLASS_NOCREATE(QorArrDimModeOptHeader, QorCheckHeader, QorKindClass, "QorNull", "QorArrWkbConfiguration")
QorArrDimModeOptHeader::QorArrDimModeOptHeader(const QorString& iName, const QorString& iIcon)
    : QorCheckHeader(iName), _icon(iIcon)
{
}
QorArrDimModeOptHeader::~QorArrDimModeOptHeader() = default;
