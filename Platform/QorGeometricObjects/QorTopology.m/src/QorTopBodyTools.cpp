// Bodies from cells, the shell of an edge, complementary faces, cell tables.
#include "QorTopologyInternal.h"

// Builds bodies from lists of cells and answers questions about the faces around an edge or a
// hole. BuildBody groups consecutive cells of one dimension into a domain, starting another when
// the dimension changes or a chain of edges breaks, so the order of the list decides the result.
// The cells themselves are used, not copies. It returns null when the lists are empty or differ in
// length, or when no domain results.
QorBody* QorTopBodyTools::BuildBody(QorGeoFactory* iFactory, const QorListPtrQorCell& iCells,
                                    const QorRawCollint& iOrientations, int iFreezeMode, QorListPtrQorDomain* oDomains)
{
  if (!iFactory || iCells.Size() == 0 || iOrientations.Size() != iCells.Size()) return nullptr;
  QorBody* body = iFactory->CreateBody();
  QorDomain* current = nullptr;
  int currentDim = -2;
  QorVertex* tail = nullptr;
  for (int i = 1; i <= iCells.Size(); ++i) {
    QorCell* c = iCells[i];
    if (!c) continue;
    short o = iOrientations[i] == -1 ? -1 : 1;
    int dim = c->GetDimension();
    bool newDomain = !current || dim != currentDim;
    if (!newDomain && dim == 1) {
      // A new wire where the chain breaks.
      QorEdge* e = static_cast<QorEdge*>(c);
      QorVertex* head = o == 1 ? e->GetStartVertex() : e->GetEndVertex();
      // Edges from A to B, B to C and D to E give two wires, of 2 edges and 1, because C is not D.
      newDomain = !tail || !head || !tail->IsIdentical(head);
    }
    if (newDomain) {
      current = body->CreateDomain(dim, 3, 3);
      body->AddDomain(current);
      if (oDomains) oDomains->Append(current);
      currentDim = dim;
    }
    current->AddCell(c, o);
    if (dim == 1) {
      QorEdge* e = static_cast<QorEdge*>(c);
      tail = o == 1 ? e->GetEndVertex() : e->GetStartVertex();
    }
  }
  if (body->GetNumberOfDomains() == 0) {
    // Reached when every cell in the list was null, so the empty body is taken back out of the
    // factory.
    iFactory->Remove(body, 0);
    return nullptr;
  }
  if (iFreezeMode == 1) body->Complete();
  return body;
}

QorShell* QorTopTools::GetShell(QorEdge* iEdge, QorBody* iBody)
{
  if (!iEdge || !iBody) return nullptr;
  QorListPtrQorCell faces;
  iEdge->GetBoundedCells(iBody, faces);
  for (QorCell* f : faces) {
    // The volume's shell holding the face, else the body's skin holding it.
    QorListPtrQorCell vols;
    f->GetBoundedCells(iBody, vols);
    for (QorCell* v : vols)
      for (int i = 1; i <= v->GetNumberOfBoundingDomains(); ++i)
        if (v->GetBoundingDomain(i)->Contains(f)) return dynamic_cast<QorShell*>(v->GetBoundingDomain(i));
    for (int i = 1; i <= iBody->GetNumberOfDomains(); ++i) {
      QorDomain* d = iBody->GetDomain(i);
      if (d->IsAShell() && d->Contains(f)) return static_cast<QorShell*>(d);
    }
  }
  return nullptr;
}

QorFace* QorTopTools::GetComplementaryCell(QorBody* iBody, QorFace* iFace, QorEdge* iFirstEdgeOfLoop,
                                          QorListPtrQorCell& oCells, QorBody* iWorkBody, QorDomain* iNewDomain)
{
  if (!iFace || !iFirstEdgeOfLoop || !iWorkBody || !iNewDomain) return nullptr;
  QorDomain* loop = nullptr;
  // The search starts at 2 because domain 1 is the outer loop, which cannot be filled.
  for (int i = 2; i <= iFace->GetNumberOfBoundingDomains(); ++i)
    if (iFace->GetBoundingDomain(i)->Contains(iFirstEdgeOfLoop)) loop = iFace->GetBoundingDomain(i);
  if (!loop) return nullptr;
  short os = 1;
  QorSurface* s = iFace->GetSurface(&os);
  if (!s) return nullptr;
  QorFace* f = iWorkBody->CreateFace();
  f->SetSurface(s, os);
  QorLoop* l = f->CreateLoop();
  // Walking backwards and negating each orientation runs the hole's loop the other way round, so
  // that it bounds the new face on the same surface.
  for (int i = loop->GetNumberOfCells(); i >= 1; --i) {
    short o = 1;
    QorCell* e = loop->GetCell(i, &o);
    l->AddCell(e, static_cast<short>(-o));
  }
  f->AddLoop(l);
  iNewDomain->AddCell(f, 1);
  oCells.Append(f);
  (void)iBody;
  return f;
}

QorCellHashTable::QorCellHashTable(QorBody* iBody, int iDimension)
{
  if (iBody) iBody->GetAllCells(_cells, iDimension);
}

QorCell* QorCellHashTable::Next()
{
  // Once the cells are used up, every further call gives null.
  if (_cursor >= _cells.Size()) return nullptr;
  return _cells[++_cursor];
}
