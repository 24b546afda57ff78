#pragma once
// Driver calls for handles in the 3D view and select-and-move, on a session's current editor. Like the
// session's own calls they answer "" when the action was done, else why a user could not have done it
// (no handle there, a hidden or unpickable handle, an object that cannot be moved ...). Each manipulator
// event and each select-and-move step is one transaction: its callbacks and agents have run when the
// next one starts.
#pragma GCC visibility push(default)
#include "QorMathematics/QorMathAxis.h"
#include "QorMathematics/QorMathTransformation.h"

#include <string>
#include <vector>

class QorBaseUnknown;
class QorManipulator;
class QorPathElement;
class QorUISession;

// Clicks a representation (or the representation an object shows through its 3D visualisation, an agent):
// the manipulator of the handle under it gets Preactivate, Activate, EndPreactivate.
std::string QorUIClickRep(QorUISession& iSession, QorBaseUnknown* iRepOrObject);
// Clicks the first handle of the live manipulator of that name.
std::string QorUIClickManipulator(QorUISession& iSession, const std::string& iName);
// Drags a manipulator's handle: BeginManipulate, for each position SetPosition then Manipulate,
// EndManipulate. Points move the origin only (the directions are kept).
std::string QorUIDrag(QorUISession& iSession, QorManipulator* iManipulator, const std::vector<QorMathAxis>& iPositions);
std::string QorUIDrag(QorUISession& iSession, QorManipulator* iManipulator, const std::vector<QorMathPoint>& iPoints);
std::string QorUIDrag(QorUISession& iSession, const std::string& iName, const std::vector<QorMathPoint>& iPoints);
// Drags the named manipulator's handle to the distances d1, d2 ... from where it starts, along its
// translation direction (the first direction of its position when it has none).
std::string QorUIDragAlong(QorUISession& iSession, const std::string& iName, const std::vector<double>& iDistances);
// The contextual menu of a handle (Context, EndContext) and the edition of its value (Edit, EndEdit).
std::string QorUIContext(QorUISession& iSession, QorManipulator* iManipulator);
std::string QorUIEditValue(QorUISession& iSession, QorManipulator* iManipulator);
// Selects an object and moves it through d0...dn: the object nearest the path's leaf that answers the
// select-and-move interface the current workbench lists in its second custom list.
std::string QorUISelectMove(QorUISession& iSession, QorPathElement* iPath,
                            const std::vector<QorMathTransformation>& iMoves);
std::string QorUISelectMove(QorUISession& iSession, const std::string& iChain,
                            const std::vector<QorMathTransformation>& iMoves);
#pragma GCC visibility pop
