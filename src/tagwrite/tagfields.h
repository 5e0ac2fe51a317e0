#pragma once
// The table of the 17 editable fields: attribute name, the ID3v2.3 frame our ID3 reader fills
// it from, and the tag field our readers put it in.

#include "tags/mytag.h"

#include <QString>

namespace tagwrite {

struct TagFieldDef {
    const char *attribute;       // the Windows Media attribute name the window's edit carries
    const char *frame;           // the ID3v2.3 frame id
    QString TMyTagTexts::*field; // where our readers put it
};

// The field of an attribute name; null for a name that is not one of the 17.
const TagFieldDef *FindTagField(QStringView attribute);
// The 17 fields in the window's order.
const TagFieldDef (&TagFieldTable())[17];

} // namespace tagwrite
