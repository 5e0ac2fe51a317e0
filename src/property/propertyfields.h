#pragma once
// The 17 tag fields of the property window, in the order their panels show them: the panel's
// caption and hint, the edit's name, the attribute the edit writes, and whether it is a memo.
// Writing walks the edits in the order they are made (WriteOrder).

#include "tags/mytag.h"

#include <QStringView>

#include <array>

struct TMyPropertyField {
    QStringView Panel;      // component name of the captioned panel ("pnlTrack")
    QStringView Edit;       // the edit on it ("edtTrack")
    QStringView Caption;
    QStringView Attribute;  // what the edit writes (its hint)
    QStringView Hint;       // the panel's hint
    bool Memo = false;      // several lines (comment, lyrics)
};

// The fields top to bottom (the tab order).
const std::array<TMyPropertyField, 17> &PropertyFields();
// Indexes into PropertyFields() in the order the edits are made and written: lyrics, comment,
// then the fields from the track down.
const std::array<int, 17> &PropertyWriteOrder();
// The text a field shows for a file's tag (the title falls back on the file name).
QString PropertyFieldSource(const TMyTag &tag, int field);
