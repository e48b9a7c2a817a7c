// The stored form of the object base: the common object record that every
// object of a stack file begins with, and the records of its named custom
// property sets.
#include "CXObject.h"

#include "CXObject_standins.h"
#include "CXStream.h"
#include "CXVarCell.h"

int CXObject::saveObjectRecord(CXStream *) { return IO_ERROR; }

int CXObject::loadObjectRecord(CXStream *, const char *) { return IO_ERROR; }

int CXObject::saveCustomPropertySets(CXStream *) { return IO_ERROR; }

int CXObject::loadCustomPropertySets(CXStream *) { return IO_ERROR; }
