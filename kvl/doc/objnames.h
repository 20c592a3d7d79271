// The English names of object types, as the command-line tools list them.
#pragma once

#include "doc/objects.h"

inline const char* objTypeName(int type) {
  switch (type) {
    case OBJ_TEXTFRAME: return "text frame";
    case OBJ_TABLE: return "table";
    case OBJ_PICTURE: return "picture";
    case OBJ_LINE: return "line";
    case OBJ_RECTANGLE: return "rectangle";
    case OBJ_ELLIPSE: return "ellipse";
    case OBJ_GROUP: return "group";
    case OBJ_TEXTEFFECT: return "text effect";
    case OBJ_OLE: return "OLE object";
    case OBJ_BARCODE: return "barcode";
    case OBJ_CIRCTEXT: return "circular text";
    default: return "object";
  }
}
