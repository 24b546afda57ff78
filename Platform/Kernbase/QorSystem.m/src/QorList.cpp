/*
 * Defines the default destructor of QorCollecRoot outside its header.
 */
#include "Kernbase/QorList.h"

QorCollecRoot::~QorCollecRoot() = default;
