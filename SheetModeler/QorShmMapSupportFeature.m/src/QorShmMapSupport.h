#pragma once
// Helpers shared by the flattening classes: booleans, removal, marks and the update error of a build.
#include "QorShmMapTools.h"

#include "QorIShmMapListTransfo.h"
#include "QorIShmMapRequirements.h"
#include "QorIShmMapTransfo.h"

#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorMathematics/QorMathTransformation.h"

namespace QorShmMapSupport {
// The boolean of two bodies (1 union, 2 common part, 3 the second taken from the first); null when it fails
// or yields nothing. iLocal: a subtraction rebuilds only the faces the second body reaches where it reaches a few
// (QorDynCreateBoolean::SetLocalToTheTool: its faces in another order). iKeepSplitFaces: faces of the first body
// split on one surface stay apart (QorDynCreateBoolean::SetKeepingSplitFaces).
QorBody* Boolean(QorGeoFactory* iFactory, int iType, QorBody* iFirst, QorBody* iSecond, QorTpkJournalList* iJournal,
                 bool iLocal = false, bool iKeepSplitFaces = false);
// Takes the body out of the factory (null is ignored).
void Remove(QorGeoFactory* iFactory, QorBody* iBody, int iMode = 1);
// A new body of the factory holding the domains of the body marked with the feature.
QorBody_var Marked(const QorIContainer_var& iContainer, QorGeoFactory* iFactory, const QorISpecObject_var& iFeature,
                   const QorBody_var& iBody, unsigned char iKeepMark);
// The feature's stored transformation, reached through the list the requirements give for it.
QorIShmMapTransfo_var StoredTransfo(const QorIShmMapRequirements_var& iRequirements, const QorISpecObject_var& iFeature);
// Throws the update error of a build with its diagnostic (level 1).
[[noreturn]] void RaiseUpdate(const char* iText, const char* iFile, int iLine);
// Reports every face of the body as kept.
void KeepFaces(QorBody* iBody, QorTpkJournalList* iJournal);
// The move of a rigid stored transformation from the view to the other one (as it carries pieces); false when
// the transformation is not rigid.
bool RigidMove(const QorIShmMapTransfo_var& iTransfo, QorShmViewKind iView, QorMathTransformation& oMove);
}  // namespace QorShmMapSupport

#define QOR_SHM_MAP_RAISE(text) QorShmMapSupport::RaiseUpdate(text, __FILE__, __LINE__)
