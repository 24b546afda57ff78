#pragma once
// The dialog builder: builds a frame's controls from a dialog description and hands them out by
// name.
//
// A description is a text file "<Name>.dlg" found in the folders of the resource catalogues
// (QOR_MSG_PATH, else share/qor/msg beside the libraries). One control per line, created in file
// order; '#' starts a comment:
//     <kind> <name> <parent> <style> [<row> <column> <rowSpan> <columnSpan> <justification>]
// kinds: frame, label, editor, combo, list, multilist, push, check; the parent is "-" (the frame the
// builder fills) or the name of a control made before; numbers may be written in hexadecimal (0x...).
#pragma GCC visibility push(default)
#include "Dlgpanel/QorDialog.h"

#include <map>
#include <string>

class QorDlgBuilder {
public:
  QorDlgBuilder() = default;
  // Builds the controls of the description "<iName>.dlg" into iParent: 1 when the description was
  // found and every line was understood (the lines before a faulty one are built).
  int Build(QorDialog* iParent, const char* iName);
  // Builds from the text of a description.
  int BuildFromText(QorDialog* iParent, const std::string& iText);
  // The control of that name made by the last build (null when none); it belongs to its parent.
  QorDialog* GetControl(const char* iName) const;
  // Why the last build failed ("" after a success): "<Name>.dlg line <n>: <reason>" (without the
  // file name for a text).
  const std::string& GetError() const { return _error; }

private:
  std::map<std::string, QorDialog*> _controls;
  std::string _error;
};
#pragma GCC visibility pop
